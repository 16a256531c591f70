#pragma once

#include <juce_core/juce_core.h>

#include "ploom/engine/SweepFrame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ploom
{

// Condenses the engine's per-sample activity into one SweepFrame per millisecond of audio
// and queues the frames for the hit screen. The levels are peaks with a 70 ms release, so a
// click shows as a decaying trace rather than a one-frame spike.
//
// The release follower is computed per frame, not per sample: a frame's level is the larger of
// the carried-in level after one sample's decay and the frame's largest peak, and the level
// carried out is the largest of every peak times its decay to the frame's end. That is the
// per-sample recursion exactly, up to rounding in the last place, at a fraction of its cost
// (one vectorised pass of maxima instead of a serial chain of multiply and max per sample).
//
// Producer: the audio thread (prepare, reset, process, pushSample). Consumer: the message
// thread (read). The queue is a lock-free single-producer, single-consumer ring stored in
// the object itself; when it is full new frames are dropped and the audio carries on.
class HitDisplayFeed
{
public:
    static constexpr int capacity = 8192; // at most capacity - 1 frames wait at once

    // Ready for 44.1 kHz, so that feeding it before a prepare is harmless.
    HitDisplayFeed() { prepare (44100.0); }

    // Derives the frame length and the release for the rate and clears the partial frame
    // and the followers. Frames already queued stay readable.
    void prepare (double sampleRate) noexcept;

    // Clears the partial frame and the followers; the queue is left alone.
    void reset() noexcept;

    // Feeds numSamples consecutive samples: per sample the input peak, the shaper's gain in
    // dB, the hit flag and the output peak (peaks are absolute values over the channels).
    void process (const float* inputPeak, const float* gainDb, const std::uint8_t* hit,
                  const float* outputPeak, int numSamples) noexcept;

    // One sample; the same as process() with numSamples 1.
    void pushSample (float inputPeak, float gainDb, bool hit, float outputPeak) noexcept
    {
        const auto hitFlag = (std::uint8_t) (hit ? 1 : 0);
        process (&inputPeak, &gainDb, &hitFlag, &outputPeak, 1);
    }

    // Message thread: copies up to maxFrames waiting frames, oldest first, into destination
    // and frees them. Returns the number copied.
    int read (SweepFrame* destination, int maxFrames) noexcept;

    int getNumReady() const noexcept { return sweepFifo.getNumReady(); }
    int getSamplesPerFrame() const noexcept { return samplesPerFrame; }

private:
    // Adds n samples that all belong to the current frame.
    void processWithinFrame (const float* inputPeak, const float* gainDb, const std::uint8_t* hit,
                             const float* outputPeak, int n) noexcept;
    void completeFrame() noexcept;

    juce::AbstractFifo sweepFifo { capacity };
    std::array<SweepFrame, capacity> sweepFrames {};

    int samplesPerFrame = 44;
    std::vector<float> decayPowers;  // decayPowers[k] = releaseCoefficient^(samplesPerFrame - k)
    int frameSampleCount = 0;
    float releaseCoefficient = 0.999f;
    float inputFollower = 0.0f;
    float outputFollower = 0.0f;
    float frameInputMax = 0.0f;
    float frameOutputMax = 0.0f;
    float frameGain = 0.0f;
    bool frameHit = false;
};

} // namespace ploom
