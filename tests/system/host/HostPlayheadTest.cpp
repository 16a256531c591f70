// Where a DAW starts playback decides how the plug-in's detector starts. From the start of the
// timeline (position 0 or earlier) nothing came before, so a one-shot there is shaped from its
// first sample like one after silence; anywhere else playback may start in the middle of a note,
// and the detector is primed from the first audio as before.

#include "support/TestAudio.h"
#include "system/host/HostedPlugin.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
    using namespace hosttest;
    using kelvo::test::rmsOf;

    const juce::File kits ("/usr/share/hydrogen/data/drumkits");

    // The host's transport: playing from `position`, moving on with every block.
    class Transport : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            info.setTimeInSamples (position);
            info.setTimeInSeconds ((double) position / rate);
            return info;
        }

        juce::int64 position = 0;
        double rate = 44100.0;
    };

    // Starts the transport at `position` (a new run: prepared afresh), plays `lead` samples of
    // silence and then the hit, and returns what the plug-in adds over the hit's first 10 ms.
    double boostFrom (juce::AudioPluginInstance& plugin, Transport& transport, juce::int64 position, int lead,
                      const juce::AudioBuffer<float>& hit, double rate)
    {
        constexpr int blockSize = 512;
        plugin.releaseResources();
        plugin.prepareToPlay (rate, blockSize);
        transport.position = position;
        transport.rate = rate;

        const auto latency = plugin.getLatencySamples();
        const auto total = lead + hit.getNumSamples() + latency + blockSize;
        juce::AudioBuffer<float> output (2, total), block (2, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start + blockSize <= total; start += blockSize)
        {
            block.clear();

            for (int i = 0; i < blockSize; ++i)
                if (const auto at = start + i - lead; at >= 0 && at < hit.getNumSamples())
                    for (int ch = 0; ch < 2; ++ch)
                        block.setSample (ch, i, hit.getSample (ch, at));

            plugin.processBlock (block, midi);
            transport.position += blockSize;

            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, start, block, ch, 0, blockSize);
        }

        const auto length = juce::roundToInt (0.01 * rate);
        return 20.0 * std::log10 (rmsOf (output, lead + latency, length) / rmsOf (hit, 0, length));
    }
} // namespace

TEST_P (LoadedPlugin, DawPlaybackFromTheTimelineStartShapesAOneShotFromItsFirstSample)
{
    ASSERT_TRUE (kits.isDirectory()) << "the recorded one-shots come with Debian's hydrogen-drumkits (scripts/setup.sh)";

    auto* attack = parameterNamed (*plugin, "Attack");
    ASSERT_NE (attack, nullptr);
    attack->setValueNotifyingHost (0.8f); // +60 %

    Transport transport;
    plugin->setPlayHead (&transport);

    for (const auto* name : { "The Black Pearl 1.0/PearlKick-Hardest.wav", "Gimme A Hand 1.0/BongoLo-Hardest.wav",
                              "Gimme A Hand 1.0/Fingersnap-Soft.wav" })
    {
        SCOPED_TRACE (name);
        double rate = 0.0;
        const auto hit = kelvo::test::readAudioFile (kits.getChildFile (name), &rate, 2);
        ASSERT_GT (hit.getNumSamples(), 4410);

        const auto afterSilence = boostFrom (*plugin, transport, 0, juce::roundToInt (0.1 * rate), hit, rate);
        const auto atStart = boostFrom (*plugin, transport, 0, 0, hit, rate);
        const auto midTimeline = boostFrom (*plugin, transport, juce::roundToInt (10.0 * rate), 0, hit, rate);

        EXPECT_GT (afterSilence, 3.0) << "Attack +60 % boosts the hit";
        EXPECT_NEAR (atStart, afterSilence, 0.1) << "playback from position 0 starts after silence";
        EXPECT_LT (midTimeline, afterSilence - 1.0) << "elsewhere the detector is primed, as before";
    }

    plugin->setPlayHead (nullptr);
    plugin->releaseResources();
}
