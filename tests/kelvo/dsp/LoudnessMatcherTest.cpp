#include "kelvo/dsp/LoudnessMatcher.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

using kelvo::LoudnessMatcher;

constexpr double twoPi = 6.283185307179586;

double toDb (double gain) { return 20.0 * std::log10 (gain); }

// A sine of the given frequency and RMS level (dBFS) on every channel, starting at sample
// offset `start` so that consecutive calls continue the same tone.
juce::AudioBuffer<float> tone (int channels, int samples, double sampleRate, double frequency, double rmsDb, int start = 0)
{
    juce::AudioBuffer<float> b (channels, samples);
    const auto amplitude = std::sqrt (2.0) * std::pow (10.0, rmsDb / 20.0);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            b.setSample (c, i, (float) (amplitude * std::sin (twoPi * frequency * (start + i) / sampleRate)));

    return b;
}

// Runs `seconds` of a stationary dry tone against a stationary processed tone with Match on,
// in one call, and returns the target the matcher settled on, in dB.
double targetDbAfter (LoudnessMatcher& m, double sampleRate, double seconds, int channels,
                      double dryHz, double dryDb, double processedHz, double processedDb)
{
    const auto n = (int) (seconds * sampleRate);
    auto dry = tone (channels, n, sampleRate, dryHz, dryDb);
    auto processed = tone (channels, n, sampleRate, processedHz, processedDb);
    m.process (dry, processed, channels, n, true);
    return toDb (m.getTargetGain());
}

TEST (LoudnessMatcher, WeightingAt48kHzIsTheOnePublishedInBS1770)
{
    const auto w = LoudnessMatcher::designWeighting (48000.0);

    EXPECT_NEAR (w.shelf.b0, 1.53512485958697, 1e-12);
    EXPECT_NEAR (w.shelf.b1, -2.69169618940638, 1e-12);
    EXPECT_NEAR (w.shelf.b2, 1.19839281085285, 1e-12);
    EXPECT_NEAR (w.shelf.a1, -1.69065929318241, 1e-12);
    EXPECT_NEAR (w.shelf.a2, 0.73248077421585, 1e-12);
    EXPECT_EQ (w.highPass.b0, 1.0);
    EXPECT_EQ (w.highPass.b1, -2.0);
    EXPECT_EQ (w.highPass.b2, 1.0);
    EXPECT_NEAR (w.highPass.a1, -1.99004745483398, 1e-12);
    EXPECT_NEAR (w.highPass.a2, 0.99007225036621, 1e-12);
}

// The matcher levels processed to dry, so its target is the K-weighted level of the dry
// tone minus that of the processed tone. Against a 1 kHz reference (+0.70 dB in the
// weighting) a 100 Hz tone reads 1.8 dB lower and an 8 kHz tone 3.3 dB higher (shelf),
// at every rate.
TEST (LoudnessMatcher, KWeightingHoldsAtCommonRates)
{
    const struct { double processedHz, processedDb, expectedTargetDb; } cases[] = {
        { 1000.0, -14.0, -6.0 },  // same frequency: plain level difference
        { 100.0, -20.0, 1.83 },   // below the shelf, on the high-pass skirt
        { 8000.0, -20.0, -3.34 }, // on the shelf
        { 30.0, -20.0, 9.0 },     // deep in the high-pass
    };

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& c : cases)
        {
            LoudnessMatcher m;
            m.prepare (rate);
            const auto got = targetDbAfter (m, rate, 1.0, 2, 1000.0, -20.0, c.processedHz, c.processedDb);
            EXPECT_NEAR (got, c.expectedTargetDb, 0.25) << rate << " Hz, processed tone " << c.processedHz << " Hz";
        }
    }
}

// A 1 kHz tone at an RMS of L dBFS reads L LUFS on one channel, so the -70 LUFS gate sits
// between -69 and -71 dBFS. Either signal below the gate leaves the target alone.
TEST (LoudnessMatcher, AbsoluteGateLeavesTheTargetAlone)
{
    const struct { double dryDb, processedDb; bool moves; } cases[] = {
        { -69.0, -63.0, true },
        { -71.0, -65.0, false },
        { -63.0, -71.0, false },
        { -200.0, -200.0, false }, // effectively silence
    };

    for (const auto& c : cases)
    {
        LoudnessMatcher m;
        m.prepare (48000.0);
        const auto got = targetDbAfter (m, 48000.0, 1.0, 1, 1000.0, c.dryDb, 1000.0, c.processedDb);

        if (c.moves)
            EXPECT_NEAR (got, c.dryDb - c.processedDb, 0.05);
        else
            EXPECT_EQ (got, 0.0) << "dry " << c.dryDb << ", processed " << c.processedDb;
    }

    // A target once set survives a window that has fallen silent.
    LoudnessMatcher m;
    m.prepare (48000.0);
    ASSERT_NEAR (targetDbAfter (m, 48000.0, 1.0, 2, 1000.0, -20.0, 1000.0, -14.0), -6.0, 0.05);
    juce::AudioBuffer<float> dry (2, 4 * 48000), processed (2, 4 * 48000);
    dry.clear();
    processed.clear();
    m.process (dry, processed, 2, dry.getNumSamples(), true);
    EXPECT_NEAR (toDb (m.getTargetGain()), -6.0, 0.05);
}

TEST (LoudnessMatcher, TargetIsClampedToPlusMinus24Db)
{
    for (const auto processedDb : { -60.0, 20.0 })
    {
        LoudnessMatcher m;
        m.prepare (48000.0);
        const auto got = targetDbAfter (m, 48000.0, 1.0, 2, 1000.0, -20.0, 1000.0, processedDb);
        EXPECT_NEAR (got, processedDb < -20.0 ? 24.0 : -24.0, 1e-5);
    }
}

// Nothing moves before 500 ms have been measured; from then on the gain approaches the
// target with a 1.5 s time constant, and it scales the processed signal sample by sample.
// The measurement is taken before the gain, so the target holds still while the gain moves.
TEST (LoudnessMatcher, ConvergesWithTheSmoothingTimeConstantAfterHalfASecond)
{
    for (const auto rate : { 44100.0, 96000.0 })
    {
        LoudnessMatcher m;
        m.prepare (rate);
        const auto firstTarget = 5 * m.getBlockLength(); // sample at which the 5th block completes

        auto dry = tone (2, firstTarget - 1, rate, 1000.0, -20.0);
        auto processed = tone (2, firstTarget - 1, rate, 1000.0, -14.0);
        const auto untouched = processed;
        m.process (dry, processed, 2, dry.getNumSamples(), true);

        EXPECT_EQ (m.getGain(), 1.0) << rate;
        EXPECT_EQ (m.getGainDb(), 0.0f);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < processed.getNumSamples(); ++i)
                ASSERT_EQ (processed.getSample (c, i), untouched.getSample (c, i));

        // 1.5 s more: the gain covers 1 - 1/e of the way to -6 dB.
        const auto n = (int) std::lround (1.5 * rate) + 1;
        dry = tone (2, n, rate, 1000.0, -20.0, firstTarget - 1);
        processed = tone (2, n, rate, 1000.0, -14.0, firstTarget - 1);
        const auto before = processed;
        m.process (dry, processed, 2, n, true);

        const auto target = m.getTargetGain();
        EXPECT_NEAR (toDb (target), -6.0, 0.05) << rate;
        EXPECT_NEAR (m.getGain(), target + (1.0 - target) * std::exp (-1.0), 1e-4) << rate;
        EXPECT_NEAR (m.getGainDb(), (float) toDb (m.getGain()), 1e-5f);

        const auto last = n - 1;
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (processed.getSample (c, last), before.getSample (c, last) * (float) m.getGain(), 1e-6f);

        // Much later the gain sits on the target and the target has not drifted.
        const auto more = (int) (8.0 * rate);
        dry = tone (2, more, rate, 1000.0, -20.0, firstTarget - 1 + n);
        processed = tone (2, more, rate, 1000.0, -14.0, firstTarget - 1 + n);
        m.process (dry, processed, 2, more, true);
        EXPECT_NEAR (toDb (m.getTargetGain()), -6.0, 0.05) << rate;
        EXPECT_NEAR (toDb (m.getGain()), -6.0, 0.05) << rate;
    }
}

TEST (LoudnessMatcher, MatchOffRightAfterStartUpLeavesTheAudioAlone)
{
    LoudnessMatcher m;
    m.prepare (48000.0);
    auto dry = tone (2, 4800, 48000.0, 1000.0, -20.0);
    auto processed = tone (2, 4800, 48000.0, 1000.0, -10.0);
    const auto untouched = processed;

    m.process (dry, processed, 2, 4800, false);

    EXPECT_EQ (m.getGainDb(), 0.0f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4800; ++i)
            ASSERT_EQ (processed.getSample (c, i), untouched.getSample (c, i));
}

// Switching Match off glides the gain home with the same time constant; once home the
// matcher stops touching the audio and reports exactly 0 dB.
TEST (LoudnessMatcher, MatchOffGlidesBackToUnityThenStops)
{
    constexpr double rate = 48000.0;
    LoudnessMatcher m;
    m.prepare (rate);
    targetDbAfter (m, rate, 12.0, 2, 1000.0, -20.0, 1000.0, -14.0);
    const auto start = m.getGain();
    ASSERT_NEAR (toDb (start), -6.0, 0.05);

    const auto n = (int) (1.5 * rate);
    auto dry = tone (2, n, rate, 1000.0, -20.0);
    auto processed = tone (2, n, rate, 1000.0, -14.0);
    m.process (dry, processed, 2, n, false);
    EXPECT_EQ (m.getTargetGain(), 1.0);
    EXPECT_NEAR (m.getGain(), 1.0 + (start - 1.0) * std::exp (-1.0), 1e-4);

    juce::AudioBuffer<float> silence (2, (int) (20.0 * rate));
    silence.clear();
    m.process (silence, silence, 2, silence.getNumSamples(), false);

    auto later = tone (2, 4800, rate, 1000.0, -14.0);
    const auto untouched = later;
    m.process (dry, later, 2, 4800, false);
    EXPECT_EQ (m.getGain(), 1.0);
    EXPECT_EQ (m.getGainDb(), 0.0f);
    for (int i = 0; i < 4800; ++i)
        ASSERT_EQ (later.getSample (0, i), untouched.getSample (0, i));
}

// Switching Match on again measures afresh: what was measured before it went off must not
// steer the target, which moves again only after 500 ms of new measurement.
TEST (LoudnessMatcher, SwitchingMatchOnAgainForgetsTheOldMeasurement)
{
    constexpr double rate = 48000.0;
    LoudnessMatcher m;
    m.prepare (rate);
    ASSERT_NEAR (targetDbAfter (m, rate, 2.0, 2, 1000.0, -20.0, 1000.0, -14.0), -6.0, 0.05);

    juce::AudioBuffer<float> silence (2, 480);
    silence.clear();
    m.process (silence, silence, 2, 480, false);

    // Now both signals are equally loud.
    EXPECT_EQ (targetDbAfter (m, rate, 0.49, 2, 1000.0, -20.0, 1000.0, -20.0), 0.0);
    EXPECT_NEAR (targetDbAfter (m, rate, 0.2, 2, 1000.0, -20.0, 1000.0, -20.0), 0.0, 0.05);
}

// Only the first two channels are measured and scaled: a third passes unchanged.
TEST (LoudnessMatcher, NeverTouchesChannelsBeyondTheSecond)
{
    constexpr double rate = 48000.0;
    LoudnessMatcher m;
    m.prepare (rate);
    const auto n = (int) (2.0 * rate);
    auto dry = tone (3, n, rate, 1000.0, -20.0);
    auto processed = tone (3, n, rate, 1000.0, -14.0);
    const auto before = processed;

    m.process (dry, processed, 3, n, true);

    ASSERT_LT (m.getGain(), 0.9);
    for (int i = 0; i < n; ++i)
        ASSERT_EQ (processed.getSample (2, i), before.getSample (2, i));
    EXPECT_NEAR (processed.getSample (1, n - 1), before.getSample (1, n - 1) * (float) m.getGain(), 1e-6f);
}

// Host block sizes must not change the result (blocks of the measurement may end exactly
// at a host block's end, or span many), and processing must not allocate.
TEST (LoudnessMatcher, OutputDoesNotDependOnBlockSizeAndProcessingDoesNotAllocate)
{
    constexpr double rate = 44100.0;
    const auto n = (int) (1.5 * rate);
    auto dry = tone (2, n, rate, 440.0, -18.0);
    auto wholeBlock = tone (2, n, rate, 3000.0, -12.0);
    const auto input = wholeBlock;

    LoudnessMatcher reference;
    reference.prepare (rate);
    reference.process (dry, wholeBlock, 2, n, true);
    ASSERT_LT (reference.getGain(), 0.99);

    for (const auto fixedSize : { 1, 441, 512, 0 }) // 0: random sizes
    {
        auto inPieces = input;
        LoudnessMatcher m;
        m.prepare (rate);
        std::mt19937 random (7);
        std::uniform_int_distribution<int> sizes (1, 700);

        kelvo::test::ScopedAllocationCount allocations;

        for (int pos = 0; pos < n;)
        {
            const auto size = std::min (fixedSize > 0 ? fixedSize : sizes (random), n - pos);
            juce::AudioBuffer<float> dryView (dry.getArrayOfWritePointers(), 2, pos, size);
            juce::AudioBuffer<float> processedView (inPieces.getArrayOfWritePointers(), 2, pos, size);
            m.process (dryView, processedView, 2, size, true);
            pos += size;
        }

        EXPECT_EQ (allocations.allocations(), 0u);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (inPieces.getSample (c, i), wholeBlock.getSample (c, i)) << "blocks of " << fixedSize << ", sample " << i;
    }
}

} // namespace
