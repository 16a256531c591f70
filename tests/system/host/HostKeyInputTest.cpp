// A DAW routes another track into the key input: through JUCE's VST3 hosting the key's hits
// shape the plug-in's own track; with the key input off, Key "External" falls back to the
// track itself. Through LV2 hosting, whose hosts may leave the key ports unconnected, that
// also counts as no key.

#include "support/TestAudio.h"
#include "system/host/HostedPlugin.h"

#include <cmath>

namespace
{
    using namespace hosttest;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    // Plays a steady 200 Hz tone on the main input and clicks every 250 ms on the key channels
    // (when the layout has them); returns the main output.
    juce::AudioBuffer<float> play (juce::AudioPluginInstance& plugin, int numSamples)
    {
        const auto mainChannels = plugin.getMainBusNumInputChannels();
        const auto channels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
        juce::AudioBuffer<float> out (mainChannels, numSamples), block (channels, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (2);

        for (int start = 0; start < numSamples; start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto n = start + i;
                const auto tone = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * n / rate);
                const auto t = (n - (int) (0.1 * rate)) % (int) (0.25 * rate);
                const auto click = n >= (int) (0.1 * rate) && t < (int) (0.03 * rate)
                                       ? 0.8f * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-(float) t / (0.01f * (float) rate))
                                       : 0.0f;

                for (int ch = 0; ch < channels; ++ch)
                    block.setSample (ch, i, ch < mainChannels ? tone : click);
            }

            plugin.processBlock (block, midi);

            for (int ch = 0; ch < mainChannels; ++ch)
                out.copyFrom (ch, start, block, ch, 0, juce::jmin (blockSize, numSamples - start));
        }

        return out;
    }

    // How much the clicks at 350 ms lift the tone, in dB (0 when nothing shapes it).
    double liftAtClick (juce::AudioPluginInstance& plugin)
    {
        plugin.prepareToPlay (rate, blockSize);
        const auto out = play (plugin, (int) (0.6 * rate));
        const auto latency = plugin.getLatencySamples();
        const auto span = (int) (0.01 * rate);
        const auto shaped = kelvo::test::rmsOf (out, (int) (0.35 * rate) + latency, span);
        const auto before = kelvo::test::rmsOf (out, (int) (0.3 * rate) + latency, span);
        plugin.releaseResources();
        return 20.0 * std::log10 (shaped / before);
    }

    void setUp (juce::AudioPluginInstance& plugin)
    {
        parameterNamed (plugin, "Attack")->setValueNotifyingHost (0.9f);
        parameterNamed (plugin, "Key")->setValueNotifyingHost (1.0f);
    }
} // namespace

TEST (HostKeyInput, DawRoutesAKickIntoTheVst3KeyInputAndItsHitsShapeTheTrack)
{
    auto plugin = load (Format::vst3);
    ASSERT_NE (plugin, nullptr);
    setUp (*plugin);

    ASSERT_GE (plugin->getBusCount (true), 2) << "a key input besides the main one";
    EXPECT_FALSE (plugin->getBus (true, 1)->isEnabledByDefault()) << "off until the user routes something to it";

    // The key input as DAWs offer it: mono or stereo.
    for (const auto& keySet : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        SCOPED_TRACE (keySet.getDescription());
        ASSERT_TRUE (plugin->setBusesLayout (kelvo::test::layoutFor (*plugin, juce::AudioChannelSet::stereo(), keySet)));
        EXPECT_GT (liftAtClick (*plugin), 3.0);
    }

    // The key input off: the detector hears the track, a steady tone with nothing to shape.
    ASSERT_TRUE (plugin->setBusesLayout (kelvo::test::layoutFor (*plugin, juce::AudioChannelSet::stereo())));
    EXPECT_NEAR (liftAtClick (*plugin), 0.0, 0.1);
}

TEST (HostKeyInput, DawLeavesTheLv2KeyPortsUnconnectedAndTheTrackIsItsOwnKey)
{
    auto plugin = load (Format::lv2);
    ASSERT_NE (plugin, nullptr);
    setUp (*plugin);

    EXPECT_NEAR (liftAtClick (*plugin), 0.0, 0.1);
}
