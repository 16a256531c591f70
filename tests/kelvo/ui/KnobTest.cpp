/*
 * Exercises Knob by calling its mouse, wheel, key, text and menu handlers directly and reading the
 * parameter it controls. The fixture supplies the processor, its parameters and its undo manager,
 * and each test builds a knob on one parameter, sets a starting value and checks the value, the
 * gestures or the undo steps that result. Values appear in two forms: param().getValue() is
 * normalised from 0 to 1, while plain() and setPlain() use the parameter's own units, such as dB.
 * Tests that need focus, the clipboard or painting on screen also require a display.
 */
#include "support/UiTestSupport.h"

#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/widgets/Knob.h"

#include "support/AllocationCounter.h"

namespace kelvo::test
{

namespace
{
    // Counts gesture pairs, so a test can tell one drag from many small edits.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        // Registers itself here and unregisters in the destructor, so the counter must be
        // destroyed before the parameter.
        explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~GestureCounter() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }

        juce::AudioProcessorParameter& parameter;
        int begins = 0, ends = 0;
    };

    class UiKnob : public ProcessorFixture
    {
    protected:
        // The fixed 100 x 130 size puts the point (50, 60), used by the mouse tests, inside the
        // knob. The id doubles as the knob's title.
        std::unique_ptr<Knob> makeKnob (const char* id, Knob::Style style = Knob::Style::unipolar)
        {
            auto knob = std::make_unique<Knob> (param (id), &processor.getUndoManager(), id, style);
            knob->setBounds (0, 0, 100, 130);
            return knob;
        }

        // Presses at (50, 60), drags through the given offsets and releases.
        void drag (Knob& knob, std::initializer_list<juce::Point<float>> offsets, juce::ModifierKeys mods = {})
        {
            // Offsets are measured from the press, not from the previous event. At least one is
            // required, since the release reuses the last one and so adds no motion of its own.
            const juce::Point<float> down { 50.0f, 60.0f };
            knob.mouseDown (mouseAt (knob, down, down, mods));

            for (auto o : offsets)
                knob.mouseDrag (mouseAt (knob, down + o, down, mods));

            knob.mouseUp (mouseAt (knob, down + *(offsets.end() - 1), down, mods));
        }
    };
} // namespace

//==============================================================================
TEST_F (UiKnob, DragFigures)
{
    KELVO_REQUIRE_DISPLAY();
    auto knob = makeKnob ("mix");
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);

    // Nothing moves before 3 pixels; then 220 pixels up span the whole range.
    setPlain ("mix", 0.0f);
    const juce::Point<float> down { 50.0f, 60.0f };
    knob->mouseDown (mouseAt (*knob, down, down));
    knob->mouseDrag (mouseAt (*knob, down + juce::Point<float> (0.0f, -2.0f), down));
    EXPECT_EQ (param ("mix").getValue(), 0.0f);
    // The drag counts from the point where the threshold is reached, not from the press. From -3
    // to -223 is exactly 220 pixels, which gives the full range.
    knob->mouseDrag (mouseAt (*knob, down + juce::Point<float> (0.0f, -3.0f), down));
    knob->mouseDrag (mouseAt (*knob, down + juce::Point<float> (0.0f, -223.0f), down));
    knob->mouseUp (mouseAt (*knob, down + juce::Point<float> (0.0f, -223.0f), down));
    EXPECT_NEAR (param ("mix").getValue(), 1.0f, 1e-5f);

    // Shift from the start gives a tenth.
    setPlain ("mix", 0.0f);
    drag (*knob, { { 0.0f, -3.0f }, { 0.0f, -223.0f } }, shift);
    EXPECT_NEAR (param ("mix").getValue(), 0.1f, 1e-5f);

    // Horizontal motion counts a quarter.
    setPlain ("mix", 50.0f);
    // From 3 to 43 is 40 pixels sideways, which counts as 10 upwards: 10 / 220 = 0.045 above the
    // starting 0.5.
    drag (*knob, { { 3.0f, 0.0f }, { 43.0f, 0.0f } });
    EXPECT_NEAR (param ("mix").getValue(), 0.5f + 40.0f * 0.25f / 220.0f, 1e-5f);

    // Pressing Shift mid-drag does not jump, and fine motion continues from there.
    setPlain ("mix", 0.0f);
    knob->mouseDown (mouseAt (*knob, down, down));
    knob->mouseDrag (mouseAt (*knob, down + juce::Point<float> (0.0f, -3.0f), down));
    // From -3 to -113 is 110 pixels, half of the 220 needed for the range.
    knob->mouseDrag (mouseAt (*knob, down + juce::Point<float> (0.0f, -113.0f), down));
    EXPECT_NEAR (param ("mix").getValue(), 0.5f, 1e-5f);
    // The pointer stays put and only Shift changes. If the whole distance were rescaled from the
    // start of the drag, the value would fall from 0.5 to 0.05.
    knob->mouseDrag (mouseAt (*knob, down + juce::Point<float> (0.0f, -113.0f), down, shift));
    EXPECT_NEAR (param ("mix").getValue(), 0.5f, 1e-5f);
    // Another 110 pixels at a tenth of the speed add 0.05.
    knob->mouseDrag (mouseAt (*knob, down + juce::Point<float> (0.0f, -223.0f), down, shift));
    EXPECT_NEAR (param ("mix").getValue(), 0.55f, 1e-5f);
    knob->mouseUp (mouseAt (*knob, down + juce::Point<float> (0.0f, -223.0f), down, shift));
}

TEST_F (UiKnob, OneGestureAndUndoStepPerDragAndPerWheelEvent)
{
    KELVO_REQUIRE_DISPLAY();
    auto knob = makeKnob ("mix");
    setPlain ("mix", 20.0f);

    {
        // Lives in its own block, so it stops listening before the undo steps are examined.
        GestureCounter gestures (param ("mix"));
        drag (*knob, { { 0.0f, -3.0f }, { 0.0f, -20.0f }, { 0.0f, -40.0f }, { 0.0f, -60.0f } });
        EXPECT_EQ (gestures.begins, 1);
        EXPECT_EQ (gestures.ends, 1);
    }

    // Parameter changes reach the state tree, and with it the undo manager, with a delay.
    // copyState flushes them at once, so the count below includes the drag.
    processor.getParameterTree().copyState();
    // Counting works by undoing, which is why the value is back at 20 on the next line.
    EXPECT_EQ (countUndoSteps (processor.getUndoManager()), 1);
    EXPECT_NEAR (plain ("mix"), 20.0f, 1e-3f);

    setPlain ("mix", 20.0f);
    // Each event carries enough travel for one step, so the two move 20 to 25 and then to 30, and
    // each makes an undo step of its own.
    knob->mouseWheelMove (mouseAt (*knob, { 50.0f, 60.0f }), wheelOf (0.234375f));
    knob->mouseWheelMove (mouseAt (*knob, { 50.0f, 60.0f }), wheelOf (0.234375f));
    EXPECT_NEAR (plain ("mix"), 30.0f, 1e-3f); // the % grid of a 100-wide range is 5
    processor.getParameterTree().copyState();
    EXPECT_EQ (countUndoSteps (processor.getUndoManager()), 2);
}

TEST_F (UiKnob, WheelAccumulatesAndResetsOnReversal)
{
    auto knob = makeKnob ("output", Knob::Style::bipolar);
    setPlain ("output", 0.0f);
    const auto at = mouseAt (*knob, { 50.0f, 60.0f });

    // Small movements as a touchpad sends them: 0.1 and 0.2 stay below the 0.234375 that makes a
    // step, so nothing moves until the third event.
    knob->mouseWheelMove (at, wheelOf (0.1f));
    knob->mouseWheelMove (at, wheelOf (0.1f));
    EXPECT_FLOAT_EQ (plain ("output"), 0.0f);
    knob->mouseWheelMove (at, wheelOf (0.1f)); // 0.3 in all: one step of 1 dB
    EXPECT_NEAR (plain ("output"), 1.0f, 1e-4f);

    // Build up a remainder of +0.85 step, then turn: the remainder is dropped, so a quarter
    // notch down is a full step down rather than nothing.
    knob->mouseWheelMove (at, wheelOf (0.1f));
    knob->mouseWheelMove (at, wheelOf (0.1f));
    EXPECT_NEAR (plain ("output"), 2.0f, 1e-4f);
    // Five events add up to 0.5, or 2.13 steps: two were taken and 0.13 is left. The turn is worth
    // -1.07 steps. Added to the remainder it would be -0.93 and move nothing; with the remainder
    // dropped it is a full step.
    knob->mouseWheelMove (at, wheelOf (-0.25f));
    EXPECT_NEAR (plain ("output"), 1.0f, 1e-4f);
}

TEST_F (UiKnob, LookaheadOnLinearTenthSteps)
{
    auto knob = makeKnob ("lookahead");
    // Replaces the step the knob would otherwise use, so one notch is 0.1 in the parameter's
    // units.
    knob->wheelStep = wheel::linear (0.1f);
    setPlain ("lookahead", 2.0f);

    knob->mouseWheelMove (mouseAt (*knob, { 50.0f, 60.0f }), wheelOf (0.234375f));
    EXPECT_NEAR (plain ("lookahead"), 2.1f, 1e-4f);
    // With Shift the step is a fifth as large: 0.02 down from 2.1.
    knob->mouseWheelMove (mouseAt (*knob, { 50.0f, 60.0f }, {}, juce::ModifierKeys::shiftModifier), wheelOf (-0.234375f));
    EXPECT_NEAR (plain ("lookahead"), 2.08f, 1e-4f);
}

TEST_F (UiKnob, WheelStopsAtTheRangeEnd)
{
    auto knob = makeKnob ("output");
    setPlain ("output", 24.0f);
    // Three steps up from the maximum. The value cannot change, and an event without effect must
    // not leave an undo step either.
    knob->mouseWheelMove (mouseAt (*knob, { 50.0f, 60.0f }), wheelOf (0.234375f * 3.0f));
    EXPECT_FLOAT_EQ (plain ("output"), 24.0f);
    EXPECT_FALSE (processor.getUndoManager().canUndo());
}

//==============================================================================
TEST_F (UiKnob, TypedText)
{
    auto knob = makeKnob ("output");
    setPlain ("output", 0.0f);

    EXPECT_TRUE (knob->applyText ("12 dB"));
    EXPECT_NEAR (plain ("output"), 12.0f, 1e-4f);

    // None of these contains a number, and a unit alone is not enough. A refusal must leave the
    // earlier 12 dB in place.
    for (auto* refused : { "abc", "", "   ", "dB" })
    {
        EXPECT_FALSE (knob->applyText (refused)) << refused;
        EXPECT_NEAR (plain ("output"), 12.0f, 1e-4f) << refused;
    }

    // Infinity is the parameter's to judge, so it is passed on.
    EXPECT_TRUE (knob->applyText ("-inf"));
    EXPECT_TRUE (knob->applyText (juce::CharPointer_UTF8 ("-\xe2\x88\x9e")));

    // A disabled knob refuses even text that is valid.
    knob->setEnabled (false);
    EXPECT_FALSE (knob->applyText ("3 dB"));
}

TEST_F (UiKnob, TextEntryAppliesOnReturnAndNotOnEscape)
{
    KELVO_REQUIRE_DISPLAY();
    auto knob = makeKnob ("output");
    setPlain ("output", 0.0f);

    // The text entry takes the keyboard focus, which only a component on screen can have.
    knob->setVisible (true);
    knob->addToDesktop (0);

    knob->showTextEntry();
    ASSERT_NE (knob->getTextEntry(), nullptr);
    EXPECT_EQ (knob->getTextEntry()->getText(), "0.0 dB");
    // All six characters of "0.0 dB" are selected, so typing replaces the old value.
    EXPECT_EQ (knob->getTextEntry()->getHighlightedRegion().getLength(), 6);

    knob->getTextEntry()->setText ("-6.5 dB");
    knob->getTextEntry()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The entry is removed through the message queue, so it is only gone after pumping.
    pumpMessages (20);
    EXPECT_EQ (knob->getTextEntry(), nullptr);
    EXPECT_NEAR (plain ("output"), -6.5f, 1e-4f);

    knob->showTextEntry();
    ASSERT_NE (knob->getTextEntry(), nullptr);
    // Differs from the current value, so a text wrongly applied on Escape would show.
    knob->getTextEntry()->setText ("9 dB");
    knob->getTextEntry()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessages (20);
    EXPECT_EQ (knob->getTextEntry(), nullptr);
    EXPECT_NEAR (plain ("output"), -6.5f, 1e-4f);
}

TEST_F (UiKnob, PasteOnlyShortTextWithADigit)
{
    struct Case
    {
        const char* text;
        bool pasteable;
    };

    // The last two cases mark the limit: 23 characters are accepted and 24 are not, although both
    // are all digits.
    const Case cases[] = { { "12 dB", true },       { "  -3.5  ", true },   { "abc", false },
                           { "", false },            { "12345678901234567890123", true },
                           { "123456789012345678901234", false } };

    for (const auto& c : cases)
        EXPECT_EQ (Knob::canPaste (c.text), c.pasteable) << c.text;
}

TEST_F (UiKnob, MenuSaysResetWithADefaultHook)
{
    auto knob = makeKnob ("output");

    // Builds a fresh menu on each call, so a hook set between two calls shows in the text. An id
    // that is not in the menu gives an empty string.
    auto itemText = [&] (int id)
    {
        const auto menu = knob->createMenu();
        juce::PopupMenu::MenuItemIterator it (menu);

        while (it.next())
            if (it.getItem().itemID == id)
                return it.getItem().text;

        return juce::String();
    };

    EXPECT_EQ (itemText (1), "Reset to default");
    EXPECT_EQ (itemText (2), "Enter value...");
    EXPECT_EQ (itemText (3), "Copy value");
    EXPECT_EQ (itemText (4), "Paste value");

    // The hook returns a value in the parameter's units, here -6 dB, not a normalised one. Its
    // presence changes the wording, and the reset goes to its value instead of the parameter's
    // default.
    knob->defaultValue = [] { return -6.0f; };
    EXPECT_EQ (itemText (1), "Reset");

    setPlain ("output", 10.0f);
    knob->handleMenuResult (1);
    EXPECT_NEAR (plain ("output"), -6.0f, 1e-4f);
}

TEST_F (UiKnob, PasteIsOfferedForTheClipboardsShortNumbers)
{
    KELVO_REQUIRE_DISPLAY();
    auto knob = makeKnob ("output");

    auto pasteEnabled = [&]
    {
        const auto menu = knob->createMenu();
        juce::PopupMenu::MenuItemIterator it (menu);

        while (it.next())
            if (it.getItem().itemID == 4)
                return it.getItem().isEnabled;

        return false;
    };

    juce::SystemClipboard::copyTextToClipboard ("-4.5 dB");
    EXPECT_TRUE (pasteEnabled());
    knob->handleMenuResult (4);
    EXPECT_NEAR (plain ("output"), -4.5f, 1e-4f);

    juce::SystemClipboard::copyTextToClipboard ("a long sentence with 1 digit in it");
    EXPECT_FALSE (pasteEnabled());
    // The handler checks the clipboard itself and does not rely on the item being disabled, so
    // invoking it directly changes nothing.
    knob->handleMenuResult (4);
    EXPECT_NEAR (plain ("output"), -4.5f, 1e-4f);

    // Copy puts the parameter's own text on the clipboard.
    knob->handleMenuResult (3);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "-4.5 dB");
}

TEST_F (UiKnob, ResetByModifierClickAndDelete)
{
    auto knob = makeKnob ("output");
    const juce::Point<float> at { 50.0f, 60.0f };

    // Either modifier turns a plain click into a reset. Press and release are at the same point,
    // so no drag is involved.
    for (auto mods : { juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
    {
        setPlain ("output", 7.0f);
        knob->mouseDown (mouseAt (*knob, at, at, juce::ModifierKeys (mods)));
        knob->mouseUp (mouseAt (*knob, at, at, juce::ModifierKeys (mods)));
        EXPECT_FLOAT_EQ (plain ("output"), 0.0f);
    }

    setPlain ("output", 7.0f);
    EXPECT_TRUE (knob->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_FLOAT_EQ (plain ("output"), 0.0f);
    // Counting undoes the reset, so the value from before Delete is back afterwards.
    EXPECT_EQ (countUndoSteps (processor.getUndoManager()), 1);
    EXPECT_FLOAT_EQ (plain ("output"), 7.0f);
}

TEST_F (UiKnob, Keyboard)
{
    auto knob = makeKnob ("mix");
    setPlain ("mix", 50.0f);

    struct Case
    {
        juce::KeyPress key;
        float expected;
    };

    // The cases run in order, each starting from the previous result: an arrow moves 0.02, with
    // Shift 0.005, and a page key 0.1. Page up at 1.0 stays there but still counts as handled.
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::upKey), 0.52f },
        { juce::KeyPress (juce::KeyPress::leftKey), 0.50f },
        { juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0), 0.505f },
        { juce::KeyPress (juce::KeyPress::pageDownKey), 0.405f },
        { juce::KeyPress (juce::KeyPress::endKey), 1.0f },
        { juce::KeyPress (juce::KeyPress::pageUpKey), 1.0f },
        { juce::KeyPress (juce::KeyPress::homeKey), 0.0f },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (knob->keyPressed (c.key));
        EXPECT_NEAR (param ("mix").getValue(), c.expected, 1e-5f) << c.key.getTextDescription();
    }

    // A key the knob has no use for is reported as unhandled, which lets JUCE offer it to the
    // parent.
    EXPECT_FALSE (knob->keyPressed (juce::KeyPress ('x')));
}

TEST_F (UiKnob, ValueFilterAndReadoutHooks)
{
    auto knob = makeKnob ("mix");
    // Sees the proposed normalised value before it is stored and returns the one to use: 0.9
    // becomes 0.6.
    knob->valueFilter = [] (float proposed, float) { return juce::jmin (proposed, 0.6f); };
    knob->setValue (0.9f, false);
    EXPECT_NEAR (param ("mix").getValue(), 0.6f, 1e-6f);

    EXPECT_EQ (knob->readoutText(), "60%");
    // Replaces only the displayed text; without it the readout is the parameter's own "60%".
    knob->valueText = [] { return juce::String ("sixty"); };
    EXPECT_EQ (knob->readoutText(), "sixty");
}

//==============================================================================
TEST_F (UiKnob, DisabledKnobIsDrawnAtFortyPercent)
{
    auto knob = makeKnob ("mix");
    setPlain ("mix", 50.0f);
    const auto centre = knob->getDialBounds().getCentre().roundToInt();

    const auto enabled = knob->createComponentSnapshot (knob->getLocalBounds(), false, 1.0f);
    knob->setEnabled (false);
    const auto disabled = knob->createComponentSnapshot (knob->getLocalBounds(), false, 1.0f);

    const auto a = enabled.getPixelAt (centre.x, centre.y).getAlpha();
    // The sampled pixel must be fully opaque at first, so that its alpha in the disabled picture
    // is the knob's opacity itself: 0.4 x 255 = 102.
    ASSERT_EQ (a, 255);
    EXPECT_NEAR (disabled.getPixelAt (centre.x, centre.y).getAlpha(), 0.4 * 255, 2.0);
}

TEST_F (UiKnob, StillKnobNeitherRepaintsNorAllocates)
{
    KELVO_REQUIRE_DISPLAY();

    // Counts paints and then draws as usual, so the knob under test behaves like a real one.
    struct CountingKnob : Knob
    {
        using Knob::Knob;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            Knob::paint (g);
        }
        int paints = 0;
    };

    CountingKnob knob (param ("mix"), &processor.getUndoManager(), "Mix");
    // Keep the pointer off the window: hovering is a change, and would animate.
    juce::Desktop::setMousePosition ({ 1200, 1000 });
    knob.setBounds (300, 300, 100, 130);
    knob.addToDesktop (0);
    knob.setVisible (true);
    // Gives the first paints and any opening animation time to finish, so they are not counted
    // below.
    pumpMessages (400);

    // Drive the animation as the vertical blank would, then let the real one run too.
    knob.paints = 0;
    // In seconds, the unit animationFrame takes. The 120 frames are 1/60 apart and so cover two
    // seconds of animation.
    const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;

    {
        // The block ends before messages are pumped, which keeps the message loop's own
        // allocations out of the count.
        ScopedAllocationCount allocations;

        for (int frame = 1; frame <= 120; ++frame)
            knob.animationFrame (now + frame / 60.0);

        EXPECT_EQ (allocations.allocations(), 0u);
    }

    pumpMessages (300);
    EXPECT_EQ (knob.paints, 0);

    // The same watch does see a change.
    param ("mix").setValueNotifyingHost (0.9f);
    pumpMessages (300);
    // Proves that the zero above means a still knob and not one that is unable to paint.
    EXPECT_GT (knob.paints, 0);

    knob.removeFromDesktop();
}

TEST_F (UiKnob, AccessibleAsSlider)
{
    auto knob = makeKnob ("output");
    setPlain ("output", 0.0f);
    auto handler = knob->createAccessibilityHandler();
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::slider);

    auto* value = handler->getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getCurrentValueAsString(), "0.0 dB");
    // Text goes through the same kind of parsing as typed input, unit included.
    value->setValueAsString ("6 dB");
    EXPECT_NEAR (plain ("output"), 6.0f, 1e-4f);
    // The numeric interface is normalised: 0.0 is the bottom of the range, -24 dB, and not 0 dB.
    value->setValue (0.0);
    EXPECT_NEAR (plain ("output"), -24.0f, 1e-4f);
    EXPECT_EQ (value->getRange().getInterval(), 0.01);
}

} // namespace kelvo::test
