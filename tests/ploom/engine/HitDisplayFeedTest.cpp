#include "ploom/engine/HitDisplayFeed.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using ploom::HitDisplayFeed;
using ploom::SweepFrame;

// Per-sample inputs for the feed, silent and neutral unless a test sets them.
struct Chunk
{
    explicit Chunk (int n) : in ((size_t) n), gain ((size_t) n), hit ((size_t) n), out ((size_t) n) {}

    void feedTo (HitDisplayFeed& feed, int blockSize = 1 << 30) const
    {
        const auto n = (int) in.size();
        for (int pos = 0; pos < n; pos += blockSize)
        {
            const auto size = std::min (blockSize, n - pos);
            feed.process (in.data() + pos, gain.data() + pos, hit.data() + pos, out.data() + pos, size);
        }
    }

    std::vector<float> in, gain;
    std::vector<std::uint8_t> hit;
    std::vector<float> out;
};

std::unique_ptr<HitDisplayFeed> makeFeed (double sampleRate)
{
    auto feed = std::make_unique<HitDisplayFeed>();
    feed->prepare (sampleRate);
    return feed;
}

std::vector<SweepFrame> drain (HitDisplayFeed& feed)
{
    std::vector<SweepFrame> frames (HitDisplayFeed::capacity);
    frames.resize ((size_t) feed.read (frames.data(), (int) frames.size()));
    return frames;
}

// One frame per millisecond of audio at any rate, whatever the host's block size: frames
// span block borders.
TEST (HitDisplayFeed, EmitsOneFramePerMillisecondAtAnyRate)
{
    const struct { double rate; int samplesPerFrame; } cases[] = {
        { 8000.0, 8 }, { 22050.0, 22 }, { 44100.0, 44 }, { 48000.0, 48 }, { 88200.0, 88 }, { 96000.0, 96 },
    };

    for (const auto& c : cases)
    {
        auto feed = makeFeed (c.rate);
        EXPECT_EQ (feed->getSamplesPerFrame(), c.samplesPerFrame) << c.rate;

        const auto n = (int) c.rate; // one second
        Chunk (n).feedTo (*feed, 37);
        EXPECT_EQ ((int) drain (*feed).size(), n / c.samplesPerFrame) << c.rate;
    }
}

// A full-scale click shows 0 dBFS in its frame and then falls with the 70 ms release across
// frame borders (8.7 dB per 70 ms), reaching the -120 floor after about 0.97 s. The output
// trace is measured the same way, independently of the input.
TEST (HitDisplayFeed, LevelsArePeaksWithA70MillisecondRelease)
{
    auto feed = makeFeed (48000.0);
    Chunk chunk (48000);
    chunk.in[0] = 1.0f;
    chunk.out[0] = 0.5f;
    chunk.feedTo (*feed, 512);
    const auto frames = drain (*feed);
    ASSERT_EQ (frames.size(), 1000u);

    EXPECT_FLOAT_EQ (frames[0].inputDb, 0.0f);
    EXPECT_NEAR (frames[0].outputDb, -6.0206f, 1e-3f);

    for (const auto k : { 1, 10, 70, 140, 500 })
    {
        // The frame's largest follower value is at its first sample, k ms after the click.
        const auto expected = 20.0 * std::log10 (std::exp (-(double) k / 70.0));
        EXPECT_NEAR (frames[(size_t) k].inputDb, expected, 0.02) << "frame " << k;
        EXPECT_NEAR (frames[(size_t) k].outputDb, expected - 6.0206, 0.02) << "frame " << k;
    }

    EXPECT_GT (frames[960].inputDb, -120.0f);
    for (size_t k = 975; k < frames.size(); ++k)
        ASSERT_EQ (frames[k].inputDb, -120.0f) << "frame " << k;
}

// The frame keeps the signed gain of largest magnitude; on a tie the earlier one stays.
// Each frame starts afresh.
TEST (HitDisplayFeed, GainKeepsTheLargestMagnitudeWithItsSign)
{
    const struct { float first, second, expected; } cases[] = {
        { 3.0f, -4.0f, -4.0f },
        { 4.0f, -4.0f, 4.0f },
        { -4.0f, 4.0f, -4.0f },
        { 2.0f, -1.0f, 2.0f },
    };

    for (const auto& c : cases)
    {
        auto feed = makeFeed (48000.0);
        Chunk chunk (96);
        chunk.gain[10] = c.first;
        chunk.gain[30] = c.second;
        chunk.feedTo (*feed);

        const auto frames = drain (*feed);
        ASSERT_EQ (frames.size(), 2u);
        EXPECT_EQ (frames[0].gainDb, c.expected) << c.first << " then " << c.second;
        EXPECT_EQ (frames[1].gainDb, 0.0f);
    }
}

TEST (HitDisplayFeed, HitBelongsToTheFrameOfItsSample)
{
    auto feed = makeFeed (48000.0);
    Chunk chunk (48 * 4);
    chunk.hit[47] = 1;     // last sample of frame 0
    chunk.hit[48 * 2] = 1; // first sample of frame 2
    chunk.feedTo (*feed, 47);

    const auto frames = drain (*feed);
    ASSERT_EQ (frames.size(), 4u);
    EXPECT_EQ (frames[0].hit, 1);
    EXPECT_EQ (frames[1].hit, 0);
    EXPECT_EQ (frames[2].hit, 1);
    EXPECT_EQ (frames[3].hit, 0);
}

// The feed works per frame; the levels it shows are those of the per-sample release follower
// (a max of the decayed level and each new peak) computed in double precision, at every rate
// and whatever the block size, over decaying bursts with silence between them. Within 0.01 dB:
// a float follower fed one sample at a time rounds once per sample and drifts by about 0.001
// dB over a long decay; a screen pixel is more than 0.1 dB.
TEST (HitDisplayFeed, PerFrameLevelsEqualThePerSampleFollower)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto n = (int) rate; // one second
        Chunk chunk (n);
        juce::Random random (7);
        for (int i = 0; i < n; ++i)
        {
            const auto envelope = std::exp (-(double) (i % 9000) / 1500.0) * (i % 20000 < 15000 ? 1.0 : 0.0);
            chunk.in[(size_t) i] = (float) (envelope * random.nextDouble());
            chunk.out[(size_t) i] = 0.5f * chunk.in[(size_t) i];
        }

        // The per-sample recursion, in double precision.
        const auto c = std::exp (-1.0 / (0.07 * rate));
        const auto perFrame = (int) std::lround (rate / 1000.0);
        std::vector<double> inLevel, outLevel;
        double fin = 0.0, fout = 0.0, frameIn = 0.0, frameOut = 0.0;
        for (int i = 0; i < n; ++i)
        {
            fin = std::max (c * fin, (double) chunk.in[(size_t) i]);
            fout = std::max (c * fout, (double) chunk.out[(size_t) i]);
            frameIn = std::max (frameIn, fin);
            frameOut = std::max (frameOut, fout);
            if ((i + 1) % perFrame == 0)
            {
                inLevel.push_back (frameIn);
                outLevel.push_back (frameOut);
                frameIn = frameOut = 0.0;
            }
        }

        const auto toDb = [] (double x) { return x > 0.0 ? std::max (-120.0, 20.0 * std::log10 (x)) : -120.0; };

        for (const auto blockSize : { 1, 37, 512 })
        {
            auto feed = makeFeed (rate);
            chunk.feedTo (*feed, blockSize);
            const auto frames = drain (*feed);
            ASSERT_EQ (frames.size(), inLevel.size());

            for (size_t k = 0; k < frames.size(); ++k)
            {
                ASSERT_NEAR (frames[k].inputDb, toDb (inLevel[k]), 0.01) << rate << " Hz, block " << blockSize << ", frame " << k;
                ASSERT_NEAR (frames[k].outputDb, toDb (outLevel[k]), 0.01) << rate << " Hz, block " << blockSize << ", frame " << k;
            }
        }
    }
}

// With nobody reading, the queue fills at 8191 frames and later frames are dropped without
// blocking or allocating; a reader then gets the oldest frames first, in order, also when
// the ring's contents wrap around its end.
TEST (HitDisplayFeed, FullQueueDropsNewFramesWithoutBlocking)
{
    auto feed = makeFeed (8000.0); // 8 samples per frame
    constexpr int framesFed = 9000;
    Chunk chunk (framesFed * 8);
    for (int k = 0; k < framesFed; ++k)
        chunk.gain[(size_t) k * 8] = (float) (k + 1); // names the frame

    {
        kelvo::test::ScopedAllocationCount allocations;
        chunk.feedTo (*feed, 480);
        EXPECT_EQ (allocations.allocations(), 0u);
    }

    EXPECT_EQ (feed->getNumReady(), HitDisplayFeed::capacity - 1);

    // Read some, refill so that the ring wraps, then read everything in one go.
    std::vector<SweepFrame> some (3000);
    ASSERT_EQ (feed->read (some.data(), 3000), 3000);
    EXPECT_EQ (some.front().gainDb, 1.0f);
    EXPECT_EQ (some.back().gainDb, 3000.0f);

    Chunk more (2000 * 8);
    for (int k = 0; k < 2000; ++k)
        more.gain[(size_t) k * 8] = (float) (20001 + k);
    more.feedTo (*feed, 333);

    const auto rest = drain (*feed);
    ASSERT_EQ (rest.size(), (size_t) (HitDisplayFeed::capacity - 1 - 3000 + 2000));
    for (size_t k = 0; k < rest.size(); ++k)
    {
        const auto expected = k < 5191 ? (float) (3001 + k) : (float) (20001 + k - 5191);
        ASSERT_EQ (rest[k].gainDb, expected) << "frame " << k;
    }
}

// Prepare drops the partial frame but keeps what is queued.
TEST (HitDisplayFeed, PrepareClearsThePartialFrameButKeepsTheQueue)
{
    auto feed = makeFeed (48000.0);
    Chunk first (48 + 20);
    first.hit[50] = 1;
    first.gain[55] = -9.0f;
    first.in[60] = 1.0f;
    first.feedTo (*feed);
    ASSERT_EQ (feed->getNumReady(), 1);

    feed->prepare (96000.0);
    Chunk second (96);
    second.feedTo (*feed);

    const auto frames = drain (*feed);
    ASSERT_EQ (frames.size(), 2u);
    EXPECT_EQ (frames[1].hit, 0);
    EXPECT_EQ (frames[1].gainDb, 0.0f);
    EXPECT_EQ (frames[1].inputDb, -120.0f);
}

} // namespace
