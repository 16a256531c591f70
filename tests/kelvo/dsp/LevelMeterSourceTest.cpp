/*
 * Feeds known audio blocks to a level meter and checks what take() hands back: peak, sum of
 * squares and sample count per channel, gathered since the previous take. The checked sample
 * values have squares that float holds exactly, so sums can be compared for equality. The last
 * test adds blocks on one thread while another takes, and verifies totals, since the split between
 * takes depends on timing.
 */
#include "kelvo/dsp/LevelMeterSource.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{

using kelvo::LevelMeterSource;

TEST (LevelMeterSource, TakeReturnsWhatGatheredAndClearsIt)
{
    LevelMeterSource meter;
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    // Alternating signs show that the peak is a magnitude and that squares do not cancel: 256
    // samples of plus or minus 1 sum to 256. Channel 1 stays silent yet still counts its samples.
    for (int i = 0; i < 256; ++i)
        block.setSample (0, i, i % 2 == 0 ? 1.0f : -1.0f);

    {
        kelvo::test::ScopedAllocationCount allocations;
        meter.addBlock (block);
        EXPECT_EQ (allocations.allocations(), 0u);
    }

    const auto r = meter.take();
    EXPECT_EQ (r.numChannels, 2);
    EXPECT_EQ (r.channels[0].peak, 1.0f);
    EXPECT_EQ (r.channels[0].sumOfSquares, 256.0f);
    EXPECT_EQ (r.channels[0].sampleCount, 256);
    EXPECT_EQ (r.channels[1].peak, 0.0f);
    EXPECT_EQ (r.channels[1].sumOfSquares, 0.0f);
    EXPECT_EQ (r.channels[1].sampleCount, 256);

    // Nothing in between: everything reads zero (no audio arrived).
    const auto empty = meter.take();
    for (const auto& ch : empty.channels)
    {
        EXPECT_EQ (ch.peak, 0.0f);
        EXPECT_EQ (ch.sumOfSquares, 0.0f);
        EXPECT_EQ (ch.sampleCount, 0);
    }
}

TEST (LevelMeterSource, BlocksBetweenTakesAccumulateAndThePeakNeverFalls)
{
    LevelMeterSource meter;
    juce::AudioBuffer<float> loud (2, 100), quiet (2, 60);
    loud.clear();
    quiet.clear();
    // The louder block differs per channel: channel 0 must keep 0.5 from the first block, while
    // channel 1 must rise to 0.75 with the second.
    loud.setSample (0, 10, -0.5f);
    loud.setSample (1, 20, 0.25f);
    quiet.setSample (0, 5, 0.25f);
    quiet.setSample (1, 5, -0.75f);

    meter.addBlock (loud);
    meter.addBlock (quiet);
    const auto r = meter.take();

    EXPECT_EQ (r.channels[0].peak, 0.5f);
    EXPECT_EQ (r.channels[1].peak, 0.75f);
    EXPECT_EQ (r.channels[0].sumOfSquares, 0.25f + 0.0625f);
    EXPECT_EQ (r.channels[1].sumOfSquares, 0.0625f + 0.5625f);
    EXPECT_EQ (r.channels[0].sampleCount, 160);
    EXPECT_EQ (r.channels[1].sampleCount, 160);
}

TEST (LevelMeterSource, MonoOutputIsMirroredAndEmptyBlocksChangeNothing)
{
    LevelMeterSource meter;
    juce::AudioBuffer<float> stereo (2, 32), mono (1, 64), empty (1, 0);
    stereo.clear();
    stereo.setSample (1, 0, 0.9f);
    mono.clear();
    mono.setSample (0, 3, -0.5f);

    // Sets the channel count to 2, so the empty mono block that follows would be noticed if it
    // changed the count to 1.
    meter.addBlock (stereo);
    meter.take();

    meter.addBlock (empty);
    EXPECT_EQ (meter.take().numChannels, 2);

    meter.addBlock (mono);
    const auto r = meter.take();
    EXPECT_EQ (r.numChannels, 1);
    for (const auto& ch : r.channels)
    {
        EXPECT_EQ (ch.peak, 0.5f);
        EXPECT_EQ (ch.sumOfSquares, 0.25f);
        EXPECT_EQ (ch.sampleCount, 64);
    }
}

// A writer thread and a reader thread at full speed: no sample count is lost or counted
// twice, and the loudest block shows up in some take.
TEST (LevelMeterSource, ConcurrentTakesLoseNothing)
{
    LevelMeterSource meter;
    constexpr int blocks = 20000, blockLength = 64;
    std::atomic<bool> done { false };

    std::thread writer ([&]
    {
        juce::AudioBuffer<float> block (2, blockLength);
        for (int b = 0; b < blocks; ++b)
        {
            block.clear();
            // Just one block, number 10000, carries a full-scale sample; losing its peak would
            // leave the loudest value at 0.5.
            block.setSample (0, b % blockLength, b == blocks / 2 ? 1.0f : 0.5f);
            meter.addBlock (block);
        }
        // Set after the last addBlock, so the reader keeps draining for as long as blocks may
        // still arrive.
        done = true;
    });

    long long counted[2] = {};
    float loudest = 0.0f;

    auto drain = [&]
    {
        const auto r = meter.take();
        for (int c = 0; c < 2; ++c)
            counted[c] += r.channels[(size_t) c].sampleCount;
        loudest = std::max (loudest, r.channels[0].peak);
    };

    while (! done)
        drain();

    writer.join();
    // Blocks added after the loop's last take are still in the meter, so the totals would fall
    // short without this drain. Joining first ensures that nothing is added later.
    drain();

    EXPECT_EQ (counted[0], (long long) blocks * blockLength);
    EXPECT_EQ (counted[1], (long long) blocks * blockLength);
    EXPECT_EQ (loudest, 1.0f);
}

} // namespace
