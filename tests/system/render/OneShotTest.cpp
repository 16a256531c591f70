// One-shots shaped from their first sample: nothing comes before a file's first sample, so the
// renderer starts every file from silence and a hit at sample 0 gets the same boost as the same
// hit after 100 ms of silence. Checked on recorded one-shots of Debian's hydrogen-drumkits.

#include "support/TestAudio.h"
#include "system/render/RenderFiles.h"

#include "AudioFiles.h"

#include <cmath>

namespace
{
    using namespace rendertest;
    using kelvo::test::rmsOf;

    const juce::File kits ("/usr/share/hydrogen/data/drumkits");

    // Hits that are loud from their very first sample, of several kits and formats.
    const char* const oneShots[] = {
        "The Black Pearl 1.0/PearlKick-Hardest.wav", "The Black Pearl 1.0/PearlSnare-Hard.wav",
        "Gimme A Hand 1.0/BongoLo-Hardest.wav",      "Gimme A Hand 1.0/Fingersnap-Soft.wav",
        "Audiophob/101450__menegass__tomh.wav",      "circAfrique v4/Djembe1 Bass.wav",
        "Millo_MultiLayered2/bd_01.flac",            "ColomboAcousticDrumkit/bassdrum-4mics-br-stereo-normal3.flac",
    };

    // The level a render adds over the first 10 ms of the hit, in dB.
    double boostDb (const juce::AudioBuffer<float>& rendered, int renderedStart, const juce::AudioBuffer<float>& hit, double rate)
    {
        const auto length = juce::roundToInt (0.01 * rate);
        return 20.0 * std::log10 (rmsOf (rendered, renderedStart, length) / rmsOf (hit, 0, length));
    }

    class OneShots : public ::testing::Test
    {
    protected:
        juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("oneshots", "", false);
        void SetUp() override { dir.createDirectory(); }
        void TearDown() override { dir.deleteRecursively(); }
    };
} // namespace

TEST_F (OneShots, AHitAtTheFirstSampleGetsTheBoostItGetsAfterSilence)
{
    ASSERT_TRUE (kits.isDirectory()) << "the recorded one-shots come with Debian's hydrogen-drumkits (scripts/setup.sh)";

    for (const auto* name : oneShots)
    {
        SCOPED_TRACE (name);
        const auto file = kits.getChildFile (name);
        ploom::render::LoadedAudio hit;
        ASSERT_EQ (ploom::render::readAudioFile (file, hit), "");

        // The same hit after 100 ms of silence, in a float file that keeps every sample.
        const auto pad = juce::roundToInt (0.1 * hit.sampleRate);
        juce::AudioBuffer<float> padded (hit.audio.getNumChannels(), pad + hit.audio.getNumSamples());
        padded.clear();
        for (int ch = 0; ch < padded.getNumChannels(); ++ch)
            padded.copyFrom (ch, pad, hit.audio, ch, 0, hit.audio.getNumSamples());

        const auto paddedIn = dir.getChildFile ("padded.wav");
        writeWav (paddedIn, padded, hit.sampleRate, 32);

        const auto out = dir.getChildFile ("out.wav"), paddedOut = dir.getChildFile ("padded-out.wav");
        for (const auto& [in, to] : { std::pair { file, out }, std::pair { paddedIn, paddedOut } })
        {
            const auto run = runRenderer ({ in.getFullPathName(), to.getFullPathName(), "--set", "attack=60" });
            ASSERT_EQ (run.exitCode, 0) << run.output;
        }

        const auto atStart = boostDb (readAudioFile (out), 0, hit.audio, hit.sampleRate);
        const auto afterSilence = boostDb (readAudioFile (paddedOut), pad, hit.audio, hit.sampleRate);

        EXPECT_GT (afterSilence, 3.0) << "Attack +60 % boosts the hit";
        EXPECT_NEAR (atStart, afterSilence, 0.1);
    }
}
