#include "EngineTestSupport.h"
#include "ReferenceShaper.h"
#include "ploom/engine/FastMath.h"
#include "ploom/engine/SlidingMaximum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

using namespace ploom;
using namespace ploom::test;

TEST (FastMath, StaysFarInsideTheEnginesToleranceOverItsWholeRange)
{
    double worstDb = 0.0, worstGain = 0.0, worstTanh = 0.0;

    for (double e = -12.0; e <= 12.0; e += 0.0007)
    {
        const auto x = (float) std::pow (10.0, e);
        worstDb = std::max (worstDb, std::abs (fastmath::decibels (x) - 20.0 * std::log10 ((double) x)));
    }

    for (double db = -100.0; db <= 100.0; db += 0.0013)
    {
        const auto exact = std::pow (10.0, (double) (float) db / 20.0);
        worstGain = std::max (worstGain, std::abs (fastmath::gainFromDecibels ((float) db) / exact - 1.0));
    }

    for (double x = 0.0; x <= 40.0; x += 0.0003)
        worstTanh = std::max (worstTanh, std::abs (fastmath::tanhPositive ((float) x) - std::tanh ((double) (float) x)));

    EXPECT_LT (worstDb, 1.0e-4); // over +-240 dB
    EXPECT_LT (worstGain, 1.0e-6);
    EXPECT_LT (worstTanh, 1.0e-6);

    EXPECT_EQ (fastmath::tanhPositive (40.0f), 1.0f);
    EXPECT_EQ (fastmath::gainFromDecibels (0.0f), 1.0f);
}

TEST (SlidingMaximum, EqualsTheBruteForceMaximumOfTheLastWValues)
{
    std::mt19937 rng (3);
    std::uniform_int_distribution<int> level (0, 9); // few levels, so equal values are common

    for (int window : { 1, 2, 7, 64 })
    {
        SlidingMaximum sliding;
        sliding.prepare (window);
        std::vector<float> history;

        for (int n = 0; n < 2000; ++n)
        {
            const auto v = (float) level (rng) * (n % 300 < 150 ? 1.0f : 0.1f);
            history.push_back (v);

            float expected = 0.0f;
            for (int k = std::max (0, n - window + 1); k <= n; ++k)
                expected = std::max (expected, history[(size_t) k]);

            ASSERT_EQ (sliding.push (v), expected) << "window " << window << " push " << n;
        }
    }
}

// The fast path (one logarithm per measure, vectorised approximations, block-wise sliding
// maximum) against the plain formulas: within 0.001 dB everywhere and the same hits.
TEST (HitDetector, FastPathMatchesTheReferenceWithin1mdBAndSameHits)
{
    struct Case { double rate; int channels; ShaperSettings settings; };
    const auto make = [] (float attack, float sustain, float speed, float length) {
        ShaperSettings s;
        s.attack = attack;
        s.sustain = sustain;
        s.speedMs = speed;
        s.lengthMs = length;
        return s;
    };

    const Case cases[] = {
        { 48000.0, 2, make (50.0f, -30.0f, 15.0f, 250.0f) },
        { 48000.0, 2, make (100.0f, 100.0f, 2.0f, 40.0f) },
        { 48000.0, 2, make (-100.0f, -100.0f, 60.0f, 1500.0f) },
        { 44100.0, 1, make (30.0f, 80.0f, 5.0f, 600.0f) },
        { 96000.0, 2, make (0.0f, 0.0f, 15.0f, 250.0f) },
    };

    for (const auto& c : cases)
    {
        auto input = makeDrumLoop (c.rate, 6.0, c.channels);
        const auto run = runEngine (input, c.rate, c.settings, 512, 512);

        ReferenceShaper reference (c.rate);
        reference.process (input.getArrayOfReadPointers(), c.channels, input.getNumSamples(),
                           { c.settings.attack, c.settings.sustain, c.settings.speedMs, c.settings.lengthMs }, true);

        ASSERT_EQ (run.gainDb.size(), reference.gainDb.size());
        float worst = 0.0f;

        for (size_t i = 0; i < run.gainDb.size(); ++i)
        {
            worst = std::max (worst, std::abs (run.gainDb[i] - reference.gainDb[i]));
            ASSERT_EQ (run.hits[i], reference.hits[i]) << "sample " << i << " at " << c.rate;
        }

        EXPECT_LT (worst, 0.001f) << "attack " << c.settings.attack << " sustain " << c.settings.sustain;
        EXPECT_GE (run.hitCount(), 10) << "the loop has a hit on every beat";
    }
}

// Silence, then a single click: the onset measure and the gain rise within a millisecond,
// and the onset term alone stays below +15 dB.
TEST (HitDetector, ClickOnSilenceGetsAFastBoostCappedAt15dB)
{
    const double rate = 48000.0;
    const int clickAt = 24000;
    juce::AudioBuffer<float> input (1, 48000);
    input.clear();
    input.setSample (0, clickAt, 0.5f);

    ShaperSettings s;
    s.attack = 100.0f;
    const auto run = runEngine (input, rate, s);

    EXPECT_EQ (run.hitCount(), 1);
    EXPECT_EQ (run.hits[(size_t) clickAt], 1);
    EXPECT_GT (run.gainDb[(size_t) clickAt + 48], 6.0f) << "1 ms after the click";

    float peak = 0.0f;
    for (auto g : run.gainDb)
        peak = std::max (peak, g);

    EXPECT_GT (peak, 12.0f);
    EXPECT_LE (peak, 15.0f);
}

// A note that drops to a steady quieter level: the tail measure starts about when the 30 ms
// maximum lets go of the loud part. Sustain +100 % boosts that tail by at most +12 dB, fully
// for Length and then fading to nothing at 1.5 times Length.
TEST (HitDetector, SustainActsOnTheTailAndEndsAtOneAndAHalfLengths)
{
    const double rate = 48000.0;
    const int loudAt = 4800, dropAt = 9600;

    juce::AudioBuffer<float> input (1, 120000);
    input.clear();
    for (int i = loudAt; i < input.getNumSamples(); ++i)
        input.setSample (0, i, (i < dropAt ? 0.8f : 0.2f) * (float) std::sin (6.283185307 * 220.0 * i / rate));

    for (float lengthMs : { 40.0f, 100.0f, 400.0f })
    {
        ShaperSettings s;
        s.sustain = 100.0f;
        s.lengthMs = lengthMs;
        const auto run = runEngine (input, rate, s);

        const auto length = lengthMs * 0.001f * (float) rate;
        const auto tailStart = dropAt + (int) (0.03 * rate);
        const auto at = [&] (float lengths, float extraMs) {
            return run.gainDb[(size_t) (tailStart + (int) (lengths * length + extraMs * 0.001f * (float) rate))];
        };

        float peak = 0.0f, after = 0.0f;
        for (int i = 0; i < (int) run.gainDb.size(); ++i)
        {
            peak = std::max (peak, run.gainDb[(size_t) i]);
            if (i > tailStart + (int) (1.5f * length + 0.015f * (float) rate))
                after = std::max (after, run.gainDb[(size_t) i]);
        }

        EXPECT_LE (peak, 12.0f);
        EXPECT_GT (at (0.9f, 0.0f), 0.5f) << lengthMs;
        EXPECT_GT (at (1.4f, 0.0f), 0.05f) << lengthMs;
        EXPECT_LT (at (1.5f, 15.0f), 0.01f) << lengthMs;

        // Once the window has closed only the faint end of the tail measure (below the
        // hysteresis) can still lift the gain a little.
        EXPECT_LT (after, 0.5f) << lengthMs;
    }
}

// Audio that is already loud (or offset) when playback starts is not a hit; the same
// audio after a moment of silence is.
TEST (HitDetector, WarmStartKeepsLoudOrOffsetStartsFromCountingAsHits)
{
    const double rate = 48000.0;
    struct Case { const char* name; float offset, amplitude; int silentSamples; int expectedHits; };
    const Case cases[] = {
        { "DC offset at the start", 0.3f, 0.05f, 0, 0 },
        { "sustained note at the start", 0.0f, 0.8f, 0, 0 },
        { "the same note after silence", 0.0f, 0.8f, 4800, 1 },
    };

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> input (2, 48000);
        input.clear();
        for (int i = c.silentSamples; i < input.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                input.setSample (ch, i, c.offset + c.amplitude * (float) std::sin (6.283185307 * 220.0 * i / rate));

        ShaperSettings s;
        s.attack = 100.0f;
        const auto run = runEngine (input, rate, s);
        EXPECT_EQ (run.hitCount(), c.expectedHits) << c.name;

        if (c.expectedHits == 0)
        {
            float largest = 0.0f;
            for (auto g : run.gainDb)
                largest = std::max (largest, std::abs (g));
            EXPECT_LT (largest, 1.0f) << c.name;
        }
    }
}

// After a hit the detector re-arms only once the onset measure has fallen below 2 dB.
TEST (HitDetector, FiresOncePerOnsetAndRearmsBelow2dB)
{
    const double rate = 48000.0;
    struct Case { int gapSamples; int expectedHits; };
    const Case cases[] = { { 480, 1 }, { 14400, 2 } }; // 10 ms: still rising; 300 ms: a new hit

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> input (1, 48000);
        input.clear();
        input.setSample (0, 12000, 0.5f);
        input.setSample (0, 12000 + c.gapSamples, 0.5f);

        const auto run = runEngine (input, rate, {});
        EXPECT_EQ (run.hitCount(), c.expectedHits) << "gap " << c.gapSamples;
    }
}

} // namespace

namespace
{
// Two detectors run side by side (Dual, Mid/Side) give exactly what each gives on its own, from
// the warm start on, over chunks of any length and a settings change.
TEST (HitDetector, APairGivesExactlyWhatEachGivesAlone)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 300;
    const auto loop = makeDrumLoop (rate, 1.5, 2);
    HitDetector pairA, pairB, aloneA, aloneB;

    for (auto* d : { &pairA, &pairB, &aloneA, &aloneB })
        d->prepare (rate, blockSize);

    std::mt19937 random (5);
    HitDetector::Settings settings { 70.0f, -40.0f, 10.0f, 300.0f };

    for (int start = 0, chunk = 0; start < loop.getNumSamples(); ++chunk)
    {
        const auto n = std::min ((int) (random() % blockSize) + 1, loop.getNumSamples() - start);
        const auto* left = loop.getReadPointer (0, start);
        const auto* right = loop.getReadPointer (1, start);

        if (chunk == 40)
            settings = { -50.0f, 80.0f, 30.0f, 900.0f };

        HitDetector::processPair (pairA, left, pairB, right, n, settings);
        aloneA.process (&left, 1, n, settings);
        aloneB.process (&right, 1, n, settings);

        for (const auto& [pair, alone] : { std::pair { &pairA, &aloneA }, std::pair { &pairB, &aloneB } })
            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ (pair->getGains()[i], alone->getGains()[i]) << "chunk " << chunk << " sample " << i;
                ASSERT_EQ (pair->getHits()[i], alone->getHits()[i]) << "chunk " << chunk << " sample " << i;
            }

        start += n;
    }
}
} // namespace
