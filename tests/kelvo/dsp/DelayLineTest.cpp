/*
 * Drives a delay line with inputs whose correct output is known in advance and compares sample by
 * sample. A ramp makes each output value name the input sample it was read from, so whole-sample
 * delays, crossfades between two taps and moves queued behind a running fade can be predicted
 * exactly. Each test sizes the ring before feeding audio, since size decides how far a delay can
 * reach. The last test feeds seeded noise to two lines, one stepped per sample and one given whole
 * blocks, and expects equal floats.
 */
#include "kelvo/dsp/DelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

using kelvo::DelayLine;

// Input sample n is n + 1, so every output names the input sample it came from.
float ramp (int n) { return (float) (n + 1); }

// Runs one mono sample instant.
float step (DelayLine& line, float x)
{
    // The output belongs to the current instant, so process comes before advance. With more
    // channels, each one is processed first and a single advance follows.
    const auto y = line.process (0, x);
    line.advance();
    return y;
}

float raisedCosine (int fadedSample, int fadeLength)
{
    // Counts down the samples left, so the weight starts at 0. With a fade of 16, sample 0 gives
    // 0, sample 8 gives 0.5 and sample 15 about 0.99; the full weight of 1 belongs to the first
    // sample after the fade.
    const auto r = (float) (fadeLength - fadedSample);
    return 0.5f - 0.5f * std::cos ((1.0f - r / (float) fadeLength) * 3.1415927f);
}

TEST (DelayLine, RingIsTheNextPowerOfTwoAboveTheMinimum)
{
    // The ring is strictly larger than the minimum: 256 already needs 512, and 0 still gives one
    // slot.
    const struct { int minimum, ring; } cases[] = { { 0, 1 }, { 1, 2 }, { 241, 256 }, { 256, 512 }, { 131071, 131072 } };

    for (const auto& c : cases)
    {
        DelayLine line;
        line.setSize (2, c.minimum);
        EXPECT_EQ (line.getRingLength(), c.ring) << "minimum " << c.minimum;
    }
}

TEST (DelayLine, DelaysByWholeSamplesAndClampsToTheRing)
{
    // A ring of 64 reaches back 63 samples at most, so 64 and 100000 both end at 63, and -5
    // becomes 0.
    const struct { int requested, expected; } cases[] = { { 0, 0 }, { 1, 1 }, { 37, 37 }, { 63, 63 }, { 64, 63 }, { 100000, 63 }, { -5, 0 } };

    for (const auto& c : cases)
    {
        DelayLine line;
        line.setSize (1, 40); // ring 64
        line.setDelayNow (c.requested);
        ASSERT_EQ (line.getDelay(), c.expected);

        // 300 samples wrap the 64-slot ring four times, so wrapped reads are covered too.
        for (int n = 0; n < 300; ++n)
        {
            const auto y = step (line, ramp (n));
            const auto expected = n >= c.expected ? ramp (n - c.expected) : 0.0f;
            ASSERT_EQ (y, expected) << "delay " << c.requested << " sample " << n;
        }
    }
}

TEST (DelayLine, CrossfadeStartsOnTheOldTapAndEndsOnTheNewOne)
{
    DelayLine line;
    line.setSize (1, 100);
    line.setDelayNow (10);

    int n = 0;
    for (; n < 50; ++n)
        step (line, ramp (n));

    constexpr int fade = 16;
    line.moveDelay (30, fade);
    EXPECT_EQ (line.getTargetDelay(), 30);

    for (int k = 0; k < fade; ++k, ++n)
    {
        // At the first faded sample n is 50: the old tap reads 41, the new one 21, and weight 0
        // yields 41. Eight samples later they read 49 and 29, which blend to 39.
        const auto oldTap = ramp (n - 10), newTap = ramp (n - 30);
        const auto expected = oldTap + raisedCosine (k, fade) * (newTap - oldTap);
        ASSERT_FLOAT_EQ (step (line, ramp (n)), expected) << "faded sample " << k;
    }

    EXPECT_FALSE (line.isFading());
    for (int k = 0; k < 20; ++k, ++n)
        ASSERT_EQ (step (line, ramp (n)), ramp (n - 30));
}

TEST (DelayLine, MovesDuringACrossfadeWaitAndOnlyTheLastOneCounts)
{
    DelayLine line;
    line.setSize (1, 200);
    line.setDelayNow (5);

    int n = 0;
    for (; n < 200; ++n)
        step (line, ramp (n));

    constexpr int fade = 8;
    line.moveDelay (20, fade);
    // One step puts the line inside the first fade, so the three moves below have to wait.
    step (line, ramp (n++));
    line.moveDelay (40, fade);
    line.moveDelay (60, fade);
    line.moveDelay (80, fade);
    // During a fade getDelay already reports where that fade is heading, while getTargetDelay
    // reports the last waiting move.
    EXPECT_EQ (line.getDelay(), 20);
    EXPECT_EQ (line.getTargetDelay(), 80);

    // Starts at 1 because one of the eight fade samples has already run.
    for (int k = 1; k < fade; ++k)
        step (line, ramp (n++));

    // The first crossfade has ended: a second one of the same length runs from 20 to 80.
    EXPECT_EQ (line.getDelay(), 80);
    EXPECT_TRUE (line.isFading());

    for (int k = 0; k < fade; ++k, ++n)
    {
        const auto oldTap = ramp (n - 20), newTap = ramp (n - 80);
        ASSERT_FLOAT_EQ (step (line, ramp (n)), oldTap + raisedCosine (k, fade) * (newTap - oldTap));
    }

    EXPECT_FALSE (line.isFading());
    EXPECT_EQ (step (line, ramp (n)), ramp (n - 80));
}

TEST (DelayLine, MovingBackToTheCurrentDelayCancelsThePendingMove)
{
    DelayLine line;
    line.setSize (1, 100);
    line.setDelayNow (0);
    line.moveDelay (10, 4);
    line.moveDelay (50, 4);
    EXPECT_EQ (line.getTargetDelay(), 50);
    // 10 is where the running fade is heading, so this request drops the waiting move to 50.
    line.moveDelay (10, 4);
    EXPECT_EQ (line.getTargetDelay(), 10);

    // Four samples finish the fade; a surviving move to 50 would start another one here.
    for (int n = 0; n < 4; ++n)
        step (line, ramp (n));

    EXPECT_FALSE (line.isFading());
    EXPECT_EQ (line.getDelay(), 10);
}

TEST (DelayLine, ZeroFadeLengthMovesAtOnce)
{
    DelayLine line;
    line.setSize (1, 100);
    line.moveDelay (12, 0);
    EXPECT_EQ (line.getDelay(), 12);
    EXPECT_FALSE (line.isFading());
}

TEST (DelayLine, ResetClearsTheRingsAndAnyMoveButKeepsTheDelay)
{
    DelayLine line;
    line.setSize (1, 100);
    line.setDelayNow (7);

    for (int n = 0; n < 50; ++n)
        step (line, 1.0f);

    // The first move starts a fade to 20 and the second waits, so reset has both to discard and
    // settles on 20.
    line.moveDelay (20, 10);
    line.moveDelay (30, 10);
    line.reset();

    EXPECT_EQ (line.getDelay(), 20);
    EXPECT_EQ (line.getTargetDelay(), 20);
    EXPECT_FALSE (line.isFading());

    for (int n = 0; n < 20; ++n)
        ASSERT_EQ (step (line, 1.0f), 0.0f) << n;
}

// The block method must be the per-sample protocol exactly, also while crossfades run and
// when moves arrive between blocks of any size.
TEST (DelayLine, BlockProcessingMatchesSampleProcessing)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    std::uniform_int_distribution<int> blockSize (1, 300);
    // Delays up to 600 exceed the 511 that the ring can hold, so clamped moves are compared as
    // well.
    std::uniform_int_distribution<int> delays (0, 600);

    DelayLine bySample, byBlock;
    bySample.setSize (2, 511);
    byBlock.setSize (2, 511);

    std::vector<float> left (300), right (300);

    for (int block = 0; block < 400; ++block)
    {
        if (block % 3 == 0)
        {
            const auto d = delays (rng);
            bySample.moveDelay (d, 50);
            byBlock.moveDelay (d, 50);
        }

        const auto n = blockSize (rng);

        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = sample (rng);
            right[(size_t) i] = sample (rng);
        }

        // Copied because processBlock overwrites left and right in place.
        std::vector<float> expectedLeft (left.begin(), left.begin() + n), expectedRight (right.begin(), right.begin() + n);

        for (int i = 0; i < n; ++i)
        {
            expectedLeft[(size_t) i] = bySample.process (0, expectedLeft[(size_t) i]);
            expectedRight[(size_t) i] = bySample.process (1, expectedRight[(size_t) i]);
            bySample.advance();
        }

        float* channels[] = { left.data(), right.data() };
        byBlock.processBlock (channels, 2, n);

        for (int i = 0; i < n; ++i)
        {
            ASSERT_EQ (left[(size_t) i], expectedLeft[(size_t) i]) << "block " << block << " sample " << i;
            ASSERT_EQ (right[(size_t) i], expectedRight[(size_t) i]) << "block " << block << " sample " << i;
        }
    }
}

} // namespace
