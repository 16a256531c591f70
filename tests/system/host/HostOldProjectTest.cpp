// A project saved with release 1.0.12 reopens in a DAW with today's bundles: the host hands the
// plug-in the state that JUCE's VST3 and LV2 hosting saved from a hosted 1.0.12 instance
// (tests/fixtures/states/*-host-1.0.12.bin), and every setting, the latency and the sound must
// come back as they were, with the parameters added since at their defaults.

#include "support/Fixtures.h"
#include "support/TestAudio.h"
#include "system/host/HostedPlugin.h"

#include <cmath>
#include <cstdlib>

namespace
{
    using namespace hosttest;

    // What the project was saved with: each of the ten parameters away from its default (the
    // bypass on, below), as the 1.0.12 plug-in showed it through each host (VST3 asks the
    // plug-in for its text; LV2 hosts show the plain number).
    struct Saved
    {
        const char* name;
        const char* text;    // what the generator typed into the host
        const char* vst3;    // what the plug-in shows
        const char* lv2;     // what an LV2 host shows
    };

    const Saved saved[] = {
        { "Attack", "42", "42%", "42" },          { "Sustain", "-37", "-37%", "-37" },
        { "Speed", "8", "8.00 ms", "8" },         { "Length", "600", "600 ms", "600" },
        { "Soft Clip", "On", "On", "On" },        { "Mix", "75", "75%", "75" },
        { "Output", "-3.5", "-3.5 dB", "-3.5" },  { "Lookahead", "2.5", "2.50 ms", "2.5" },
        { "Clip Guard", "On", "On", "On" },
    };

    // Added in 1.1; a 1.0.12 project knows nothing of them, so they open at their defaults.
    const std::pair<const char*, const char*> added[] = { { "Low Cut", "Off" }, { "High Cut", "Off" }, { "Key", "Internal" },
                                                          { "Stereo", "Linked" } };

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int lookaheadSamples = 120; // 2.5 ms at 48 kHz

    juce::String fixtureName (Format format)
    {
        return format == Format::vst3 ? "vst3-host-1.0.12.bin" : "lv2-host-1.0.12.bin";
    }

    juce::File fixture (Format format)
    {
        return kelvo::test::fixturesFolder().getChildFile ("states").getChildFile (fixtureName (format));
    }

    juce::String shownText (Format format, const Saved& s)
    {
        return format == Format::vst3 ? s.vst3 : s.lv2;
    }

    // The host's bypass is the plug-in's own in VST3 and the "enabled" port in LV2, where the
    // plug-in's own "Bypass" follows that port: each must say the project is bypassed.
    void expectBypassed (juce::AudioPluginInstance& plugin)
    {
        ASSERT_NE (plugin.getBypassParameter(), nullptr);
        EXPECT_GT (plugin.getBypassParameter()->getValue(), 0.5f) << "the host's bypass";

        for (auto* p : plugin.getParameters())
            if (p->getName (100) == "Bypass")
                EXPECT_GT (p->getValue(), 0.5f) << "the plug-in's own bypass";
    }

    // Plays silent blocks and runs the message loop, as a DAW does after loading a project: an
    // LV2 plug-in reports restored values and its latency from its next runs.
    void settle (juce::AudioPluginInstance& plugin)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        for (int round = 0; round < 3; ++round)
        {
            for (int i = 0; i < 4; ++i)
            {
                block.clear();
                plugin.processBlock (block, midi);
            }

            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        }
    }

    // The plug-in the project opens with: today's bundle, given the 1.0.12 host state, prepared
    // and settled.
    std::unique_ptr<juce::AudioPluginInstance> reopen (Format format)
    {
        juce::MemoryBlock state;

        if (! fixture (format).loadFileAsData (state) || state.isEmpty())
        {
            ADD_FAILURE() << "missing fixture " << fixture (format).getFullPathName();
            return nullptr;
        }

        auto plugin = load (format);

        if (plugin != nullptr)
        {
            plugin->setStateInformation (state.getData(), (int) state.getSize());
            plugin->prepareToPlay (rate, blockSize);
            settle (*plugin);
        }

        return plugin;
    }

    // Noise through the plug-in, block by block; returns what came out.
    juce::AudioBuffer<float> play (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input)
    {
        juce::AudioBuffer<float> output (2, input.getNumSamples()), block (2, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start + blockSize <= input.getNumSamples(); start += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, start, blockSize);
            plugin.processBlock (block, midi);
            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, start, block, ch, 0, blockSize);
        }

        return output;
    }

    class A1012Project : public ::testing::TestWithParam<Format>
    {
    };
} // namespace

TEST_P (A1012Project, DawReopensItWithEverySettingAndTheNewParametersAtDefaults)
{
    auto plugin = reopen (GetParam());
    ASSERT_NE (plugin, nullptr);

    for (const auto& s : saved)
    {
        auto* p = parameterNamed (*plugin, s.name);
        ASSERT_NE (p, nullptr) << s.name;
        EXPECT_EQ (p->getCurrentValueAsText(), shownText (GetParam(), s)) << s.name;
    }

    for (const auto& [name, text] : added)
    {
        auto* p = parameterNamed (*plugin, name);
        ASSERT_NE (p, nullptr) << name;
        EXPECT_NEAR (p->getValue(), p->getDefaultValue(), 1.0e-6f) << name;
        if (GetParam() == Format::vst3) // an LV2 host shows plain numbers, not the plug-in's texts
            EXPECT_EQ (p->getCurrentValueAsText(), text) << name;
    }

    expectBypassed (*plugin);
    plugin->releaseResources();
}

TEST_P (A1012Project, DawReopeningItIsToldTheLatencyOfItsLookahead)
{
    auto fresh = load (GetParam());
    ASSERT_NE (fresh, nullptr);
    fresh->prepareToPlay (rate, blockSize);
    settle (*fresh);
    const auto withoutLookahead = fresh->getLatencySamples();
    fresh->releaseResources();

    auto plugin = reopen (GetParam());
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getLatencySamples(), withoutLookahead + lookaheadSamples);
    plugin->releaseResources();
}

TEST_P (A1012Project, DawPlaysItBypassedAsSavedAndShapedOnceTheBypassIsOff)
{
    auto plugin = reopen (GetParam());
    ASSERT_NE (plugin, nullptr);
    const auto latency = plugin->getLatencySamples();

    juce::AudioBuffer<float> input (2, blockSize * 40);
    fillWithNoise (input, 3);

    // Saved bypassed: the input comes back whole, delayed by exactly the latency reported.
    const auto bypassed = play (*plugin, input);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = latency; i < input.getNumSamples(); ++i)
            ASSERT_EQ (bypassed.getSample (ch, i), input.getSample (ch, i - latency)) << "channel " << ch << " sample " << i;

    // The user switches the bypass off: the restored settings shape the audio.
    plugin->getBypassParameter()->setValueNotifyingHost (0.0f);
    play (*plugin, input); // past the bypass crossfade
    const auto shaped = play (*plugin, input);

    EXPECT_TRUE (kelvo::test::allFinite (shaped));
    EXPECT_GT (kelvo::test::rmsOf (shaped, latency, input.getNumSamples() - latency), 0.01) << "silent";

    double difference = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = latency; i < input.getNumSamples(); ++i)
            difference = std::max (difference, (double) std::abs (shaped.getSample (ch, i) - input.getSample (ch, i - latency)));
    EXPECT_GT (difference, 0.01) << "the settings change nothing";
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Release1012, A1012Project, ::testing::Values (Format::vst3, Format::lv2), formatName);

// Writes the fixtures above from a 1.0.12 build: PLOOM_1012_BUILD=<its build folder> runs it,
// once. They are what that release saved, so they are never rewritten by today's build.
TEST (Release1012Fixtures, WriteHostStatesFromA1012Build)
{
    const auto* folder = std::getenv ("PLOOM_1012_BUILD");
    if (folder == nullptr)
        GTEST_SKIP() << "set PLOOM_1012_BUILD to a 1.0.12 build folder to write the 1.0.12 host states";

    const auto artefacts = juce::File (folder).getChildFile ("Ploom_artefacts/Release");

    for (auto format : { Format::vst3, Format::lv2 })
    {
        SCOPED_TRACE (format == Format::vst3 ? "VST3" : "LV2");
        ASSERT_FALSE (fixture (format).exists()) << "delete " << fixture (format).getFullPathName()
                                                 << " first: it is rewritten only on purpose";
        juce::String error;
        auto plugin = format == Format::vst3
                          ? pluginhost::loadVst3Bundle (artefacts.getChildFile ("VST3/Orvane Transient.vst3"), rate, blockSize, error)
                          : pluginhost::loadLv2Bundle (artefacts.getChildFile ("LV2/Orvane Transient.lv2"), rate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        const auto version = plugin->getPluginDescription().version; // LV2 hosts find none
        ASSERT_TRUE (version.isEmpty() || version == "1.0.12") << version;

        plugin->prepareToPlay (rate, blockSize);

        for (const auto& s : saved)
        {
            auto* p = parameterNamed (*plugin, s.name);
            ASSERT_NE (p, nullptr) << s.name;
            p->setValueNotifyingHost (p->getValueForText (s.text));
        }

        plugin->getBypassParameter()->setValueNotifyingHost (1.0f);
        settle (*plugin);

        for (const auto& s : saved)
            ASSERT_EQ (parameterNamed (*plugin, s.name)->getCurrentValueAsText(), shownText (format, s)) << s.name;
        expectBypassed (*plugin);
        ASSERT_FALSE (HasFailure());

        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        ASSERT_GT (state.getSize(), 0u);
        ASSERT_TRUE (fixture (format).replaceWithData (state.getData(), state.getSize()));
        plugin->releaseResources();
    }
}
