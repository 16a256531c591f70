/*
 * Checks the clipping stage at three levels: its static curve, the stage run block by block over a
 * sine, and the whole engine with Clip Guard on. The block runs go through runClip, which
 * processes a copy of the input in place and gathers the envelope and flags along the way. Since
 * the stage delays its output, comparisons with the input shift it by the value from latency().
 * The ramp test drives one stage directly, because its blend must carry over from block to block.
 */
#include "EngineTestSupport.h"
#include "ploom/engine/ClipStage.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using ploom::ClipStage;

constexpr double rate = 48000.0;

juce::AudioBuffer<float> sine (int numChannels, int numSamples, float amplitude, double frequency)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, amplitude * (float) std::sin (6.283185307 * frequency * i / rate));
    return b;
}

struct ClipRun
{
    juce::AudioBuffer<float> audio;
    float largestEnvelope = 0.0f;
    int flaggedSamples = 0;
};

// Feeds a fresh stage in blocks; 9600 samples at 256 give 37 full blocks and a last one of 128.
// The envelope is read after each block, so largestEnvelope is the largest of those readings, not
// a per-sample maximum.
ClipRun runClip (const juce::AudioBuffer<float>& input, bool softClip, bool clipGuard, int blockSize = 256)
{
    ClipStage stage;
    stage.prepare (rate, blockSize);
    stage.reset (softClip || clipGuard);

    ClipRun run;
    run.audio.makeCopyOf (input);
    std::vector<float> peaks ((size_t) blockSize);

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const auto n = std::min (blockSize, input.getNumSamples() - start);
        // With mono input both pointers address channel 0; the channel count passed to process
        // tells the two cases apart.
        float* channels[] = { run.audio.getWritePointer (0, start), run.audio.getWritePointer (input.getNumChannels() - 1, start) };
        stage.process (channels, input.getNumChannels(), n, softClip, clipGuard, start == 0, peaks.data());
        run.largestEnvelope = std::max (run.largestEnvelope, stage.getClipEnvelope());

        for (int i = 0; i < n; ++i)
            run.flaggedSamples += stage.getClipFlags()[i];
    }

    return run;
}

// Prepared with blocks of 64 while runClip uses 256, so the comparisons rely on a latency that
// does not depend on block size.
int latency()
{
    ClipStage stage;
    stage.prepare (rate, 64);
    return stage.getLatency();
}

TEST (ClipStage, CurveIsUntouchedBelowTheKneeAndStaysBelowFullScale)
{
    EXPECT_EQ (ClipStage::softClip (0.76f), 0.76f);
    EXPECT_EQ (ClipStage::softClip (-0.79f), -0.79f);
    EXPECT_NEAR (ClipStage::softClip (0.8001f), 0.8001f, 1.0e-6f); // meets the line with slope 1
    EXPECT_EQ (ClipStage::softClip (-1.5f), -ClipStage::softClip (1.5f));
    EXPECT_LT (ClipStage::softClip (1.2f), 1.0f);
    // At most, not below: at huge inputs a float result may round to exactly 1.
    EXPECT_LE (ClipStage::softClip (1.0e6f), 1.0f);
}

TEST (ClipStage, BelowTheFlagLevelTheOutputIsTheDelayedInputExactly)
{
    const auto input = sine (2, 9600, 0.7f, 100.0);
    const auto run = runClip (input, true, false);
    const auto m = latency();

    EXPECT_GT (m, 0);
    EXPECT_EQ (run.largestEnvelope, 0.0f);
    EXPECT_EQ (run.flaggedSamples, 0);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = m; i < input.getNumSamples(); ++i)
            ASSERT_EQ (run.audio.getSample (ch, i), input.getSample (ch, i - m)) << i;
}

// 0.76 is above the flag level (0.75) but below the knee (0.8): the stage opens its
// envelope, yet the clipper leaves the samples alone, so only the filters touch the output.
TEST (ClipStage, SamplesBetweenFlagLevelAndKneeAreFlaggedButNotClipped)
{
    const auto input = sine (1, 9600, 0.76f, 100.0);
    const auto run = runClip (input, true, false);
    const auto m = latency();

    EXPECT_GT (run.flaggedSamples, 0);
    EXPECT_GT (run.largestEnvelope, 0.9f);

    float worst = 0.0f;
    // Skips the first 2400 samples (50 ms, five periods of the sine) so that the envelope's
    // opening is not measured.
    for (int i = 2400; i < input.getNumSamples(); ++i)
        worst = std::max (worst, std::abs (run.audio.getSample (0, i) - input.getSample (0, i - m)));

    EXPECT_LT (worst, 0.002f);
}

TEST (ClipStage, SoftClipRoundsOffLoudPeaks)
{
    const auto input = sine (1, 9600, 1.0f, 100.0);
    const auto run = runClip (input, true, false);

    const auto peak = run.audio.getMagnitude (0, 2400, 7200);
    EXPECT_LT (peak, 0.97f);
    EXPECT_GT (peak, 0.85f);
}

// Clip Guard's hard limit holds even when Output drives a full-scale sine by +12 dB and
// Attack boosts it further.
TEST (ClipStage, ClipGuardNeverLetsASampleExceedFullScale)
{
    ploom::ShaperSettings s;
    s.attack = 100.0f;
    s.outputDb = 12.0f;
    s.clipGuard = true;

    // +12 dB is a factor of about 3.98, so the peaks would far exceed full scale; the lower bound
    // of 0.99 shows that the output reaches the limit.
    const auto run = ploom::test::runEngine (sine (2, 48000, 1.0f, 1000.0), rate, s);
    EXPECT_LE (kelvo::test::peakOf (run.audio), 1.0f);
    EXPECT_GT (kelvo::test::peakOf (run.audio), 0.99f);
}

TEST (ClipStage, SwitchingOnAndOffRampsOver20ms)
{
    ClipStage stage;
    stage.prepare (rate, 480);
    stage.reset (false);

    auto input = sine (2, 480, 0.5f, 100.0);
    std::vector<float> peaks (480);
    // A block of 480 samples lasts 10 ms, half the ramp, so each switch needs two blocks: 0, 0.5,
    // 1, then 0.5, 0. The audio is overwritten on each call, which is harmless as only the blend
    // is checked.
    const auto block = [&] (bool on, bool first) {
        float* channels[] = { input.getWritePointer (0), input.getWritePointer (1) };
        stage.process (channels, 2, 480, on, false, first, peaks.data());
        return stage.getClipBlend();
    };

    EXPECT_EQ (block (false, true), 0.0f);
    EXPECT_NEAR (block (true, false), 0.5f, 0.001f); // 10 ms
    EXPECT_NEAR (block (true, false), 1.0f, 1.0e-5f);
    EXPECT_NEAR (block (false, false), 0.5f, 0.001f);
    EXPECT_EQ (block (false, false), 0.0f);
    EXPECT_EQ (block (true, true), 1.0f) << "a first block starts at the target";
}

} // namespace
