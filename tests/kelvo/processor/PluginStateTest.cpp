/*
 * Saves and restores the state of a ShaperStandIn and checks what arrives: parameters, free
 * properties, A/B slots, preset name and UI scale. The statetest helpers do the conversions:
 * wrap() packs XML text into the block that restore() takes, and xmlOf() turns a saved block back
 * into XML. Hand-written states cover what a normal save would not produce, such as damaged
 * numbers, duplicates and other versions. A restore from another thread finishes in two stages, so
 * that test checks the parameters at once and the rest after running messages.
 */
#include "support/MessagePump.h"
#include "support/ShaperStandIn.h"
#include "support/StateTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace statetest;

namespace
{
    const char* const parameterOrder[] = { "attack", "sustain", "speed", "length", "clip",
                                           "mix", "output", "lookahead", "clipGuard", "bypass",
                                           "focusLow", "focusHigh", "key", "stereo" };
    constexpr int numParameters = (int) std::size (parameterOrder);

    // A product whose upgrade hook records its calls and renames an old parameter ID, so a
    // test can see that the hook runs on the restored tree before anything is applied.
    class UpgradingProcessor : public kelvo::test::ShaperStandIn
    {
    public:
        // Keeps the versions passed in rather than a mere count, so a test sees both how often the
        // hook ran and from which version.
        std::vector<int> upgradeCalls;

    protected:
        void upgradeState (juce::ValueTree& state, int fromVersion) override
        {
            upgradeCalls.push_back (fromVersion);

            // Each child is a handle to the shared node, not a copy of its data, so setting the
            // property here changes the restored tree itself. The nullptr keeps the rename out of
            // the undo history.
            for (auto child : state)
                if (child.getProperty ("id").toString() == "oldAttack")
                    child.setProperty ("id", "attack", nullptr);
        }
    };
} // namespace

TEST (PluginState, FreshInstanceSavesEveryParameterVersionAndEmptyABStore)
{
    kelvo::test::ShaperStandIn processor;
    const auto xml = xmlOf (save (processor));
    ASSERT_NE (xml, nullptr);

    EXPECT_TRUE (xml->hasTagName ("KELVO_STATE"));
    EXPECT_EQ (xml->getStringAttribute ("stateVersion"), "1");
    EXPECT_EQ (xml->getStringAttribute ("savedBy"), "1.1.0");
    EXPECT_FALSE (xml->hasAttribute ("presetName"));

    // 14 parameters and one A/B element make 15. This must hold before the loop below, which uses
    // each child without a null check.
    ASSERT_EQ (xml->getNumChildElements(), numParameters + 1);

    // The parameter tree keeps its "PARAM" children in its own order; every parameter is there once.
    juce::StringArray ids, expectedIds (parameterOrder, numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        auto* child = xml->getChildElement (i);
        EXPECT_TRUE (child->hasTagName ("PARAM"));
        EXPECT_TRUE (child->hasAttribute ("value"));
        ids.add (child->getStringAttribute ("id"));
    }

    // With both lists sorted, a missing, extra or doubled ID shows as a difference, while the
    // tree's own order does not.
    ids.sort (false);
    expectedIds.sort (false);
    EXPECT_EQ (ids, expectedIds);

    auto* ab = xml->getChildElement (numParameters);
    EXPECT_TRUE (ab->hasTagName ("AB_COMPARE"));
    EXPECT_EQ (ab->getStringAttribute ("active"), "0");
    EXPECT_EQ (ab->getNumChildElements(), 0);

    // The saved-only parts were added to a copy.
    const auto& live = processor.getParameterTree().state;
    EXPECT_FALSE (live.hasProperty ("stateVersion"));
    EXPECT_FALSE (live.hasProperty ("savedBy"));
    EXPECT_FALSE (live.getChildWithName ("AB_COMPARE").isValid());
}

TEST (PluginState, RoundTripCarriesParametersPropertiesABSlotsAndUnknownData)
{
    kelvo::test::ShaperStandIn source;
    setPlain (source, "attack", 50.0f);
    // Leaving slot 0 stores the values of that moment: attack 50 and defaults elsewhere. The edits
    // below belong to slot 1, and the checks on the target rely on this split.
    source.getABCompare().switchTo (1);
    setPlain (source, "attack", -20.0f);
    setPlain (source, "length", 800.0f);
    setPlain (source, "clipGuard", 1.0f);
    setPlain (source, "bypass", 1.0f);
    setPlain (source, "focusLow", 300.0f);
    setPlain (source, "focusHigh", 6000.0f);
    setPlain (source, "key", 1.0f);
    setPlain (source, "stereo", 1.0f);
    source.getParameterTree().state.setProperty ("presetName", "My Kick", nullptr);
    source.getParameterTree().state.setProperty ("quarnFinish", 0, nullptr);
    source.getParameterTree().state.setProperty ("fromNewerVersion", "keep me", nullptr);
    source.getParameterTree().state.appendChild (juce::ValueTree ("FUTURE_THING"), nullptr);
    source.setUiScale (1.75f);

    // A second instance, so that nothing can pass merely because the old values were still in
    // place.
    kelvo::test::ShaperStandIn target;
    restore (target, save (source));

    for (auto id : parameterOrder)
        EXPECT_FLOAT_EQ (plainOf (target, id), plainOf (source, id)) << id;

    const auto& state = target.getParameterTree().state;
    EXPECT_EQ (target.getPresetManager().getCurrentName(), "My Kick");
    EXPECT_FLOAT_EQ (target.getUiScale(), 1.75f);
    EXPECT_EQ ((int) state.getProperty ("quarnFinish"), 0);
    EXPECT_EQ (state.getProperty ("fromNewerVersion").toString(), "keep me");
    EXPECT_TRUE (state.getChildWithName ("FUTURE_THING").isValid());

    EXPECT_EQ (target.getABCompare().getActive(), 1);
    target.getABCompare().switchTo (0);
    EXPECT_FLOAT_EQ (plainOf (target, "attack"), 50.0f);
    // Bypass was switched on after slot A had been stored, yet it stays on when A is recalled: the
    // slots do not carry it.
    EXPECT_FLOAT_EQ (plainOf (target, "bypass"), 1.0f);
    EXPECT_FLOAT_EQ (plainOf (target, "focusLow"), 20.0f) << "slot A was stored before the focus moved";
    // Leaving slot 1 a moment ago stored its values again, so returning to it checks that the
    // focus, key and stereo settings survive a full trip between the slots.
    target.getABCompare().switchTo (1);
    EXPECT_NEAR (plainOf (target, "focusHigh"), 6000.0f, 0.1f);
    EXPECT_FLOAT_EQ (plainOf (target, "key"), 1.0f);
    EXPECT_FLOAT_EQ (plainOf (target, "stereo"), 1.0f);
    target.getABCompare().switchTo (0);
    EXPECT_FLOAT_EQ (plainOf (target, "stereo"), 0.0f) << "slot A was stored in Linked";

    // Restored saved-only parts do not stay in the live tree, and a second save still holds one A/B element.
    EXPECT_FALSE (state.hasProperty ("stateVersion"));
    EXPECT_FALSE (state.getChildWithName ("AB_COMPARE").isValid());
    const auto again = xmlOf (save (target));
    int abElements = 0;
    for (auto* child : again->getChildWithTagNameIterator ("AB_COMPARE"))
        abElements += child != nullptr ? 1 : 0;
    // If the restored element had stayed in the live tree, this save would add a second one beside
    // it.
    EXPECT_EQ (abElements, 1);
}

TEST (PluginState, MissingParameterTakesItsDefaultAndUnknownIdsAreKept)
{
    kelvo::test::ShaperStandIn processor;
    // Moved off its default of 15 and then left out of the state below, so the test can tell a
    // reset to the default from a value that was simply left alone.
    setPlain (processor, "speed", 40.0f);
    setPlain (processor, "attack", 10.0f);

    restore (processor, wrap (R"(<KELVO_STATE presetName="Old">)"
                              R"(<PARAM id="attack" value="-30"/><PARAM id="noSuchThing" value="3"/>)"
                              R"(</KELVO_STATE>)"));

    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), -30.0f);
    EXPECT_NEAR (plainOf (processor, "speed"), 15.0f, 1.0e-3f);
    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Old");
    EXPECT_EQ (processor.getABCompare().getActive(), 0);
    // The state carried no A/B data, so the other slot must be empty rather than hold something
    // from before the restore.
    EXPECT_FALSE (processor.getABCompare().getSlot (1).isValid());

    auto unknown = processor.getParameterTree().state.getChildWithProperty ("id", "noSuchThing");
    EXPECT_TRUE (unknown.isValid());
}

TEST (PluginState, StateWithoutPresetNameReadsDefaultAndScaleOne)
{
    kelvo::test::ShaperStandIn processor;
    // Both values are moved away from their defaults first; otherwise a restore that ignored the
    // missing attributes would pass too.
    processor.getParameterTree().state.setProperty ("presetName", "Swell Pad", nullptr);
    processor.setUiScale (2.0f);

    restore (processor, wrap ("<KELVO_STATE/>"));

    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Default");
    EXPECT_FLOAT_EQ (processor.getUiScale(), 1.0f);
}

TEST (PluginState, GarbageChangesNothing)
{
    kelvo::test::ShaperStandIn processor;
    // Parameters, A/B slot, preset name and scale all leave their defaults here, so a restore that
    // reset or replaced just one of them would show in the snapshot.
    setPlain (processor, "attack", 42.0f);
    processor.getABCompare().switchTo (1);
    setPlain (processor, "sustain", -12.0f);
    processor.getParameterTree().state.setProperty ("presetName", "Kept", nullptr);
    processor.setUiScale (1.5f);

    const auto valid = save (processor);
    const auto validText = xmlOf (valid)->toString (juce::XmlElement::TextFormat().singleLine());

    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random random (1234);
    juce::MemoryBlock randomBytes (4096);
    random.fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());

    juce::MemoryBlock wrongMagic (valid);
    // Flipping bits with a non-zero mask always changes the byte, whatever it was, so the header
    // can no longer match.
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x55;

    struct Case { const char* what; juce::MemoryBlock data; };
    // Cases that hold readable parameters give attack a value other than the live 42, so accepting
    // them would be noticed. The truncated text loses 20 characters: the 14 of the closing tag and
    // 6 before it. The header-only case stops after JUCE's 8 bytes of magic number and length,
    // with no text behind them.
    const std::vector<Case> cases = {
        { "empty", {} },
        { "random bytes", randomBytes },
        { "wrong magic number", wrongMagic },
        { "unwrapped xml", juce::MemoryBlock (validText.toRawUTF8(), validText.getNumBytesAsUTF8()) },
        { "truncated wrapper", juce::MemoryBlock (valid.getData(), valid.getSize() / 2) },
        { "truncated text", wrap (validText.substring (0, validText.length() - 20)) },
        { "malformed xml", wrap ("<KELVO_STATE><PARAM id=\"attack\" value=\"1\"></KELVO_STATE>") },
        { "another root tag", wrap ("<OTHER_STATE><PARAM id=\"attack\" value=\"-90\"/></OTHER_STATE>") },
        { "root tag in other case", wrap ("<kelvo_state><PARAM id=\"attack\" value=\"-90\"/></kelvo_state>") },
        { "header only", juce::MemoryBlock (valid.getData(), 8) },
        // JUCE's own parser would never return on this one: the restore must, untouched.
        { "processing instruction among the children", wrap ("<KELVO_STATE><PARAM id=\"attack\" value=\"-90\"/><?x?>text</KELVO_STATE>") },
    };

    const auto before = snapshotOf (processor);

    // One processor goes through all the cases. If one of them does change it, later cases fail as
    // well, so the first failure names the cause.
    for (const auto& c : cases)
    {
        restore (processor, c.data);
        EXPECT_EQ (snapshotOf (processor), before) << c.what;
    }

    // A size without memory, then memory with a negative size: both must be turned away before the
    // data is read.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (snapshotOf (processor), before) << "null data";
    processor.setStateInformation (valid.getData(), -5);
    EXPECT_EQ (snapshotOf (processor), before) << "null data";
}

TEST (PluginState, DamagedValuesTakeDefaultOrAreClamped)
{
    struct Case { const char* id; const char* stored; float expected; };
    // Two rules are at work. A value that is not finite, or overflows to infinity, becomes the
    // parameter's default: speed "nan" gives 15. A finite value outside the range moves to the
    // nearest end: speed "-5" gives 2, output "1e38" gives 24.
    const Case cases[] = {
        { "attack", "nan", 0.0f },
        { "attack", "inf", 0.0f },
        { "attack", "-inf", 0.0f },
        { "attack", "1e999", 0.0f },   // overflows to infinity while parsing
        { "attack", "1e300", 100.0f }, // finite but absurd: clamped
        { "attack", "-1e300", -100.0f },
        { "speed", "nan", 15.0f },
        { "speed", "0", 2.0f },
        { "speed", "-5", 2.0f },
        { "output", "1e38", 24.0f },
        { "clip", "inf", 0.0f },
        { "bypass", "nan", 0.0f },
        { "mix", "abc", 0.0f },        // not a number: read as 0 the usual way, then clamped
        { "speed", "1e99999999999", 15.0f },           // an exponent beyond any integer type
        { "output", "-1e-99999999999", 0.0f },
        { "length", "600.00000000000000000000000000000000000000000001", 600.0f },
    };

    for (const auto& c : cases)
    {
        kelvo::test::ShaperStandIn processor;
        // Starts from a value other than the expected one, so an ignored restore cannot pass.
        // Speed needs its own start because 1 lies below its minimum of 2.
        setPlain (processor, c.id, juce::String (c.id) == "speed" ? 30.0f : 1.0f);

        restore (processor, wrap (juce::String ("<KELVO_STATE><PARAM id=\"") + c.id + "\" value=\"" + c.stored
                                  + "\"/></KELVO_STATE>"));

        EXPECT_NEAR (plainOf (processor, c.id), c.expected, 1.0e-3f) << c.id << " = " << c.stored;
        EXPECT_TRUE (allParametersFiniteAndInRange (processor)) << c.id << " = " << c.stored;

        // The tree holds the safe value too, so the next save carries no damage.
        const auto saved = xmlOf (save (processor));
        // Reads the saved number itself rather than the parameter, since the parameter could be
        // right while the tree still held the damaged text.
        const auto savedValue = saved->getChildByAttribute ("id", c.id)->getDoubleAttribute ("value");
        EXPECT_TRUE (std::isfinite (savedValue)) << c.id << " = " << c.stored;
    }
}

TEST (PluginState, DuplicateParamChildrenAreAllMadeSafe)
{
    // The parameter tree applies every child in turn, so the last duplicate decides.
    kelvo::test::ShaperStandIn processor;
    restore (processor, wrap (R"(<KELVO_STATE><PARAM id="attack" value="10"/><PARAM id="attack" value="nan"/>)"
                              R"(<PARAM id="mix" value="20"/><PARAM id="mix" value="1e300"/></KELVO_STATE>)"));

    // The result is the default 0, not the 10 of the first child: a damaged last duplicate is made
    // safe and still decides, instead of giving way to the earlier one.
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "mix"), 100.0f);
    EXPECT_TRUE (allParametersFiniteAndInRange (processor));
}

TEST (PluginState, DamagedScaleAndABSlotNeverReachTheEditorOrEngine)
{
    kelvo::test::ShaperStandIn processor;
    // The damaged active slot reads as 0, so the snapshot belongs to slot 1 and stays out of sight
    // until the switch below. The exponent 2147483648 is one more than a 32-bit int can hold.
    restore (processor, wrap (R"(<KELVO_STATE uiScale="nan"><AB_COMPARE active="nan">)"
                              R"(<SNAPSHOT><PARAM id="attack" value="inf"/><PARAM id="length" value="1e300"/>)"
                              R"(<PARAM id="speed" value="1e2147483648"/><PARAM id="mix" value="5e-99999999999"/></SNAPSHOT>)"
                              R"(</AB_COMPARE></KELVO_STATE>)"));

    EXPECT_FLOAT_EQ (processor.getUiScale(), 1.0f);
    EXPECT_EQ (processor.getABCompare().getActive(), 0);

    // Differs from the 0 expected after the switch, which shows that the slot's repaired value was
    // really applied.
    setPlain (processor, "attack", 70.0f);
    processor.getABCompare().switchTo (1);
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 0.0f);
    // The huge length is finite and is clamped to its maximum of 1500, while the speed overflows
    // and falls back to its default of 15.
    EXPECT_NEAR (plainOf (processor, "length"), 1500.0f, 1.0e-2f);
    EXPECT_NEAR (plainOf (processor, "speed"), 15.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (plainOf (processor, "mix"), 0.0f);
    EXPECT_TRUE (allParametersFiniteAndInRange (processor));

    processor.setUiScale (std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ (processor.getUiScale(), 1.0f);
}

TEST (PluginState, UpgradeHookRunsOncePerOlderVersionBeforeApplying)
{
    struct Case { const char* versionAttribute; std::vector<int> expectedCalls; };
    // The current version is 1. A missing, zero, negative or unreadable version counts as 0 and
    // gives one call; 1 and anything above it, even a number too large to hold, gives none. A
    // negative version must not be walked up step by step.
    const Case cases[] = {
        { "", { 0 } },
        { R"( stateVersion="0")", { 0 } },
        { R"( stateVersion="1")", {} },
        { R"( stateVersion="7")", {} },
        { R"( stateVersion="-2000000000")", { 0 } }, // damaged: not two billion calls
        { R"( stateVersion="-2147483648")", { 0 } },
        { R"( stateVersion="1e99999999999")", {} },
        { R"( stateVersion="nan")", { 0 } },
    };

    for (const auto& c : cases)
    {
        UpgradingProcessor processor;
        restore (processor, wrap (juce::String ("<KELVO_STATE") + c.versionAttribute
                                  + R"(><PARAM id="oldAttack" value="25"/></KELVO_STATE>)"));

        EXPECT_EQ (processor.upgradeCalls, c.expectedCalls) << c.versionAttribute;

        // Only a called hook turns the old ID into "attack".
        EXPECT_FLOAT_EQ (plainOf (processor, "attack"), c.expectedCalls.empty() ? 0.0f : 25.0f) << c.versionAttribute;
    }
}

TEST (PluginState, RestoreClearsUndoHistory)
{
    kelvo::test::ShaperStandIn processor;
    // editPlain leaves an undo step, which the next line makes sure of; without one the final
    // check would prove nothing.
    editPlain (processor, "attack", 30.0f);
    ASSERT_TRUE (processor.getUndoManager().canUndo());

    // Restoring the processor's own state changes no value, so what empties the history is the
    // restore itself and not a difference in the data.
    restore (processor, save (processor));
    EXPECT_FALSE (processor.getUndoManager().canUndo());
}

// A restore from a host thread sets the parameters at once (the audio thread and the next save
// see them) and hands the rest, which JUCE's tree and undo manager need, to the message thread.
TEST (PluginState, RestoreFromAHostThreadLandsOnTheMessageThread)
{
    kelvo::test::ShaperStandIn source;
    setPlain (source, "attack", 40.0f);
    source.setUiScale (2.0f);
    source.getABCompare().switchTo (1);
    const auto state = save (source);

    kelvo::test::ShaperStandIn processor;
    // Gives the processor an undo step and a sustain value that the restored state must replace.
    editPlain (processor, "sustain", 20.0f);
    ASSERT_TRUE (processor.getUndoManager().canUndo());

    onHostThread ([&] { restore (processor, state); });

    // No messages have run since the restore, so these values can only have been set directly on
    // the host thread.
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 40.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "sustain"), 0.0f);
    EXPECT_EQ (processor.getABCompare().getActive(), 1);
    // A host may save again right after restoring. This save comes before the message thread has
    // taken the tree, and it must already hold the restored scale of 2 rather than the old one.
    juce::MemoryBlock fromHost;
    onHostThread ([&] { fromHost = save (processor); });
    const auto xml = xmlOf (fromHost);
    ASSERT_NE (xml, nullptr);
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("uiScale"), 2.0);

    // Automation that comes before the message thread takes the tree is not undone by it.
    setPlain (processor, "mix", 50.0f);

    // The scale turns to 2 when the message thread has taken over the tree, so it serves as the
    // sign that the second stage is done.
    EXPECT_TRUE (kelvo::test::runMessagesUntil ([&] { return processor.getUiScale() == 2.0f; }));
    EXPECT_FALSE (processor.getUndoManager().canUndo());
    EXPECT_FLOAT_EQ (plainOf (processor, "mix"), 50.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 40.0f);

    // The message thread owns the tree again: edits there are undo steps as before.
    editPlain (processor, "sustain", 10.0f);
    EXPECT_TRUE (processor.getUndoManager().undo());
    // Undo leads back to the restored 0, not to the 20 from before the restore, so the old history
    // is gone and the new step starts from the restored state.
    EXPECT_FLOAT_EQ (plainOf (processor, "sustain"), 0.0f);
}
