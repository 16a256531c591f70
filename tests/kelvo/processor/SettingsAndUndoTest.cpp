/*
 * Checks how settings are captured into a ValueTree and applied back, and how parameter changes
 * turn into undo steps. Each test builds its own ShaperStandIn, so none depends on another. Values
 * go in through setPlain, which leaves no undo step, or editPlain, which leaves one, and plainOf
 * reads them back. The record tests pair captureSettings with applySettings; the undo tests drive
 * gestures and then walk the undo manager backwards.
 */
#include "support/StateTestSupport.h"
#include "support/ShaperStandIn.h"

#include <gtest/gtest.h>

#include <thread>

using namespace statetest;

namespace
{
    // Counts the gestures the processor reports, as a host would see them.
    struct GestureCounter : juce::AudioProcessorListener
    {
        // Registers itself for its own lifetime, so the processor must outlive it: declare the
        // counter after the processor, as locals are destroyed in reverse order.
        explicit GestureCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~GestureCounter() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }

        juce::AudioProcessor& processor;
        int begins = 0;
    };

    // Uses up the history: each pass takes one step back until undo() returns false, so nothing is
    // left to undo afterwards.
    int countUndoSteps (juce::UndoManager& undo)
    {
        int steps = 0;
        while (undo.undo())
            ++steps;
        return steps;
    }
} // namespace

TEST (SettingsRecord, CapturesEveryParameterButBypassInOrder)
{
    kelvo::test::ShaperStandIn processor;
    setPlain (processor, "attack", 50.0f);
    // Bypass is switched on so that its absence from the record is a real omission, not a default
    // being skipped.
    setPlain (processor, "bypass", 1.0f);

    const auto record = processor.captureSettings();
    EXPECT_TRUE (record.hasType ("SNAPSHOT"));
    // The order matters: child 0 is attack and child 2 is speed, and the gesture test below edits
    // children by those indices.
    const char* const ids[] = { "attack", "sustain", "speed", "length", "clip", "mix", "output", "lookahead", "clipGuard",
                                "focusLow", "focusHigh", "key", "stereo" };
    ASSERT_EQ (record.getNumChildren(), (int) std::size (ids));

    for (int i = 0; i < (int) std::size (ids); ++i)
    {
        EXPECT_EQ (record.getChild (i).getType().toString(), "PARAM");
        EXPECT_EQ (record.getChild (i).getPropertyName (0).toString(), "id");
        EXPECT_EQ (record.getChild (i).getPropertyName (1).toString(), "value");
        EXPECT_EQ (record.getChild (i).getProperty ("id").toString(), ids[i]);
    }

    EXPECT_DOUBLE_EQ ((double) record.getChild (0).getProperty ("value"), 50.0);
}

TEST (SettingsRecord, ApplyNeverTouchesBypassDefaultsUnnamedParametersAndSkipsEqualValues)
{
    kelvo::test::ShaperStandIn processor;
    setPlain (processor, "sustain", 20.0f);
    setPlain (processor, "focusLow", 400.0f);

    juce::ValueTree record ("SNAPSHOT");
    // One ordinary id, bypass, and an id that no parameter has: the last must be passed over
    // without upsetting the others.
    for (auto [id, value] : { std::pair { "attack", 60.0 }, { "bypass", 1.0 }, { "nothing", 3.0 } })
        record.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);

    processor.applySettings (record);
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 60.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "bypass"), 0.0f);

    // A record written before a parameter existed sounds as it did then: what it does not name
    // takes its default.
    EXPECT_FLOAT_EQ (plainOf (processor, "sustain"), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "focusLow"), 20.0f);

    // Applying what is already set (within 1e-7 normalised) opens no gesture.
    GestureCounter counter (processor);
    processor.applySettings (processor.captureSettings());
    EXPECT_EQ (counter.begins, 0);

    // Each real change is one gesture.
    record = processor.captureSettings();
    // Attack goes from 60 to 10 and speed from its default 15 to 30. The untouched children equal
    // the current values, so the counter moves from 0 to 2.
    record.getChild (0).setProperty ("value", 10.0, nullptr);
    record.getChild (2).setProperty ("value", 30.0, nullptr);
    processor.applySettings (record);
    EXPECT_EQ (counter.begins, 2);
}

TEST (SettingsRecord, ResetToDefaultsKeepsBypass)
{
    kelvo::test::ShaperStandIn processor;
    // Moves bypass along with the others, so the reset has a non-default bypass to leave alone.
    for (auto id : { "attack", "speed", "clip", "output", "lookahead", "bypass" })
        setPlain (processor, id, 3.0f);

    processor.resetToDefaults();

    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 0.0f);
    EXPECT_NEAR (plainOf (processor, "speed"), 15.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (plainOf (processor, "clip"), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "output"), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "lookahead"), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "bypass"), 1.0f);
}

//==============================================================================
TEST (UndoSteps, OneDragIsOneStep)
{
    kelvo::test::ShaperStandIn processor;
    auto& attack = param (processor, "attack");

    // Four values inside one begin/end pair: undo has to go from 50 straight to 0, not to 35.
    attack.beginChangeGesture();
    for (auto v : { 10.0f, 20.0f, 35.0f, 50.0f })
        attack.setValueNotifyingHost (attack.convertTo0to1 (v));
    attack.endChangeGesture();

    auto& undo = processor.getUndoManager();
    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 0.0f);
    EXPECT_FALSE (undo.canUndo());

    ASSERT_TRUE (undo.redo());
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 50.0f);
}

TEST (UndoSteps, SecondGestureJoinsOpenOneAndLaterGestureStartsNewStep)
{
    kelvo::test::ShaperStandIn processor;
    auto& attack = param (processor, "attack");
    auto& sustain = param (processor, "sustain");

    attack.beginChangeGesture();
    attack.setValueNotifyingHost (attack.convertTo0to1 (40.0f));
    sustain.beginChangeGesture(); // begins while attack's is open: same step
    sustain.setValueNotifyingHost (sustain.convertTo0to1 (-40.0f));
    // Attack's end does not close the step, because sustain is still open. The move from -40 to
    // -50 therefore belongs to it too, and one undo returns both parameters to 0.
    attack.endChangeGesture();
    sustain.setValueNotifyingHost (sustain.convertTo0to1 (-50.0f));
    sustain.endChangeGesture();

    editPlain (processor, "speed", 30.0f); // none open: a new step

    auto& undo = processor.getUndoManager();
    // Steps come back newest first: speed returns from 30 to 15 while attack keeps its 40.
    ASSERT_TRUE (undo.undo());
    EXPECT_NEAR (plainOf (processor, "speed"), 15.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 40.0f);

    ASSERT_TRUE (undo.undo());
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "sustain"), 0.0f);
    EXPECT_FALSE (undo.canUndo());
}

TEST (UndoSteps, ChangesOutsideGesturesAreNotWrittenAsSteps)
{
    kelvo::test::ShaperStandIn processor;
    setPlain (processor, "attack", 70.0f); // automation
    EXPECT_FALSE (processor.getUndoManager().canUndo());
}

TEST (UndoSteps, UndoReturnsToTheValueTheGestureStartedFrom)
{
    // Automation just before a drag has not reached the tree yet; undo must not skip past it.
    kelvo::test::ShaperStandIn processor;
    setPlain (processor, "attack", 30.0f);
    // The step must start at 30, the value when the gesture began, and not at the default 0 that
    // the tree may still hold.
    editPlain (processor, "attack", 60.0f);

    ASSERT_TRUE (processor.getUndoManager().undo());
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 30.0f);
}

TEST (UndoSteps, ChangesOffTheMessageThreadAreIgnored)
{
    kelvo::test::ShaperStandIn processor;
    auto& attack = param (processor, "attack");

    std::thread host ([&] {
        // A full gesture from another thread. Its begin and its end must both be dropped, or a
        // half-recorded gesture would swallow later ones.
        attack.beginChangeGesture();
        attack.setValueNotifyingHost (0.9f);
        attack.endChangeGesture();
    });
    host.join();

    EXPECT_FALSE (processor.getUndoManager().canUndo());
    editPlain (processor, "sustain", 10.0f); // the open-gesture set was not left dirty
    EXPECT_EQ (countUndoSteps (processor.getUndoManager()), 1);
}

