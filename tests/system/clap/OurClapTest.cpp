// The built CLAP plug-in in our CLAP host, held against the built VST3 in JUCE's VST3 hosting:
// the same plug-in, so the same parameters and, bit for bit, the same sound.

#include "ClapHost.h"
#include "ClapUnderTest.h"
#include "kelvo/formats/clap/ClapPresets.h"
#include "kelvo/formats/clap/ClapTiming.h"
#include "support/AllocationCounter.h"
#include "tools/pluginhost/BuiltBundle.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <chrono>
#include <map>
#include <random>
#include <thread>

namespace
{
    namespace clap = kelvo::clap;
    using claphost::ClapBinary;
    using claphost::ClapInstance;

    constexpr double rate = 48000.0;
    // Also the upper end of the random block sizes and the length of renderClap's scratch buffers,
    // so no block passed there may be longer.
    constexpr std::uint32_t maxBlock = 512;
    const char* const pluginId = "com.vantrel-engineering.orvane-transient";

    // Loads the binary or records a failure. ASSERT_NE needs a function returning void, so this
    // one uses EXPECT_NE and may return null; each test asserts on the pointer before using it.
    std::unique_ptr<ClapBinary> loadBuilt()
    {
        std::string error;
        auto binary = ClapBinary::load (clapBinaryUnderTest(), error);
        EXPECT_NE (binary, nullptr) << error;
        return binary;
    }

    // Drum-like hits: bursts of decaying noise, one every 110 ms, in both channels.
    juce::AudioBuffer<float> hits (int samples)
    {
        juce::AudioBuffer<float> audio (2, samples);
        // The fixed seed makes every call return the same signal for the same length, so separate
        // renders can be compared sample by sample.
        std::mt19937 random (3);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

        for (int i = 0; i < samples; ++i)
        {
            // 5280 samples are 110 ms at 48 kHz. The age climbs from 0 to just under 1 within each
            // hit, so the envelope falls from 0.8 to about 0.000005 before the next one starts.
            const auto age = (float) (i % 5280) / 5280.0f;
            const auto envelope = 0.8f * std::exp (-age * 12.0f);
            // Each channel draws its own noise value, so left and right differ and a swap or a mix
            // of the two would show in a comparison.
            for (int ch = 0; ch < 2; ++ch)
                audio.setSample (ch, i, envelope * noise (random));
        }

        return audio;
    }

    // Splits total samples into blocks of the given size; size 0 asks for random sizes from 1 to
    // maxBlock. The seed is fixed, so the same arguments give the same list.
    std::vector<std::uint32_t> blockSizes (std::uint32_t size, int total)
    {
        std::vector<std::uint32_t> sizes;
        std::mt19937 random (11);

        for (int done = 0; done < total;)
        {
            // The last block is cut to what is left, so the sizes add up to total exactly: 1000
            // samples in blocks of 512 become 512 and 488.
            const auto n = std::min<std::uint32_t> (size > 0 ? size : 1 + random() % maxBlock, (std::uint32_t) (total - done));
            sizes.push_back (n);
            done += (int) n;
        }

        return sizes;
    }

    // The CLAP plug-in's output for the input, in blocks of the given sizes; events for the first
    // block only. keyPort: 0 none, 1 a key port with no buffers, 2 the given key.
    juce::AudioBuffer<float> renderClap (ClapInstance& plugin, const juce::AudioBuffer<float>& input,
                                         const std::vector<std::uint32_t>& sizes, const claphost::EventList& firstEvents,
                                         int keyPort = 0, const juce::AudioBuffer<float>* key = nullptr)
    {
        // The whole output is gathered here while one block at a time passes through the scratch
        // buffers. The sizes may not add up to more than the input's length, and input and key
        // need two channels each.
        juce::AudioBuffer<float> output (2, input.getNumSamples()), in (2, (int) maxBlock), out (2, (int) maxBlock),
            keyBlock (2, (int) maxBlock);
        claphost::EventList none;
        int at = 0;

        for (size_t b = 0; b < sizes.size(); ++b)
        {
            const auto n = (int) sizes[b];
            for (int ch = 0; ch < 2; ++ch)
            {
                in.copyFrom (ch, 0, input, ch, at, n);
                if (key != nullptr)
                    keyBlock.copyFrom (ch, 0, *key, ch, at, n);
            }

            // The outer vector is one entry per port, the inner one a pointer per channel. With
            // keyPort 1 the second port exists but has an empty channel list; with keyPort 2 it
            // points at keyBlock, which is filled only if a key was given.
            std::vector<std::vector<float*>> ins { { in.getWritePointer (0), in.getWritePointer (1) } };
            if (keyPort == 1)
                ins.push_back ({});
            else if (keyPort == 2)
                ins.push_back ({ keyBlock.getWritePointer (0), keyBlock.getWritePointer (1) });

            const std::vector<std::vector<float*>> outs { { out.getWritePointer (0), out.getWritePointer (1) } };
            // Event times count from the start of the block they are sent with, so firstEvents
            // must have times inside the first block.
            plugin.process (ins, outs, (std::uint32_t) n, b == 0 ? firstEvents : none);

            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, at, out, ch, 0, n);
            at += n;
        }

        return output;
    }

    // Renders the same input through the VST3 with the same list of sizes, so both plug-ins see
    // their block boundaries at the same samples. Parameters are set by the caller beforehand.
    juce::AudioBuffer<float> renderVst3 (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                         const std::vector<std::uint32_t>& sizes)
    {
        juce::AudioBuffer<float> output (2, input.getNumSamples());
        juce::MidiBuffer midi;
        int at = 0;

        for (const auto size : sizes)
        {
            const auto n = (int) size;
            // The buffer is made to the block's exact length because processBlock takes the number
            // of samples from it. It has a channel for each input of the plug-in, the key's
            // included.
            juce::AudioBuffer<float> block (plugin.getTotalNumInputChannels(), n);
            // A new AudioBuffer's samples are not initialised. Clearing them leaves the channels
            // after the first two silent, so the key bus carries no leftover memory into the
            // render.
            block.clear();
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, input, ch, at, n);
            plugin.processBlock (block, midi);
            // JUCE processes in place, so the output is read from the first two channels of the
            // block that held the input.
            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, at, block, ch, 0, n);
            at += n;
        }

        return output;
    }

    // Finds a VST3 parameter by its full name, up to 100 characters, and returns null if there is
    // none.
    juce::AudioProcessorParameter* named (juce::AudioProcessor& p, const juce::String& name)
    {
        for (auto* param : p.getParameters())
            if (param->getName (100) == name)
                return param;

        return nullptr;
    }

    // The pointer returned points into the vector given, so it may not be kept longer than that
    // vector. Calls with a temporary list copy the id out within the same expression.
    const clap::ParamInfo* namedInfo (const std::vector<clap::ParamInfo>& params, const char* name)
    {
        for (const auto& p : params)
            if (std::strcmp (p.name, name) == 0)
                return &p;

        return nullptr;
    }

    // Returns the first sample at which either channel differs, or -1 if none does. The bytes are
    // compared, so 0.0 and -0.0 count as different and two NaNs with the same bits as equal. Both
    // buffers need two channels, and b at least as many samples as a.
    int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                if (std::memcmp (a.getReadPointer (ch) + i, b.getReadPointer (ch) + i, sizeof (float)) != 0)
                    return i;

        return -1;
    }
} // namespace

TEST (OurClap, DescribesItselfWithItsPortsAndTheVst3sParameters)
{
    auto binary = loadBuilt();
    ASSERT_NE (binary, nullptr);
    const auto descriptors = binary->getDescriptors();
    ASSERT_EQ (descriptors.size(), 1u);
    const auto& d = *descriptors[0];
    EXPECT_STREQ (d.id, pluginId);
    EXPECT_STREQ (d.name, "Orvane Transient Shaper");
    EXPECT_STREQ (d.vendor, "Vantrel Engineering");
    EXPECT_STREQ (d.url, "https://www.vantrel-engineering.com");
    EXPECT_STREQ (d.versionText, PLOOM_VERSION);
    std::vector<std::string> features;
    // The feature list has no count; a null pointer ends it.
    for (auto* f = d.features; *f != nullptr; ++f)
        features.emplace_back (*f);
    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "transient-shaper", "mono", "stereo" }));

    ClapInstance plugin (*binary, pluginId);
    ASSERT_TRUE (plugin.isValid());

    const auto ins = plugin.audioPorts (true), outs = plugin.audioPorts (false);
    ASSERT_EQ (ins.size(), 2u);
    ASSERT_EQ (outs.size(), 1u);
    EXPECT_EQ (ins[0].flags & clap::audioPortIsMain, clap::audioPortIsMain);
    EXPECT_EQ (ins[1].flags & clap::audioPortIsMain, 0u) << "the key is not a main port";
    EXPECT_STREQ (ins[1].name, "Key");
    EXPECT_EQ (outs[0].channelCount, 2u);

    juce::String error;
    auto vst3 = pluginhost::loadBuiltBundle (pluginhost::Format::vst3, rate, (int) maxBlock, error);
    ASSERT_NE (vst3, nullptr) << error;

    const auto params = plugin.params();
    // Equal counts, together with each VST3 parameter being found by name below, leave no room for
    // an extra CLAP parameter as long as the names are distinct.
    ASSERT_EQ (params.size(), (size_t) vst3->getParameters().size());

    for (auto* v : vst3->getParameters())
    {
        const auto name = v->getName (100);
        SCOPED_TRACE (name);
        const auto* c = namedInfo (params, name.toRawUTF8());
        ASSERT_NE (c, nullptr);

        // The VST3 parameter's ID is the same number.
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (v))
            EXPECT_EQ (hosted->getParameterID(), juce::String (c->id));

        EXPECT_EQ ((c->flags & clap::paramIsAutomatable) != 0, v->isAutomatable());
        // The VST3 side is decided by pointer identity, so the bypass flag has to be on the one
        // parameter JUCE reports as the bypass and on no other.
        EXPECT_EQ ((c->flags & clap::paramIsBypass) != 0, v == vst3->getBypassParameter());
        EXPECT_EQ ((c->flags & clap::paramIsStepped) != 0, v->isDiscrete() || v->isBoolean());

        // Texts both ways through the parameter's own functions: the VST3's text at a few
        // points, read by the CLAP plug-in and written back, is the same text.
        for (const auto normalised : { 0.0f, 0.25f, 0.5f, 1.0f })
        {
            const auto text = v->getText (normalised, 100);
            double plain = 0.0;
            const auto* table = plugin.extension<clap::PluginParams> (clap::paramsExtensionId);
            ASSERT_TRUE (table->textToValue (plugin.get(), c->id, text.toRawUTF8(), &plain)) << text;
            EXPECT_TRUE (plain >= c->minValue && plain <= c->maxValue);
            // The texts are compared and not the numbers, because a text may be rounded: the value
            // read from it need not be the exact value it was made from, but has to print the
            // same.
            EXPECT_EQ (plugin.valueToText (c->id, plain), text.toStdString());
        }

        // Nothing has been sent to this instance yet, so each parameter still has to report the
        // default it declares.
        double value = 0.0;
        ASSERT_TRUE (plugin.paramValue (c->id, value));
        EXPECT_EQ (value, c->defaultValue);
    }
}

// The golden renders' drum loop (tests/fixtures/render), as it goes in.
static juce::AudioBuffer<float> goldenLoop (double& loopRate)
{
    // The reader takes over the released stream, and the true has the stream deleted if it cannot
    // be opened as a WAV.
    const juce::File file (PLOOM_FIXTURES_DIR "/render/loop-44k-stereo.wav");
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    // An unreadable file gives an empty buffer and leaves loopRate alone; the caller's check on
    // the length turns that into a failure.
    if (reader == nullptr)
        return {};

    loopRate = reader->sampleRate;
    juce::AudioBuffer<float> loop (2, (int) reader->lengthInSamples);
    reader->read (&loop, 0, loop.getNumSamples(), 0, true, true);
    return loop;
}

TEST (OurClap, SoundsAsTheVst3BitForBitAtEveryBlockSize)
{
    auto binary = loadBuilt();
    ASSERT_NE (binary, nullptr);
    double loopRate = 0.0;
    const auto input = goldenLoop (loopRate);
    // Hides the file's 48 kHz constant inside this test, so both plug-ins run at the loop's own
    // rate.
    const auto rate = loopRate; // 44.1 kHz
    ASSERT_GT (input.getNumSamples(), 44100) << "the golden loop is missing";

    for (const std::uint32_t size : { 1u, 16u, 512u, 0u }) // 0: random sizes
    {
        SCOPED_TRACE (size);
        const auto sizes = blockSizes (size, input.getNumSamples());

        // A new instance of each plug-in for every block size, so no filter or envelope state is
        // carried from one render to the next.
        ClapInstance plugin (*binary, pluginId);
        ASSERT_TRUE (plugin.activate (rate, 1, maxBlock));
        ASSERT_TRUE (plugin.startProcessing());
        const auto params = plugin.params();
        claphost::EventList settings;
        // Both settings go in at sample 0 of the first block, to match the VST3, whose parameters
        // are set before its first block.
        settings.addParamValue (0, namedInfo (params, "Attack")->id, 50.0);
        settings.addParamValue (0, namedInfo (params, "Sustain")->id, -30.0);
        const auto clapOut = renderClap (plugin, input, sizes, settings);

        juce::String error;
        auto vst3 = pluginhost::loadBuiltBundle (pluginhost::Format::vst3, rate, (int) maxBlock, error);
        ASSERT_NE (vst3, nullptr) << error;
        vst3->prepareToPlay (rate, (int) maxBlock);
        // The VST3 takes normalised values where the CLAP events carry plain ones. Over a range of
        // -100 to 100, Attack 50 is (50 + 100) / 200 = 0.75 and Sustain -30 is (-30 + 100) / 200 =
        // 0.35.
        named (*vst3, "Attack")->setValueNotifyingHost (0.75f);
        named (*vst3, "Sustain")->setValueNotifyingHost (0.35f);
        const auto vst3Out = renderVst3 (*vst3, input, sizes);

        EXPECT_EQ (firstDifference (clapOut, vst3Out), -1);
        vst3->releaseResources();
        // Two silent outputs would also be identical, so the level shows that the comparison above
        // had sound to compare.
        EXPECT_GT (clapOut.getRMSLevel (0, 0, input.getNumSamples()), 0.01f) << "silent";
    }
}

TEST (OurClap, ParameterEventInsideABlockLandsOnItsSample)
{
    auto binary = loadBuilt();
    ASSERT_NE (binary, nullptr);
    const auto input = hits (4096);

    // Output -12 dB at sample 300 of a 512-sample block, against the same change made between
    // blocks of 300 and 212.
    const auto render = [&] (bool inside)
    {
        ClapInstance plugin (*binary, pluginId);
        // EXPECT and not ASSERT, since the lambda returns a buffer and ASSERT can only leave a
        // function returning void.
        EXPECT_TRUE (plugin.activate (rate, 1, maxBlock));
        EXPECT_TRUE (plugin.startProcessing());
        const auto output = namedInfo (plugin.params(), "Output")->id;
        claphost::EventList change;

        if (inside)
        {
            change.addParamValue (300, output, -12.0);
            return renderClap (plugin, input, blockSizes (512, input.getNumSamples()), change);
        }

        // The sizes are 300 and 212, then seven blocks of 512: 4096 samples in all. After sample
        // 512 the boundaries are the same as in the other render, so the split at 300 is the one
        // difference.
        std::vector<std::uint32_t> sizes { 300, 212 };
        for (const auto s : blockSizes (512, input.getNumSamples() - 512))
            sizes.push_back (s);

        // The change at the start of the second block.
        juce::AudioBuffer<float> first (2, 300), rest (2, input.getNumSamples() - 300);
        // The input is cut at 300 because renderClap sends events with the first block of a call
        // only. A second call, starting at the cut, can bring the change in there.
        for (int ch = 0; ch < 2; ++ch)
        {
            first.copyFrom (ch, 0, input, ch, 0, 300);
            rest.copyFrom (ch, 0, input, ch, 300, rest.getNumSamples());
        }
        claphost::EventList none;
        change.addParamValue (0, output, -12.0);
        // Both calls use the same plug-in instance without stopping it, so its state runs on
        // across the cut as in one continuous render.
        const auto a = renderClap (plugin, first, { 300 }, none);
        std::vector<std::uint32_t> restSizes (sizes.begin() + 1, sizes.end());
        // These sizes are the list without its leading 300, and add up to the 3796 samples in
        // rest. The event's time 0 is sample 300 of the whole signal.
        const auto b = renderClap (plugin, rest, restSizes, change);
        juce::AudioBuffer<float> whole (2, input.getNumSamples());
        for (int ch = 0; ch < 2; ++ch)
        {
            whole.copyFrom (ch, 0, a, ch, 0, 300);
            whole.copyFrom (ch, 300, b, ch, 0, b.getNumSamples());
        }
        return whole;
    };

    const auto inside = render (true), between = render (false);
    // An event applied at the start of its block, or late, would make the two renders part near
    // sample 300; being identical puts the change on the exact sample.
    EXPECT_EQ (firstDifference (inside, between), -1);
}

TEST (OurClap, LatencyFollowsLookaheadThroughARestart)
{
    auto binary = loadBuilt();
    ASSERT_NE (binary, nullptr);
    ClapInstance plugin (*binary, pluginId);
    ASSERT_TRUE (plugin.activate (rate, 1, maxBlock));
    ASSERT_TRUE (plugin.startProcessing());
    const auto before = plugin.latency();

    claphost::EventList lookahead;
    lookahead.addParamValue (0, namedInfo (plugin.params(), "Lookahead")->id, 5.0);
    // The event reaches the plug-in with the first of these blocks; the output is of no interest
    // here.
    renderClap (plugin, hits (4096), blockSizes (512, 4096), lookahead);
    // The request need not have arrived when the render returns, so the test waits for it, at most
    // 50 times 20 ms, which is one second.
    for (int i = 0; i < 50 && plugin.requests.restart == 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_GT (plugin.requests.restart, 0) << "a new latency asks the host for a restart";

    // The order is CLAP's: processing stops before the plug-in is deactivated. Its latency may
    // change only while it is not active, so the new value is read after activating again.
    plugin.stopProcessing();
    plugin.deactivate();
    ASSERT_TRUE (plugin.activate (rate, 1, maxBlock));
    // 0.005 s * 48000 = 240 samples, added to whatever the plug-in reported before the change.
    EXPECT_EQ (plugin.latency(), before + 240) << "5 ms at 48 kHz more";
}

TEST (OurClap, StateRoundTripsThroughStreamsInPieces)
{
    auto binary = loadBuilt();
    ASSERT_NE (binary, nullptr);
    ClapInstance plugin (*binary, pluginId);
    const auto params = plugin.params();
    claphost::EventList settings;
    settings.addParamValue (0, namedInfo (params, "Attack")->id, 42.0);
    settings.addParamValue (0, namedInfo (params, "Stereo")->id, 2.0);
    // The instance was never activated, so the values go in through flush, which needs no audio
    // processing.
    plugin.flush (settings);

    std::vector<std::uint8_t> state;
    ASSERT_TRUE (plugin.saveState (state, 5));

    // A second instance that has not seen the events, so the values read from it have to come out
    // of the saved state. The pieces differ in size between writing and reading, 5 and 3.
    ClapInstance restored (*binary, pluginId);
    ASSERT_TRUE (restored.loadState (state, 3));
    double attack = 0.0, stereo = 0.0;
    // Up to one second of waiting, ended as soon as Attack reads 42. Stereo is read once after
    // that, on the understanding that the restore is then complete.
    for (int i = 0; i < 50 && attack != 42.0; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (20)); // a restore may finish on the message thread
        restored.paramValue (namedInfo (params, "Attack")->id, attack);
    }
    restored.paramValue (namedInfo (params, "Stereo")->id, stereo);
    EXPECT_EQ (attack, 42.0);
    EXPECT_EQ (stereo, 2.0);

    EXPECT_FALSE (restored.loadState ({}, 3)) << "an empty state is refused";
}

TEST (OurClap, KeyPortAbsentOrUnconnectedIsNoKeyInput)
{
    auto binary = loadBuilt();
    ASSERT_NE (binary, nullptr);
    const auto input = hits (16384);
    juce::AudioBuffer<float> silentKey (2, input.getNumSamples());
    silentKey.clear();

    // Key External: without a key the detector hears the track, as with Key Internal; a
    // connected silent key finds no hits, so the sound differs.
    const auto render = [&] (bool external, int keyPort)
    {
        ClapInstance plugin (*binary, pluginId);
        EXPECT_TRUE (plugin.activate (rate, 1, maxBlock));
        EXPECT_TRUE (plugin.startProcessing());
        const auto params = plugin.params();
        claphost::EventList settings;
        // Attack is turned up so that what the detector hears affects the sound; the choice of key
        // can then be told from the output.
        settings.addParamValue (0, namedInfo (params, "Attack")->id, 80.0);
        settings.addParamValue (0, namedInfo (params, "Key")->id, external ? 1.0 : 0.0);
        // The silent key is always passed along, but renderClap connects it to the plug-in only
        // for keyPort 2.
        return renderClap (plugin, input, blockSizes (512, input.getNumSamples()), settings, keyPort, &silentKey);
    };

    // The reference has the silent key connected and Key set to Internal, so the detector follows
    // the track whatever is on the port.
    const auto internal = render (false, 2);
    EXPECT_EQ (firstDifference (render (true, 0), internal), -1) << "key port left out";
    EXPECT_EQ (firstDifference (render (true, 1), internal), -1) << "key port without buffers";
    // Shows that the key port does have an effect when connected. Without this, the two equal
    // results above would also pass for a plug-in that ignored the Key setting.
    EXPECT_NE (firstDifference (render (true, 2), internal), -1) << "a silent key connected";
}

TEST (OurClap, AudioThreadSeesNoHeapAllocationAfterWarmUp)
{
    auto binary = loadBuilt();
    ASSERT_NE (binary, nullptr);
    ClapInstance plugin (*binary, pluginId);
    ASSERT_TRUE (plugin.activate (rate, 1, 256));
    ASSERT_TRUE (plugin.startProcessing());
    const auto params = plugin.params();
    const auto attack = namedInfo (params, "Attack")->id, output = namedInfo (params, "Output")->id;

    // Buffers, port lists and the test signal are made before the loop, so the memory they take is
    // not counted.
    juce::AudioBuffer<float> in (2, 256), key (2, 256), out (2, 256);
    const std::vector<std::vector<float*>> ins { { in.getWritePointer (0), in.getWritePointer (1) },
                                                 { key.getWritePointer (0), key.getWritePointer (1) } };
    const std::vector<std::vector<float*>> outs { { out.getWritePointer (0), out.getWritePointer (1) } };
    const auto audio = hits (256 * 72);
    claphost::EventList events;

    std::size_t allocations = 0;

    // What runs on the audio thread is counted, the host's side of the call included; from the
    // ninth block, parameter events in every block, split where they fall.
    for (int b = 0; b < 72; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            in.copyFrom (ch, 0, audio, ch, b * 256, 256);
            // The key gets the track's channels swapped, so the key port carries real hits that
            // differ from the main input.
            key.copyFrom (ch, 0, audio, 1 - ch, b * 256, 256);
        }

        events.clear();
        // Attack steps through 0 to 95 and Output through -3 to 3, both changing from one block to
        // the next. The events are added in order of time, as CLAP requires, and samples 17 and
        // 200 cut the 256 into stretches of 17, 183 and 56.
        events.addParamValue (17, attack, (double) (b % 20) * 5.0);
        events.addParamValue (200, output, (double) (b % 7) - 3.0);

        // Made right before the call and limited to this thread, so neither the copying above nor
        // work on other threads is counted.
        kelvo::test::ScopedAllocationCount count (kelvo::test::ScopedAllocationCount::Threads::thisOne);
        plugin.process (ins, outs, 256, events);

        // The first 8 of the 72 blocks are the warm-up and may allocate; the remaining 64 are
        // added up. Parameter events are sent during the warm-up too.
        if (b >= 8)
            allocations += count.allocations();
    }

    EXPECT_EQ (allocations, 0u) << "heap allocations in 64 blocks";

    // The count sees inside the plug-in's binary: saving a state there allocates.
    std::vector<std::uint8_t> state;
    // Room for 1 MiB up front, so a state below that size does not make this vector grow and the
    // allocations counted are not its own.
    state.reserve (1 << 20);
    kelvo::test::ScopedAllocationCount count (kelvo::test::ScopedAllocationCount::Threads::thisOne);
    ASSERT_TRUE (plugin.saveState (state));
    // A counter that could not see into the loaded binary would report zero for the blocks as
    // well; a count above zero here gives the result above its meaning.
    EXPECT_GT (count.allocations(), 0u);
}

TEST (OurClap, FactoryPresetsReachAHostsBrowserAndLoadAsInTheEditor)
{
    auto binary = loadBuilt();
    ASSERT_NE (binary, nullptr);

    const auto* discovery = static_cast<const clap::PresetDiscoveryFactory*> (binary->getFactory (clap::presetDiscoveryFactoryId));
    ASSERT_NE (discovery, nullptr);
    // Both IDs have to lead to the same factory object, so the checks that follow hold for either
    // one.
    EXPECT_EQ (binary->getFactory (clap::presetDiscoveryFactoryDraftId), discovery) << "hosts that know the draft";
    ASSERT_EQ (discovery->count (discovery), 1u);
    const auto* providerDescriptor = discovery->getDescriptor (discovery, 0);
    ASSERT_NE (providerDescriptor, nullptr);

    // The host's indexer, as a browser crawls: the locations the provider declares, then the
    // presets it lists there.
    struct Index
    {
        std::vector<clap::PresetLocation> locations;
        std::vector<std::string> names, pluginIds;
        std::vector<std::uint32_t> flags;
    } index;

    clap::PresetIndexer indexer {};
    indexer.version = clap::abiVersion;
    indexer.name = "test indexer";
    // The callbacks are lambdas without captures, as plain C function pointers require, so they
    // find the index through this pointer. It must stay valid for as long as the provider may call
    // them.
    indexer.indexerData = &index;
    indexer.declareFiletype = [] (const clap::PresetIndexer*, const clap::PresetFiletype*) { return true; };
    indexer.declareLocation = [] (const clap::PresetIndexer* i, const clap::PresetLocation* l)
    {
        // Copies the struct but not the strings it points to; the test reads the kind and flags
        // from it afterwards, which are plain numbers.
        static_cast<Index*> (i->indexerData)->locations.push_back (*l);
        return true;
    };
    indexer.declareSoundpack = [] (const clap::PresetIndexer*, const clap::PresetSoundpack*) { return true; };
    indexer.getExtension = [] (const clap::PresetIndexer*, const char*) -> const void* { return nullptr; };

    const auto* provider = discovery->create (discovery, &indexer, providerDescriptor->id);
    ASSERT_NE (provider, nullptr);
    // The provider declares its locations through the indexer during init, so the list is checked
    // after this call.
    ASSERT_TRUE (provider->init (provider));
    ASSERT_EQ (index.locations.size(), 1u);
    EXPECT_EQ (index.locations[0].kind, (std::uint32_t) clap::presetLocationPlugin);
    EXPECT_EQ (index.locations[0].flags & clap::presetIsFactoryContent, (std::uint32_t) clap::presetIsFactoryContent);

    clap::PresetMetadataReceiver receiver {};
    receiver.receiverData = &index;
    receiver.onError = [] (const clap::PresetMetadataReceiver*, std::int32_t, const char*) {};
    receiver.beginPreset = [] (const clap::PresetMetadataReceiver* r, const char* name, const char*)
    {
        static_cast<Index*> (r->receiverData)->names.emplace_back (name);
        // Returning true tells the provider to go on with this preset and those after it.
        return true;
    };
    receiver.addPluginId = [] (const clap::PresetMetadataReceiver* r, const clap::UniversalPluginId* id)
    { static_cast<Index*> (r->receiverData)->pluginIds.emplace_back (std::string (id->abi) + ":" + id->id); };
    receiver.setSoundpackId = [] (const clap::PresetMetadataReceiver*, const char*) {};
    receiver.setFlags = [] (const clap::PresetMetadataReceiver* r, std::uint32_t f) { static_cast<Index*> (r->receiverData)->flags.push_back (f); };
    receiver.addCreator = [] (const clap::PresetMetadataReceiver*, const char*) {};
    receiver.setDescription = [] (const clap::PresetMetadataReceiver*, const char*) {};
    receiver.setTimestamps = [] (const clap::PresetMetadataReceiver*, clap::Timestamp, clap::Timestamp) {};
    receiver.addFeature = [] (const clap::PresetMetadataReceiver*, const char*) {};
    receiver.addExtraInfo = [] (const clap::PresetMetadataReceiver*, const char*, const char*) {};

    // The presets live inside the plug-in and not in a file, so the location is null. The provider
    // calls the receiver for each preset before this returns.
    ASSERT_TRUE (provider->getMetadata (provider, clap::presetLocationPlugin, nullptr, &receiver));
    // The names and IDs were copied into strings, so they can still be checked once the provider
    // is gone.
    provider->destroy (provider);

    EXPECT_EQ (index.names.size(), 16u);
    EXPECT_NE (std::find (index.names.begin(), index.names.end(), "Snare Crack"), index.names.end());
    EXPECT_NE (std::find (index.names.begin(), index.names.end(), "Hi-Hat Focus"), index.names.end());
    // One entry per preset, each with this plug-in's ID: a preset without an ID, with two, or with
    // another plug-in's makes the lists differ.
    EXPECT_EQ (index.pluginIds, std::vector<std::string> (index.names.size(), std::string ("clap:") + pluginId));

    // The host loads one through the plug-in, with the name as the key it was given.
    ClapInstance plugin (*binary, pluginId);
    const auto* load = plugin.extension<clap::PluginPresetLoad> (clap::presetLoadExtensionId);
    ASSERT_NE (load, nullptr);
    // The preset is loaded into an instance that was never activated; a host may do this before
    // any audio runs.
    ASSERT_TRUE (load->fromLocation (plugin.get(), clap::presetLocationPlugin, nullptr, "Snare Crack"));
    EXPECT_EQ (plugin.requests.presetsLoaded, 1);

    const auto params = plugin.params();
    const std::pair<const char*, double> expected[] = { { "Attack", 60.0 }, { "Sustain", 0.0 }, { "Speed", 6.0 },
                                                        { "Soft Clip", 1.0 }, { "Output", -2.5 }, { "Length", 250.0 } };
    for (const auto& [name, value] : expected)
    {
        double v = 0.0;
        ASSERT_TRUE (plugin.paramValue (namedInfo (params, name)->id, v));
        EXPECT_NEAR (v, value, 1.0e-4) << name;
    }

    EXPECT_FALSE (load->fromLocation (plugin.get(), clap::presetLocationPlugin, nullptr, "No Such Preset"));
    // An unknown name has to fail twice over: false from the call and one error reported to the
    // host. A count of 1 also shows that the successful load before it reported none.
    EXPECT_EQ (plugin.requests.presetErrors, 1);
}

TEST (OurClap, StateCrossesBetweenVst3AndClapBothWays)
{
    auto binary = loadBuilt();
    ASSERT_NE (binary, nullptr);
    juce::String error;
    auto vst3 = pluginhost::loadBuiltBundle (pluginhost::Format::vst3, rate, (int) maxBlock, error);
    ASSERT_NE (vst3, nullptr) << error;
    vst3->prepareToPlay (rate, (int) maxBlock);
    juce::AudioBuffer<float> block (vst3->getTotalNumInputChannels(), (int) maxBlock);
    juce::MidiBuffer midi;
    // Processes one silent block and then runs the message loop for 50 ms. The block carries
    // parameter changes to the VST3's processor, and the loop gives work on the message thread
    // time to finish.
    const auto play = [&]
    {
        block.clear();
        vst3->processBlock (block, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    };

    // A project saved with the VST3 (its component's state, as JUCE's VST3 hosting keeps it)
    // opens in CLAP with the same settings.
    named (*vst3, "Attack")->setValueNotifyingHost (0.6f);  // 20 %
    // The top of the normalised range is the last choice, which the CLAP side reads as the plain
    // value 2. For Attack above, 0.6 * 200 - 100 = 20.
    named (*vst3, "Stereo")->setValueNotifyingHost (1.0f);  // Mid/Side
    play();
    juce::MemoryBlock vst3State;
    vst3->getStateInformation (vst3State);
    // JUCE's VST3 hosting wraps the state in XML, with the component's part as base64 text under
    // IComponent. Unwrapping it gives the bytes the plug-in itself wrote, which are what CLAP's
    // state stream has to accept.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (vst3State.getData(), (int) vst3State.getSize());
    ASSERT_NE (xml, nullptr);
    juce::MemoryBlock component;
    ASSERT_TRUE (component.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {})));

    ClapInstance clapPlugin (*binary, pluginId);
    const auto params = clapPlugin.params();
    ASSERT_TRUE (clapPlugin.loadState (std::vector<std::uint8_t> (static_cast<const std::uint8_t*> (component.getData()),
                                                                  static_cast<const std::uint8_t*> (component.getData()) + component.getSize()),
                                       7));
    double attack = 0.0, stereo = 0.0;
    // Ends early only on exactly 20. A value that is merely very close uses up the full second and
    // is then judged by the tolerance below.
    for (int i = 0; i < 50 && attack != 20.0; ++i)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        clapPlugin.paramValue (namedInfo (params, "Attack")->id, attack);
    }
    clapPlugin.paramValue (namedInfo (params, "Stereo")->id, stereo);
    EXPECT_NEAR (attack, 20.0, 1.0e-4);
    EXPECT_EQ (stereo, 2.0);

    // And the other way: a CLAP state given to the VST3 as its component's state.
    claphost::EventList settings;
    // Stereo is not set again, so the state saved here still carries the Mid/Side taken over from
    // the VST3 in the first half.
    settings.addParamValue (0, namedInfo (params, "Attack")->id, 42.0);
    settings.addParamValue (0, namedInfo (params, "Key")->id, 1.0);
    clapPlugin.flush (settings);
    std::vector<std::uint8_t> clapState;
    ASSERT_TRUE (clapPlugin.saveState (clapState));

    juce::XmlElement wrapped ("VST3PluginState");
    // The reverse of the unwrapping above: the CLAP state becomes base64 text in an IComponent
    // element, the form from which JUCE's hosting hands it to the VST3's component.
    wrapped.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (clapState.data(), clapState.size()).toBase64Encoding());
    juce::MemoryBlock forVst3;
    juce::AudioProcessor::copyXmlToBinary (wrapped, forVst3);
    vst3->setStateInformation (forVst3.getData(), (int) forVst3.getSize());
    // Gives the restored values time to reach the parameters before their texts are read.
    play();
    EXPECT_EQ (named (*vst3, "Attack")->getCurrentValueAsText(), "42%");
    EXPECT_EQ (named (*vst3, "Key")->getCurrentValueAsText(), "External");
    EXPECT_EQ (named (*vst3, "Stereo")->getCurrentValueAsText(), "Mid/Side");
    vst3->releaseResources();
}

TEST (OurClap, MonoConfigurationSoundsAsTheMonoVst3)
{
    auto binary = loadBuilt();
    ASSERT_NE (binary, nullptr);
    ClapInstance plugin (*binary, pluginId);
    const auto* configs = plugin.extension<clap::PluginAudioPortsConfig> (clap::audioPortsConfigExtensionId);
    ASSERT_NE (configs, nullptr);
    ASSERT_EQ (configs->count (plugin.get()), 2u);

    clap::AudioPortsConfig mono {};
    ASSERT_TRUE (configs->get (plugin.get(), 1, &mono));
    EXPECT_STREQ (mono.name, "Mono");
    EXPECT_EQ (mono.mainInputChannelCount, 1u);
    // Selected by the configuration's id and not by its index 1, and before activation, since the
    // ports may not change while the plug-in is active.
    ASSERT_TRUE (configs->select (plugin.get(), mono.id));
    EXPECT_EQ (plugin.audioPorts (true)[0].channelCount, 1u);
    EXPECT_EQ (plugin.audioPorts (true)[1].channelCount, 1u) << "the key as well";
    EXPECT_EQ (plugin.audioPorts (false)[0].channelCount, 1u);

    ASSERT_TRUE (plugin.activate (rate, 1, maxBlock));
    EXPECT_FALSE (configs->select (plugin.get(), 0)) << "not while active";
    ASSERT_TRUE (plugin.startProcessing());

    const auto input = hits (24000);
    const auto params = plugin.params();
    claphost::EventList settings, none;
    settings.addParamValue (0, namedInfo (params, "Attack")->id, 50.0);
    juce::AudioBuffer<float> clapOut (1, input.getNumSamples()), in (1, (int) maxBlock), out (1, (int) maxBlock);

    // Written out here because renderClap works on two channels. 24000 samples make 46 blocks of
    // 512 and a last one of 448.
    for (int at = 0; at < input.getNumSamples(); at += (int) maxBlock)
    {
        const auto n = std::min ((int) maxBlock, input.getNumSamples() - at);
        in.copyFrom (0, 0, input, 0, at, n);
        // One port with one channel each way. The key port is left out, and the setting goes with
        // the first block only.
        plugin.process ({ { in.getWritePointer (0) } }, { { out.getWritePointer (0) } }, (std::uint32_t) n, at == 0 ? settings : none);
        clapOut.copyFrom (0, at, out, 0, 0, n);
    }

    juce::String error;
    auto vst3 = pluginhost::loadBuiltBundle (pluginhost::Format::vst3, rate, (int) maxBlock, error);
    ASSERT_NE (vst3, nullptr) << error;
    auto layout = vst3->getBusesLayout();
    // Makes the main input and output mono and leaves the other buses as they were. The layout has
    // to be set before prepareToPlay.
    layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (vst3->setBusesLayout (layout));
    vst3->prepareToPlay (rate, (int) maxBlock);
    named (*vst3, "Attack")->setValueNotifyingHost (0.75f);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> vst3Out (1, input.getNumSamples());

    for (int at = 0; at < input.getNumSamples(); at += (int) maxBlock)
    {
        const auto n = std::min ((int) maxBlock, input.getNumSamples() - at);
        // The buffer covers the plug-in's inputs, the key's channels included; these stay cleared,
        // since only channel 0 is filled with the track.
        juce::AudioBuffer<float> block (std::max (1, vst3->getTotalNumInputChannels()), n);
        block.clear();
        block.copyFrom (0, 0, input, 0, at, n);
        vst3->processBlock (block, midi);
        vst3Out.copyFrom (0, at, block, 0, 0, n);
    }

    // Stops at the first sample that differs and names it. Unlike firstDifference this compares
    // values, so 0.0 and -0.0 pass as equal.
    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_EQ (clapOut.getSample (0, i), vst3Out.getSample (0, i)) << "sample " << i;

    vst3->releaseResources();
}

TEST (OurClap, PluginsOwnChangesReachTheHostAsGestureAndValueEvents)
{
    auto binary = loadBuilt();
    ASSERT_NE (binary, nullptr);
    ClapInstance plugin (*binary, pluginId);
    const auto params = plugin.params();
    const auto attack = namedInfo (params, "Attack")->id;
    const auto* load = plugin.extension<clap::PluginPresetLoad> (clap::presetLoadExtensionId);
    ASSERT_NE (load, nullptr);

    // What the plug-in changes itself (here a preset it loads; the editor's knobs the same way)
    // goes to the host as gesture-begin, value and gesture-end: while it is not processing,
    // through the flush it asks for.
    // Each value inside its gesture; the last one the preset's.
    const auto expectAttackSent = [&] (double value)
    {
        std::vector<std::uint16_t> kinds;
        // A start value outside Attack's range, so it cannot be mistaken for one the plug-in sent.
        double last = -1000.0;
        // Other parameters' events are skipped, so a preset that changes several at once still
        // leaves Attack's own sequence to check.
        for (const auto& e : plugin.outputEvents)
            if (e.paramId == attack)
            {
                kinds.push_back (e.type);
                if (e.type == clap::eventParamValue)
                    last = e.value;
            }

        ASSERT_FALSE (kinds.empty());
        // There may be several changes, but each has to be a complete group of three. Six events
        // pass as two gestures; four mean that one is cut short. The ASSERT leaves only the
        // lambda, and the test goes on.
        ASSERT_EQ (kinds.size() % 3, 0u);
        for (size_t i = 0; i < kinds.size(); i += 3)
            EXPECT_EQ (std::vector<std::uint16_t> (kinds.begin() + (long) i, kinds.begin() + (long) i + 3),
                       (std::vector<std::uint16_t> { clap::eventParamGestureBegin, clap::eventParamValue, clap::eventParamGestureEnd }));
        EXPECT_NEAR (last, value, 1.0e-4);
    };

    ASSERT_TRUE (load->fromLocation (plugin.get(), clap::presetLocationPlugin, nullptr, "Snare Crack"));
    EXPECT_GT (plugin.requests.paramsFlush, 0);
    // The test plays the host here, answering the request with a flush that brings no events of
    // its own and collects the plug-in's.
    plugin.flush ({});
    expectAttackSent (60.0);

    // While processing, from the next process call.
    ASSERT_TRUE (plugin.activate (rate, 1, maxBlock));
    ASSERT_TRUE (plugin.startProcessing());
    ASSERT_TRUE (load->fromLocation (plugin.get(), clap::presetLocationPlugin, nullptr, "Swell Pad"));
    // A single block of 256 samples with no events going in, so an Attack event coming out stems
    // from the preset loaded just before.
    renderClap (plugin, hits (256), { 256 }, {});
    expectAttackSent (-70.0);

    // The host's own values are not sent back.
    claphost::EventList change;
    change.addParamValue (10, attack, 25.0);
    renderClap (plugin, hits (256), { 256 }, change);
    // This needs outputEvents to hold the latest call's events alone, because the render before it
    // did send Attack. An echo here would have the host take its own change for one made in the
    // plug-in.
    for (const auto& e : plugin.outputEvents)
        EXPECT_NE (e.paramId, attack);
}
