/*
 * Drives the small widgets with hand-made mouse, key and accessibility events and checks the state
 * they show, the callbacks they fire and the parameter behind them. No window is opened: handlers
 * are called directly, so each widget has to judge for itself whether it is enabled and whether a
 * release lies inside it. Callbacks count or record into locals, which the expectations then
 * compare.
 */
#include "support/UiTestSupport.h"

#include "kelvo/ui/widgets/IconButton.h"
#include "kelvo/ui/widgets/quarn/SegmentSwitch.h"
#include "kelvo/ui/widgets/ToggleChip.h"

namespace kelvo::test
{

class UiControls : public ProcessorFixture
{
protected:
    // Presses and releases at one point with no drag between. The default (10, 10) lies inside the
    // bounds of every widget clicked this way.
    static void click (juce::Component& c, juce::ModifierKeys mods = {}, juce::Point<float> at = { 10.0f, 10.0f })
    {
        c.mouseDown (mouseAt (c, at, at, mods));
        c.mouseUp (mouseAt (c, at, at, mods));
    }
};

//==============================================================================
TEST_F (UiControls, ChipAltClickRunsItsHookOrToggles)
{
    ToggleChip chip ("Bypass");
    chip.setBounds (0, 0, 96, 22);
    int toggles = 0, altClicks = 0;
    chip.onToggle = [&] (bool) { ++toggles; };

    click (chip, juce::ModifierKeys::altModifier);
    EXPECT_TRUE (chip.isOn()) << "without a hook, Alt-click toggles like a plain click";

    chip.onAltClick = [&] { ++altClicks; };
    click (chip, juce::ModifierKeys::altModifier);
    EXPECT_TRUE (chip.isOn());
    EXPECT_EQ (altClicks, 1);
    EXPECT_EQ (toggles, 1);

    click (chip);
    EXPECT_FALSE (chip.isOn());
    EXPECT_EQ (toggles, 2);

    // A release outside the chip does nothing.
    chip.mouseUp (mouseAt (chip, { 200.0f, 10.0f }, { 10.0f, 10.0f }));
    EXPECT_FALSE (chip.isOn());
}

TEST_F (UiControls, ChipWithAPressActionRunsItInsteadOfToggling)
{
    // A chip that opens something and shows a state of its own making.
    ToggleChip chip ("Detector");
    chip.setBounds (0, 0, 84, 20);
    int presses = 0, toggles = 0;
    chip.onPress = [&] { ++presses; };
    chip.onToggle = [&] (bool) { ++toggles; };

    click (chip);
    EXPECT_TRUE (chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    // The third way in after the mouse and Return: the press action a screen reader uses. All
    // three run onPress, hence 3 presses and no toggle.
    chip.createAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (presses, 3);
    EXPECT_EQ (toggles, 0);
    EXPECT_FALSE (chip.isOn());

    chip.setOn (true, true);
    click (chip);
    EXPECT_TRUE (chip.isOn()) << "a press leaves the shown state alone";
    EXPECT_EQ (presses, 4);
}

TEST_F (UiControls, BoundChipFollowsItsParameter)
{
    setPlain ("clip", 0.0f);
    ToggleChip chip ("Soft Clip", &param ("clip"), &processor.getUndoManager());
    chip.setBounds (0, 0, 96, 22);
    EXPECT_FALSE (chip.isOn());

    // Automation, undo or presets move the parameter: the chip follows.
    param ("clip").setValueNotifyingHost (1.0f);
    // No message loop runs in between, so the chip has to follow within the call itself.
    EXPECT_TRUE (chip.isOn());

    bool reported = false;
    chip.onToggle = [&] (bool on) { reported = on; };
    click (chip);
    EXPECT_EQ (plain ("clip"), 0.0f);
    EXPECT_FALSE (chip.isOn());
    EXPECT_FALSE (reported);

    chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (plain ("clip"), 1.0f);
    EXPECT_TRUE (reported);

    // Called for its side effect, not its result: copyState flushes pending parameter values into
    // the tree before undo runs.
    processor.getParameterTree().copyState();
    // Takes back only the Return press, so clip goes from 1 to 0. If both edits were one step it
    // would end at 1.
    processor.getUndoManager().undo();
    EXPECT_EQ (plain ("clip"), 0.0f);
    EXPECT_FALSE (chip.isOn());
}

TEST_F (UiControls, DisabledChipIgnoresInput)
{
    ToggleChip chip ("Delta");
    chip.setBounds (0, 0, 96, 22);
    chip.setEnabled (false);
    click (chip);
    // Still true while disabled: the key is used up and does not travel on to the parent.
    EXPECT_TRUE (chip.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (chip.isOn());

    auto handler = chip.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_TRUE (handler->getCurrentState().isCheckable());
}

//==============================================================================
TEST_F (UiControls, IconButtonRunsOnlyOnReleaseInside)
{
    IconButton button (juce::Path(), "Save: store the current settings as a user preset");
    button.setBounds (0, 0, 30, 30);
    // The text before the colon becomes the title; the whole text is kept as help and as
    // description.
    EXPECT_EQ (button.getTitle(), "Save");
    EXPECT_EQ (button.getProperties()["kelvoHelp"].toString(), "Save: store the current settings as a user preset");
    EXPECT_EQ (button.getDescription(), button.getProperties()["kelvoHelp"].toString());

    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    button.mouseDown (mouseAt (button, { 10.0f, 10.0f }, { 10.0f, 10.0f }));
    button.mouseUp (mouseAt (button, { 50.0f, 10.0f }, { 10.0f, 10.0f }));
    EXPECT_EQ (clicks, 0);

    click (button);
    EXPECT_EQ (clicks, 1);
    EXPECT_TRUE (button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (clicks, 2);
    // Space is refused, which lets JUCE offer it to the parent components.
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));

    // Not clickable: Return is swallowed but does nothing, and so is a click.
    button.setClickable (false);
    EXPECT_TRUE (button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    click (button);
    EXPECT_EQ (clicks, 2);
}

//==============================================================================
TEST_F (UiControls, SegmentSwitchClampsAndReports)
{
    quarn::SegmentSwitch three ({ "FAST", "MID", "SLOW" }, "Speed");
    three.setBounds (0, 0, 120, 22);
    std::vector<int> reported;
    three.onChange = [&] (int i) { reported.push_back (i); };

    // Three segments make 2 the last index, so 7 becomes 2 and is reported as 2.
    three.setIndex (7);
    EXPECT_EQ (three.getIndex(), 2);
    three.keyPressed (juce::KeyPress (juce::KeyPress::rightKey)); // already last: still reported
    EXPECT_EQ (three.getIndex(), 2);
    three.setIndex (2); // same index: nothing at all
    three.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); // wraps
    EXPECT_EQ (three.getIndex(), 0);
    // Each segment is 40 pixels wide, so x = 50 falls in the middle one.
    three.mouseDown (mouseAt (three, { 50.0f, 10.0f }));
    EXPECT_EQ (three.getIndex(), 1);
    EXPECT_EQ (reported, (std::vector<int> { 2, 2, 0, 1 }));

    // Being disabled blocks setIndex from code too, so the index stays at 1.
    three.setEnabled (false);
    three.setIndex (0);
    EXPECT_EQ (three.getIndex(), 1);

    auto handler = three.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::comboBox);
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "MID");
}

TEST_F (UiControls, OneSegmentAndOffOnSwitchesToggle)
{
    quarn::SegmentSwitch one ({ "CLIP" }, "Clip");
    one.setBounds (0, 0, 60, 22);
    // A single segment has no neighbour to move to: -1 stands for off and 0 for on.
    EXPECT_EQ (one.getIndex(), -1);

    one.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (one.getIndex(), 0);
    one.mouseDown (mouseAt (one, { 5.0f, 5.0f }));
    EXPECT_EQ (one.getIndex(), -1);

    auto handler = one.createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::toggleButton);
    // The same handler is asked before and after the press, so it must read the state live, not
    // keep a copy.
    EXPECT_FALSE (handler->getCurrentState().isChecked());
    handler->getActions().invoke (juce::AccessibilityActionType::press);
    EXPECT_EQ (one.getIndex(), 0);
    EXPECT_TRUE (handler->getCurrentState().isChecked());

    // "OFF"/"ON" toggles wherever the click lands.
    quarn::SegmentSwitch offOn ({ "OFF", "ON" }, "Guard");
    offOn.setBounds (0, 0, 80, 22);
    // x = 5 is over OFF and x = 75 over ON. Selecting by position would give 0 and then 1;
    // toggling gives 1 and then 0.
    offOn.mouseDown (mouseAt (offOn, { 5.0f, 5.0f }));
    EXPECT_EQ (offOn.getIndex(), 1);
    offOn.mouseDown (mouseAt (offOn, { 75.0f, 5.0f }));
    EXPECT_EQ (offOn.getIndex(), 0);
}

} // namespace kelvo::test
