// Checks what a DAW sees when it loads the built bundles: identity, parameters, bypass,
// layouts, latency, audio, state and real-time safety. Runs each check for VST3 and LV2.

#include "system/host/HostedPlugin.h"

#include "support/AllocationCounter.h"
#include "support/HostSignal.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

namespace
{
    using namespace hosttest;


    // Plays silent blocks and runs the host's message loop, as a DAW does after a change: a VST3
    // plug-in announces its latency once activated, an LV2 plug-in through its latency port.
    // The plug-in tells its host from its message thread, so an LV2 host reads the new value
    // from the port after the next block played once that has happened.
    void settle (juce::AudioPluginInstance& plugin, int blocks)
    {
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> silence (2, 512);

        const auto play = [&]
        {
            silence.clear();
            plugin.processBlock (silence, midi);
        };

        for (int i = 0; i < blocks; ++i)
            play();

        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        play();
    }

    // Plays silence and runs the message loop, as a DAW does between blocks, until the plug-in
    // reports at least the given latency (a change made on the audio thread reaches the host
    // through the plug-in's message thread, which a loaded machine may run late). Gives up
    // after five seconds; the caller's check then fails.
    void settleUntilLatency (juce::AudioPluginInstance& plugin, int atLeast)
    {
        const auto end = juce::Time::getMillisecondCounter() + 5000;

        while (plugin.getLatencySamples() < atLeast && juce::Time::getMillisecondCounter() < end)
            settle (plugin, 1);
    }

    // Plays noise through the plug-in and expects it back, delayed by the given latency.
    void expectDelayedCopy (juce::AudioPluginInstance& plugin, int latency, int seed)
    {
        juce::AudioBuffer<float> input (2, 512 * 8), output (2, 512 * 8);
        fillWithNoise (input, seed);
        juce::MidiBuffer midi;

        for (int start = 0; start < input.getNumSamples(); start += 512)
        {
            juce::AudioBuffer<float> block (2, 512);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, start, 512);
            plugin.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, start, block, ch, 0, 512);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = latency; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (ch, i), input.getSample (ch, i - latency))
                    << "channel " << ch << " sample " << i << ", reported latency " << latency;
    }

    // A VST3 host keeps the plug-in's own state as base64 text inside its "VST3PluginState".
    juce::ValueTree pluginStateInside (const juce::MemoryBlock& hostState)
    {
        const auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;
        juce::MemoryBlock blob;

        if (component == nullptr || ! blob.fromBase64Encoding (component->getAllSubText()))
            return {};

        const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }

    juce::MemoryBlock withPluginState (const juce::MemoryBlock& hostState, const juce::ValueTree& pluginState)
    {
        auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        juce::MemoryBlock blob, result;
        juce::AudioProcessor::copyXmlToBinary (*pluginState.createXml(), blob);

        auto* component = host->getChildByName ("IComponent");
        component->deleteAllChildElements();
        component->addTextElement (blob.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (*host, result);
        return result;
    }
} // namespace

TEST_P (LoadedPlugin, DawScanShowsNameVendorVersionAndCategory)
{
    const auto description = plugin->getPluginDescription();
    EXPECT_EQ (description.name, "Orvane Transient Shaper");
    EXPECT_EQ (description.manufacturerName, "Vantrel Engineering");
    EXPECT_FALSE (description.isInstrument);

    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ (description.version, PLOOM_VERSION);
        EXPECT_TRUE (description.category.contains ("Dynamics")) << description.category;
    }
}

TEST_P (LoadedPlugin, DawParameterListShowsEveryParameterWithItsText)
{
    // The ten of 1.0 in their places, then those added in 1.1.
    struct Expected { const char* name; const char* text; };
    const Expected expected[] = {
        { "Attack", "0%" }, { "Sustain", "0%" }, { "Speed", "15.0 ms" }, { "Length", "250 ms" }, { "Soft Clip", "Off" },
        { "Mix", "100%" }, { "Output", "0.0 dB" }, { "Lookahead", "0.00 ms" }, { "Clip Guard", "Off" }, { "Bypass", "Off" },
        { "Low Cut", "Off" }, { "High Cut", "Off" }, { "Key", "Internal" }, { "Stereo", "Linked" },
    };

    const auto& params = plugin->getParameters();

    if (GetParam() == Format::lv2)
    {
        // LV2 hosts see control ports: plain numbers, listed by the host in its own order.
        for (const auto& e : expected)
            EXPECT_NE (parameterNamed (*plugin, e.name), nullptr) << e.name;

        const std::pair<const char*, const char*> plainDefaults[] = {
            { "Attack", "0" }, { "Speed", "15" }, { "Length", "250" }, { "Mix", "100" }, { "Output", "0" }, { "Lookahead", "0" },
        };
        for (const auto& [name, text] : plainDefaults)
            if (auto* p = parameterNamed (*plugin, name))
                EXPECT_EQ (p->getCurrentValueAsText(), text) << name;
        return;
    }

    ASSERT_EQ (params.size(), (int) std::size (expected));

    for (int i = 0; i < params.size(); ++i)
    {
        EXPECT_EQ (params[i]->getName (100), expected[i].name) << i;
        EXPECT_EQ (params[i]->getCurrentValueAsText(), expected[i].text) << expected[i].name;
    }

    EXPECT_FALSE (parameterNamed (*plugin, "Lookahead")->isAutomatable());
}

TEST_P (LoadedPlugin, DawBypassButtonUsesThePluginsOwnBypass)
{
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), "Bypass");
}

TEST_P (LoadedPlugin, DawTrackOffersMonoAndStereoOnly)
{
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (kelvo::test::layoutFor (*plugin, juce::AudioChannelSet::stereo())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (kelvo::test::layoutFor (*plugin, juce::AudioChannelSet::create5point1())));

    // An LV2 plug-in has fixed ports (stereo); VST3 hosts may also ask for mono.
    if (GetParam() == Format::vst3)
    {
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (kelvo::test::layoutFor (*plugin, juce::AudioChannelSet::mono())));
        ASSERT_TRUE (plugin->setBusesLayout (kelvo::test::layoutFor (*plugin, juce::AudioChannelSet::mono())));
        EXPECT_EQ (plugin->getTotalNumOutputChannels(), 1);
    }
}

TEST_P (LoadedPlugin, DawPlaybackAtDefaultsReturnsTheInputDelayedByTheReportedLatency)
{
    plugin->prepareToPlay (48000.0, 512);
    settle (*plugin, 1);
    settleUntilLatency (*plugin, 1);

    const auto latency = plugin->getLatencySamples();
    EXPECT_GT (latency, 0) << "the oversampled clip stage always adds latency";

    expectDelayedCopy (*plugin, latency, 5);
    plugin->releaseResources();
}

TEST_P (LoadedPlugin, DawBypassNullsAgainstTheLatencyDelayedInput)
{
    // Strong shaping and the longest lookahead, then the host's bypass: only the dry signal,
    // delayed by exactly the latency the host was told, may come out.
    plugin->prepareToPlay (48000.0, 512);

    const std::pair<const char*, float> settings[] = { { "Attack", 1.0f }, { "Sustain", 0.0f }, { "Lookahead", 1.0f } };
    for (const auto& [name, value] : settings)
        parameterNamed (*plugin, name)->setValueNotifyingHost (value);
    plugin->getBypassParameter()->setValueNotifyingHost (1.0f);

    settle (*plugin, 8); // longer than the 30 ms bypass crossfade
    settleUntilLatency (*plugin, 240);

    const auto latency = plugin->getLatencySamples();
    EXPECT_GE (latency, 240) << "5 ms of lookahead at 48 kHz";

    expectDelayedCopy (*plugin, latency, 8);
    plugin->releaseResources();
}

TEST_P (LoadedPlugin, DawProjectSaveAndReopenRestoresEveryParameter)
{
    const std::pair<const char*, float> wanted[] = {
        { "Attack", 0.8f }, { "Sustain", 0.25f }, { "Speed", 0.3f }, { "Length", 0.7f }, { "Soft Clip", 1.0f },
        { "Mix", 0.6f },    { "Output", 0.4f },   { "Lookahead", 0.5f }, { "Clip Guard", 1.0f },
    };

    for (const auto& [name, value] : wanted)
    {
        auto* p = parameterNamed (*plugin, name);
        ASSERT_NE (p, nullptr) << name;
        p->setValueNotifyingHost (value);
    }

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto reopened = load (GetParam());
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (state.getData(), (int) state.getSize());

    // A reopened project plays: LV2 plug-ins report restored values from their first run.
    reopened->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i)
        reopened->processBlock (block, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    reopened->releaseResources();

    // What the reopened instance saves again is what the first one saved: every setting
    // made it into the plug-in itself.
    juce::MemoryBlock again;
    reopened->getStateInformation (again);
    EXPECT_EQ (again, state);

    // VST3 hosts also mirror the restored values in their own parameter list.
    if (GetParam() == Format::vst3)
        for (const auto& [name, value] : wanted)
            EXPECT_NEAR (parameterNamed (*reopened, name)->getValue(), parameterNamed (*plugin, name)->getValue(), 1.0e-5f) << name;
}

// VST3 only: there the host's state holds the plug-in's own state as it is.
TEST (LoadedVst3, DawProjectKeepsABSlotsPresetNameAndScale)
{
    auto plugin = load (Format::vst3);
    ASSERT_NE (plugin, nullptr);

    // A project saved while slot B was live, with A holding other settings, a preset loaded
    // and the editor enlarged.
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    auto state = pluginStateInside (saved);
    ASSERT_TRUE (state.isValid());
    EXPECT_EQ (state.getType().toString(), "KELVO_STATE");
    EXPECT_EQ (state["savedBy"].toString(), PLOOM_VERSION);

    state.setProperty ("presetName", "Snare Crack", nullptr);
    state.setProperty ("uiScale", 1.5, nullptr);
    auto ab = state.getChildWithName ("AB_COMPARE");
    ASSERT_TRUE (ab.isValid());
    ab.setProperty ("active", 1, nullptr);
    juce::ValueTree slotA ("SNAPSHOT");
    slotA.appendChild (juce::ValueTree ("PARAM", { { "id", "attack" }, { "value", 42.0 } }), nullptr);
    slotA.appendChild (juce::ValueTree ("PARAM", { { "id", "length" }, { "value", 600.0 } }), nullptr);
    ab.appendChild (slotA, nullptr);

    auto reopened = load (Format::vst3);
    ASSERT_NE (reopened, nullptr);
    const auto edited = withPluginState (saved, state);
    reopened->setStateInformation (edited.getData(), (int) edited.getSize());

    juce::MemoryBlock again;
    reopened->getStateInformation (again);
    const auto restored = pluginStateInside (again);
    ASSERT_TRUE (restored.isValid());

    EXPECT_EQ (restored["presetName"].toString(), "Snare Crack");
    EXPECT_DOUBLE_EQ ((double) restored["uiScale"], 1.5);
    const auto restoredAb = restored.getChildWithName ("AB_COMPARE");
    EXPECT_EQ ((int) restoredAb["active"], 1);
    const auto restoredA = restoredAb.getChildWithName ("SNAPSHOT");
    EXPECT_DOUBLE_EQ ((double) restoredA.getChildWithProperty ("id", "attack")["value"], 42.0);
    EXPECT_DOUBLE_EQ ((double) restoredA.getChildWithProperty ("id", "length")["value"], 600.0);
}

// A DAW that plays without anyone touching a control hears of no parameter change: one would
// dirty the project or, with automation in write or touch mode, record a lane on every block.
TEST_P (LoadedPlugin, DawPlaybackWithoutChangesReportsNoParameterChange)
{
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int index, float) override { ++changes; lastIndex = index; }
        void parameterGestureChanged (int, bool) override { ++changes; }
        int changes = 0, lastIndex = -1;
    } counter;

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    fillWithNoise (block, 1);
    plugin->processBlock (block, midi);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    for (auto* p : plugin->getParameters())
        p->addListener (&counter);

    for (int i = 0; i < 50; ++i)
    {
        fillWithNoise (block, i);
        plugin->processBlock (block, midi);
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    for (auto* p : plugin->getParameters())
        p->removeListener (&counter);

    EXPECT_EQ (counter.changes, 0) << "the last for parameter " << counter.lastIndex;
}

TEST_P (LoadedPlugin, DawAudioThreadSeesNoHeapAllocationAfterWarmUp)
{
    plugin->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;

    for (int i = 0; i < 8; ++i)
    {
        fillWithNoise (block, i);
        plugin->processBlock (block, midi);
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    std::size_t allocations = 0;

    // What runs on the audio thread is counted: the plug-in and its format wrapper as well as
    // JUCE's hosting side. The process's other threads (the host's and the plug-in's message
    // threads and timers) may allocate while it plays, as in any DAW.
    for (int i = 0; i < 64; ++i)
    {
        fillWithNoise (block, i);
        kelvo::test::ScopedAllocationCount count (kelvo::test::ScopedAllocationCount::Threads::thisOne);
        plugin->processBlock (block, midi);
        allocations += count.allocations();
    }

    // The VST3 wrapper's per-block copy of its bus mapping is patched out by the build.
    // Run with PLOOM_ALLOC_TRACE=1 to see each allocation's stack.
    EXPECT_EQ (allocations, 0u) << "heap allocations in 64 blocks";
    plugin->releaseResources();
}

TEST_P (LoadedPlugin, ValidatorSweepStaysFiniteAndFallsSilent)
{
    // A plug-in validator's pass through the bundle: rates and block sizes from one end of what
    // hosts use to the other, random settings, damaged input, empty blocks, a project reload
    // between blocks, then 20 s of silence.
    using kelvo::test::HostSignal;
    struct Point { double rate; int block; };
    const Point points[] = { { 22050.0, 7 }, { 44100.0, 441 }, { 96000.0, 64 }, { 384000.0, 8192 } };
    const HostSignal signals[] = { HostSignal::noiseBursts, HostSignal::notANumber, HostSignal::infinities,
                                   HostSignal::hugeValues, HostSignal::subnormals, HostSignal::dc };
    juce::Random random (17);
    juce::MidiBuffer midi;

    for (const auto& [rate, blockSize] : points)
    {
        SCOPED_TRACE (::testing::Message() << rate << " Hz, blocks of " << blockSize);
        kelvo::test::setRandomParameters (*plugin, random, true);
        plugin->prepareToPlay (rate, blockSize);

        juce::MemoryBlock project;
        plugin->getStateInformation (project);

        juce::AudioBuffer<float> block (2, blockSize), empty (2, 0);
        juce::int64 position = 0;
        const auto play = [&] (HostSignal signal, double seconds)
        {
            for (juce::int64 end = position + (juce::int64) (seconds * rate); position < end; position += blockSize)
            {
                kelvo::test::fillHostSignal (block, signal, position, rate, random);
                plugin->processBlock (block, midi);
                ASSERT_TRUE (kelvo::test::allFinite (block)) << kelvo::test::nameOf (signal) << " at sample " << position;
                ASSERT_FALSE (kelvo::test::hasSubnormals (block)) << kelvo::test::nameOf (signal) << " at sample " << position;
            }
        };

        for (int round = 0; round < 3; ++round)
        {
            for (auto signal : signals)
            {
                play (signal, 0.05);
                kelvo::test::setRandomParameters (*plugin, random, false);
                plugin->processBlock (empty, midi);
            }

            plugin->setStateInformation (project.getData(), (int) project.getSize());
        }

        plugin->getBypassParameter()->setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f);
        play (HostSignal::silence, 20.0);
        EXPECT_LE (kelvo::test::peakOf (block), 1.0e-6f) << "20 s after the input stopped";
        plugin->releaseResources();
    }
}

INSTANTIATE_TEST_SUITE_P (BuiltBundles, LoadedPlugin, ::testing::Values (Format::vst3, Format::lv2), formatName);

// A DAW that changes the sample rate prepares the plug-in anew; an LV2 host cannot change an
// instance's rate, so it saves the state, creates a new instance, restores the state into it
// and deletes the old one, from its own thread. The plug-in's message thread meanwhile takes up
// what each restore left for it: deleting an instance must wait until that is done, not pull
// the processor out from under it. A quick run of rate changes, with no message loop of the
// host's in between, ends with the settings as they were and the audio still shaped.
TEST_P (LoadedPlugin, DawChangingTheSampleRateAgainAndAgainKeepsTheSettings)
{
    auto* attack = parameterNamed (*plugin, "Attack");
    ASSERT_NE (attack, nullptr);
    attack->setValueNotifyingHost (0.8f);
    const auto before = attack->getValue();

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    const double rates[] = { 44100.0, 48000.0, 88200.0, 96000.0 };

    for (int i = 0; i < 200; ++i)
    {
        plugin->prepareToPlay (rates[i % 4], 256);
        fillWithNoise (block, i);
        plugin->processBlock (block, midi);
        ASSERT_TRUE (kelvo::test::allFinite (block)) << "after rate change " << i;
    }

    attack = parameterNamed (*plugin, "Attack"); // an LV2 host may have new parameter objects
    ASSERT_NE (attack, nullptr);
    EXPECT_FLOAT_EQ (attack->getValue(), before);
    plugin->releaseResources();
}

// A scan, or an insert undone at once: the host creates instances and deletes them before its
// message loop runs again. Nothing the plug-in sent the host on the way may arrive afterwards
// (a restart posted to a deleted instance crashes JUCE's hosting).
TEST_P (LoadedPlugin, DawRemovingItBeforeItsMessageLoopRunsLeavesNothingBehind)
{
    plugin.reset();

    for (int i = 0; i < 3; ++i)
    {
        auto instance = load (GetParam());
        ASSERT_NE (instance, nullptr);
        juce::Thread::sleep (50); // the plug-in's own message thread has run by now
    }

    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
}
