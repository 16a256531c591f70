// Checks what a DAW sees when it loads the built bundles: identity, parameters, bypass,
// layouts, latency, audio, state and real-time safety. Runs each check for VST3 and LV2.

#include "support/AllocationCounter.h"
#include "support/HostSignal.h"
#include "support/JuceAssertions.h"
#include "support/TestAudio.h"
#include "tools/headless/HeadlessDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>

namespace
{
    enum class Format { vst3, lv2 };

    std::unique_ptr<juce::AudioPluginInstance> load (Format format)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        std::unique_ptr<juce::AudioPluginFormat> host;

        if (format == Format::vst3)
        {
            host = std::make_unique<juce::VST3PluginFormat>();
            // The bundle is the folder two levels above the binary (Contents/<arch>-linux/).
            host->findAllTypesForFile (found, juce::File (PLOOM_VST3_BINARY).getParentDirectory().getParentDirectory()
                                                  .getParentDirectory().getFullPathName());
        }
        else
        {
            host = std::make_unique<juce::LV2PluginFormat>();
            host->searchPathsForPlugins (juce::FileSearchPath (PLOOM_LV2_BUNDLE_DIR "/.."), false, false);
            host->findAllTypesForFile (found, PLOOM_LV2_URI);
        }

        if (found.isEmpty())
        {
            ADD_FAILURE() << "the host found no plug-in in the bundle";
            return nullptr;
        }

        juce::String error;
        auto instance = host->createInstanceFromDescription (*found[0], 48000.0, 512, error);

        if (instance == nullptr)
            ADD_FAILURE() << "the host could not create the plug-in: " << error;

        // The instance keeps what it needs from the format alive on its own.
        return instance;
    }

    juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        return layout;
    }

    juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& p, const juce::String& name)
    {
        for (auto* param : p.getParameters())
            if (param->getName (100) == name)
                return param;
        return nullptr;
    }

    void fillWithNoise (juce::AudioBuffer<float>& buffer, int seed)
    {
        juce::Random random (seed);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
    }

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

    class LoadedPlugin : public ::testing::TestWithParam<Format>
    {
    protected:
        void SetUp() override
        {
            plugin = load (GetParam());
            ASSERT_NE (plugin, nullptr) << "the built bundle did not load";
        }

        std::unique_ptr<juce::AudioPluginInstance> plugin;
    };

    std::string formatName (const ::testing::TestParamInfo<Format>& info)
    {
        return info.param == Format::vst3 ? "VST3" : "LV2";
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
        EXPECT_EQ (description.version, "1.0.12");
        EXPECT_TRUE (description.category.contains ("Dynamics")) << description.category;
    }
}

TEST_P (LoadedPlugin, DawParameterListShowsTenParametersWithTheirTexts)
{
    struct Expected { const char* name; const char* text; };
    const Expected expected[] = {
        { "Attack", "0%" }, { "Sustain", "0%" }, { "Speed", "15.0 ms" }, { "Length", "250 ms" }, { "Soft Clip", "Off" },
        { "Mix", "100%" }, { "Output", "0.0 dB" }, { "Lookahead", "0.00 ms" }, { "Clip Guard", "Off" }, { "Bypass", "Off" },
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
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (juce::AudioChannelSet::stereo())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (juce::AudioChannelSet::create5point1())));

    // An LV2 plug-in has fixed ports (stereo); VST3 hosts may also ask for mono.
    if (GetParam() == Format::vst3)
    {
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (juce::AudioChannelSet::mono())));
        ASSERT_TRUE (plugin->setBusesLayout (layoutOf (juce::AudioChannelSet::mono())));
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
    EXPECT_EQ (state["savedBy"].toString(), "1.0.12");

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

//==============================================================================
namespace
{
    bool haveDisplay()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    // Bytes the C heap holds for the program, to see what opening and closing leaves behind.
    std::size_t heapInUse()
    {
        return (std::size_t) mallinfo2().uordblks;
    }

    void runMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    bool runMessagesUntil (const std::function<bool()>& done, int timeoutMs)
    {
        for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs; ! done();)
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            runMessages (10);
        }

        return true;
    }

    // A DAW's plug-in window: a top-level window around the editor the plug-in hands out,
    // following the editor's size as hosts do when a plug-in asks to be resized.
    class PluginWindow : public juce::Component
    {
    public:
        explicit PluginWindow (juce::AudioPluginInstance& plugin) : editor (plugin.createEditorIfNeeded())
        {
            if (editor == nullptr)
                return;

            addAndMakeVisible (*editor);
            setSize (editor->getWidth(), editor->getHeight());
            addToDesktop (juce::ComponentPeer::windowHasTitleBar);
            setTopLeftPosition ({ 40, 40 });
            setVisible (true);
        }

        ~PluginWindow() override
        {
            // Hosts delete the editor before the window it lives in.
            if (editor != nullptr)
            {
                removeChildComponent (editor.get());
                editor.reset();
            }

            removeFromDesktop();
        }

        void childBoundsChanged (juce::Component* child) override
        {
            if (child == editor.get())
                setSize (editor->getWidth(), editor->getHeight());
        }

        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };

    void playNoise (juce::AudioPluginInstance& plugin, int blocks, int seed)
    {
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;

        for (int i = 0; i < blocks; ++i)
        {
            fillWithNoise (block, seed + i);
            plugin.processBlock (block, midi);
        }
    }
} // namespace

// The editor in JUCE's own VST3 hosting, in a real window (under Xvfb on a headless machine).
TEST (LoadedVst3Editor, DawOpensResizesPlaysThroughAndClosesTheEditor)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    auto plugin = load (Format::vst3);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    plugin->prepareToPlay (48000.0, 512);

    {
        PluginWindow window (*plugin);
        ASSERT_NE (window.editor, nullptr);
        EXPECT_EQ (window.editor->getBounds().withZeroOrigin(), juce::Rectangle<int> (820, 560));
        runMessages (200);

        // The user drags the host's window to a size of its own; once settled the editor keeps
        // its design's aspect (JUCE's VST3 hosting asks the plug-in's constraint at once).
        window.editor->setSize (1000, 600);
        const auto keepsAspect = [&]
        {
            const auto w = (double) window.editor->getWidth(), h = (double) window.editor->getHeight();
            return h > 0.0 && std::abs ((w / h) / (820.0 / 560.0) - 1.0) < 0.004;
        };

        EXPECT_TRUE (runMessagesUntil (keepsAspect, 4000)) << window.editor->getWidth() << " x " << window.editor->getHeight();
        runMessages (500);
        EXPECT_TRUE (keepsAspect()) << window.editor->getWidth() << " x " << window.editor->getHeight();
        EXPECT_GT (window.editor->getWidth(), 820) << "it grew with the host's window";
        EXPECT_EQ (window.getBounds().withZeroOrigin(), window.editor->getBounds().withZeroOrigin());

        // Audio while the editor is open: its screen and meter drain what the audio publishes.
        for (int i = 0; i < 20; ++i)
        {
            playNoise (*plugin, 5, i * 5);
            runMessages (20);
        }
    }

    runMessages (100);
    playNoise (*plugin, 5, 1000);
    plugin->releaseResources();
}

TEST (LoadedVst3Editor, DawOpensAndClosesTheEditorAgainAndAgain)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    auto plugin = load (Format::vst3);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    const auto openAndClose = [&] (int seed)
    {
        PluginWindow window (*plugin);
        ASSERT_NE (window.editor, nullptr);
        playNoise (*plugin, 2, seed);
        runMessages (5);
    };

    // The first opening fills what stays for the process (fonts, the look and feel's caches).
    for (int i = 0; i < 3; ++i)
        openAndClose (i);

    runMessages (100);
    const auto before = heapInUse();

    for (int i = 0; i < 100; ++i)
        openAndClose (i);

    runMessages (100);

    // An editor left behind would hold well over 100 kB (the screen alone keeps its queue copy),
    // so 100 of them would show as megabytes; caches and the allocator's own keeping stay in
    // the hundreds of kilobytes. Under the sanitizers LeakSanitizer and JUCE's leak detector
    // check the same run object by object.
    EXPECT_LT ((double) heapInUse() - (double) before, 2.0e6) << "bytes still held after 100 editors were closed";
    plugin->releaseResources();
}

TEST (LoadedVst3Editor, DawShowsTenInstancesEditorsAtOnceAndClosesThemInTurn)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    std::vector<std::unique_ptr<PluginWindow>> windows;

    for (int i = 0; i < 10; ++i)
    {
        plugins.push_back (load (Format::vst3));
        ASSERT_NE (plugins.back(), nullptr);
        plugins.back()->prepareToPlay (48000.0, 512);
        windows.push_back (std::make_unique<PluginWindow> (*plugins.back()));
        ASSERT_NE (windows.back()->editor, nullptr);
    }

    runMessages (200);

    // Every editor lives on while the others close; the last one to close releases what they
    // shared.
    for (size_t i = 0; i < windows.size(); ++i)
    {
        for (size_t j = i; j < plugins.size(); ++j)
            playNoise (*plugins[j], 2, (int) (i * 10 + j));

        windows[i].reset();
        runMessages (30);
    }

    for (auto& p : plugins)
        p->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (BuiltBundles, LoadedPlugin, ::testing::Values (Format::vst3, Format::lv2), formatName);

int main (int argc, char** argv)
{
    // Give the host a private home, so loading never touches the user's files.
    const auto base = juce::File (std::getenv ("PLOOM_TEST_TMP") != nullptr ? std::getenv ("PLOOM_TEST_TMP") : "/tmp");
    const auto home = base.getNonexistentChildFile ("host-home", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    kelvo::test::failTestsOnJuceAssertions();
    headless::prepareBareXServer();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS();
    home.deleteRecursively();
    return result;
}
