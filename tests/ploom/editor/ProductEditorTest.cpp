/*
 * Tests the editor that the processor's createEditor() returns: its layout, which component gets
 * the mouse, the soft clip switch's effect on parameters and undo history, the plate's finish, and
 * repainting at rest. Most checks read component state directly or call mouse and paint methods
 * themselves; the hover and repaint tests put the editor in a HostWindow and pump messages until
 * it reacts. Positions are mostly in the content's coordinates or the plate's, which lie 52 px
 * apart vertically.
 */
#include "support/ShellTestSupport.h"

#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/shell/ForcedSkin.h"
#include "ploom/editor/PloomEditor.h"
#include "ploom/plugin/PloomProcessor.h"

namespace kelvo::test
{

// The product's editor as a host gets it, from createEditor().
class ProductEditor : public ProcessorFixtureOf<ploom::PloomProcessor>
{
protected:
    // The fixture owns the editor from here on. The cast gives null for an editor of another type,
    // which the first test asserts against.
    ProductEditor() : editor (dynamic_cast<ploom::PloomEditor*> (processor.createEditor())) {}

    ploom::PloomPlate& plate() { return editor->getPlate(); }
    ploom::PloomScreen& screen() { return editor->getScreen(); }

    // Bounds in the content's design coordinates.
    juce::Rectangle<int> inContent (juce::Component& c)
    {
        // getBounds() is relative to the parent, so the parent is the source of the conversion;
        // passing c itself would add its position twice.
        return editor->getContent().getLocalArea (c.getParentComponent(), c.getBounds());
    }

    // Declared before the editor so that it is constructed first and destroyed last, and so covers
    // the editor's whole life.
    ScopedSkinChoice skins;
    std::unique_ptr<ploom::PloomEditor> editor;
};

TEST_F (ProductEditor, OpensOnTheForcedNightSkinAtTheBaseSize)
{
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (forcedSkin, Skin::night);
    EXPECT_TRUE (palette().isNight());
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 820, 560));
    EXPECT_EQ (findSubMenu (editor->getHeader().getActions().createSettingsMenu(), "Skin"), nullptr) << "no skin to choose";
}

TEST_F (ProductEditor, EveryControlSitsWhereTheDesignPutsIt)
{
    EXPECT_EQ (inContent (editor->getStrip()), juce::Rectangle<int> (722, 70, 76, 440));
    EXPECT_EQ (inContent (screen()), juce::Rectangle<int> (0, 52, 716, 476));
    // Same bounds as the screen: the plate covers it completely, which is why the plate's hit test
    // has to let the mouse through outside the panel.
    EXPECT_EQ (inContent (plate()), juce::Rectangle<int> (0, 52, 716, 476));
    EXPECT_EQ (plate().panelBounds, juce::Rectangle<int> (22, 308, 682, 150));
    EXPECT_EQ (screen().getPlotBounds(), juce::Rectangle<int> (22, 10, 682, 284));

    const std::pair<juce::Component*, juce::Rectangle<int>> controls[] = {
        { &plate().getAttackKnob(), { 39, 326, 90, 120 } },    { &plate().getSustainKnob(), { 150, 326, 90, 120 } },
        { &plate().getSpeedKnob(), { 262, 326, 90, 120 } },    { &plate().getLengthKnob(), { 374, 326, 90, 120 } },
        { &plate().getMixKnob(), { 597, 326, 90, 120 } },      { &plate().getSoftClipSwitch(), { 490, 352, 80, 28 } },
        { &plate().getLookaheadKnob(), { 498, 418, 64, 23 } },
    };

    for (const auto& [control, bounds] : controls)
    {
        // The bounds in the table count from the plate's corner, so the Attack knob's y of 326 is
        // 378 in the content.
        EXPECT_EQ (control->getParentComponent(), &plate());
        EXPECT_EQ (control->getBounds(), bounds) << control->getTitle();
    }

    // The plate lies above the screen, the strip above both.
    auto& children = editor->getContent().getChildren();
    EXPECT_LT (children.indexOf (&screen()), children.indexOf (&plate()));
    EXPECT_EQ (editor->getOutputKnob().getParentComponent(), &editor->getStrip());
}

TEST_F (ProductEditor, SoftClipSwitchSetsItsTwoParametersAsSeparateUndoSteps)
{
    auto& clipSwitch = plate().getSoftClipSwitch();

    const struct
    {
        bool clip, guard; // before
        int segment;      // picked with the mouse
        bool clipAfter, guardAfter;
        // One step for each parameter that changes: picking "ON" with both set only clears the
        // guard, hence 1.
        int undoSteps;
    } cases[] = {
        { false, false, 2, true, true, 2 },   // "0 dB" from off: two steps
        { true, true, 0, false, false, 2 },   // "OFF" from "0 dB": two more
        { false, false, 1, true, false, 1 },  // "ON"
        { true, true, 1, true, false, 1 },    // "ON" from "0 dB" only clears the guard
        { true, false, 2, true, true, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.segment);
        setPlain ("clip", c.clip ? 1.0f : 0.0f);
        setPlain ("clipGuard", c.guard ? 1.0f : 0.0f);
        // The guard decides first, so the index is 2 whenever it is set, and clip only chooses
        // between 1 and 0.
        EXPECT_EQ (clipSwitch.getIndex(), c.guard ? 2 : c.clip ? 1 : 0) << "follows the parameters";

        // The middle of the picked third: segment 2 of an 80 px switch is hit at 2.5 * 80 / 3,
        // about 66.7.
        const auto x = ((float) c.segment + 0.5f) * (float) clipSwitch.getWidth() / 3.0f;
        clipSwitch.mouseDown (mouseAt (clipSwitch, { x, 14.0f }));
        // Writes pending parameter values into the tree now, so that the undo history is up to
        // date when the steps are counted below.
        processor.getParameterTree().copyState();

        EXPECT_EQ (plain ("clip") >= 0.5f, c.clipAfter);
        EXPECT_EQ (plain ("clipGuard") >= 0.5f, c.guardAfter);
        EXPECT_EQ (clipSwitch.getIndex(), c.segment);
        EXPECT_EQ (countUndoSteps (processor.getUndoManager()), c.undoSteps);
    }
}

TEST_F (ProductEditor, PlateTakesTheMouseOnlyOnItsPanel)
{
    auto& content = editor->getContent();

    // Above the panel the screen gets the mouse, though the plate covers it.
    EXPECT_EQ (content.getComponentAt (300, 52 + 100), &screen());
    EXPECT_EQ (content.getComponentAt (30, 52 + 320), &plate()) << "the panel's own surface";
    EXPECT_EQ (content.getComponentAt (39 + 45, 52 + 326 + 60), &plate().getAttackKnob());
    // Still within the plate's bounds, but the panel only starts at x = 22.
    EXPECT_EQ (content.getComponentAt (10, 52 + 320), &screen()) << "left of the panel";
}

TEST_F (ProductEditor, HoveringAboveThePanelShowsTheScreensReadout)
{
    KELVO_REQUIRE_DISPLAY();
    HostWindow host (*editor);

    moveMouse (*editor, { 22.0f + 44.0f, 52.0f + 10.0f + 150.0f }); // the first column
    EXPECT_TRUE (pumpUntil ([this] { return screen().getReadoutText().startsWith ("0 MS"); }));

    // y is 378 within the plate, inside the panel's 308 to 458, so the plate takes the mouse and
    // the screen's readout has to clear.
    moveMouse (*editor, { 300.0f, 52.0f + 308.0f + 70.0f }); // over the panel
    EXPECT_TRUE (pumpUntil ([this] { return screen().getReadoutText().isEmpty(); }));
}

TEST_F (ProductEditor, FinishIsReadFromTheStateAtEveryPaint)
{
    auto& state = processor.getParameterTree().state;
    state.removeProperty ("quarnFinish", nullptr);

    // Paints into an image, so no window is needed. Nothing else tells the plate about a changed
    // property, so a new finish can only show if painting reads it.
    const auto paintPlate = [this]
    {
        juce::Image image (juce::Image::ARGB, plate().getWidth(), plate().getHeight(), true);
        juce::Graphics g (image);
        plate().paintEntireComponent (g, false);
    };

    paintPlate();
    EXPECT_EQ (plate().getPlateImage().finish, (int) quarn::Finish::purple) << "no property means purple";

    state.setProperty ("quarnFinish", (int) quarn::Finish::black, nullptr);
    paintPlate();
    EXPECT_EQ (plate().getPlateImage().finish, (int) quarn::Finish::black) << "as a preset or a restored project sets it";

    // The settings menu offers the choice through the header.
    const auto menu = editor->getHeader().getActions().createSettingsMenu();
    const auto* colour = findSubMenu (menu, "Colour");
    ASSERT_NE (colour, nullptr);
    // removeCharacters drops each of these characters wherever it occurs, not the sequence. That
    // works because neither name contains a space, a bracket or an "x".
    EXPECT_EQ (describeMenu (*colour).joinIntoString ("|").removeCharacters ("[x] "), "Purple|Black");
}

TEST_F (ProductEditor, DegenerateBodiesLayOutWithoutHarm)
{
    auto& content = editor->getContent();

    // Narrower than 22 px: no strip, and the left area ends 6 px left of the body.
    content.setSize (20, 560);
    EXPECT_EQ (editor->getStrip().getWidth(), 0);
    EXPECT_EQ (inContent (screen()), juce::Rectangle<int> (-6, 52, 0, 476));

    // Lower than 36 px: no strip height, a negative panel, a plate that takes no mouse.
    content.setSize (820, 52 + 32 + 30);
    EXPECT_EQ (editor->getStrip().getHeight(), 0);
    EXPECT_EQ (plate().panelBounds.getHeight(), -6);

    // Tries every row but only each seventh column, and stops at the first hit instead of
    // reporting one failure per point.
    for (int y = 0; y < plate().getHeight(); ++y)
        for (int x = 0; x < plate().getWidth(); x += 7)
            ASSERT_FALSE (plate().hitTest (x, y));

    for (const auto size : { juce::Point<int> (20, 560), juce::Point<int> (820, 114), juce::Point<int> (90, 140), juce::Point<int> (0, 0) })
    {
        content.setSize (size.x, size.y);
        // The area is the editor's, not the resized content's, so an image can be made even when
        // the content is 0 by 0.
        const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds());
        EXPECT_TRUE (snapshot.isValid());
    }
}

TEST_F (ProductEditor, NothingRepaintsWhileNothingChanges)
{
    KELVO_REQUIRE_DISPLAY();
    HostWindow host (*editor);

    // The hint fades in on opening (silence, Attack and Sustain at zero); then all is still.
    const auto opened = host.frames;
    EXPECT_TRUE (pumpUntil ([this] { return screen().getRecorder().getHintAlpha() >= 1.0f; }, 5000));
    // Lets repaints left over from the end of the fade run out before the quiet period is
    // measured.
    pumpMessages (300);
    // Also shows that the host counts frames at all, without which the zero below would prove
    // nothing.
    EXPECT_GT (host.frames, opened) << "the fade was drawn";

    EXPECT_EQ (framesInQuietestSecond (host), 0);
}

} // namespace kelvo::test
