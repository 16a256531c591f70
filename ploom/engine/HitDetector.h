#pragma once

#include "kelvo/dsp/Float4.h"
#include "ploom/engine/SlidingMaximum.h"

#include <cstdint>
#include <vector>

namespace ploom
{

// Finds the hits in the audio and computes, per sample, the shaping gain that Attack and
// Sustain ask for. A 12 Hz high-passed peak detector feeds a 30 ms sliding maximum and four
// envelope followers: the onset measure is how far a fast follower leads the Speed
// follower, the tail measure how far the Length follower stands above a 30 ms one. Both
// channels are linked: one gain for the pair.
//
// The work is split: the recursive parts (detector and followers; tail state, gain smoothing
// and hit detection) run sample by sample, while the logarithms, hyperbolic tangents and the
// dB-to-gain conversion run in loops over short groups of samples that the compiler
// vectorises. The two recursive parts are interleaved a group apart (the followers of one
// group beside the gain of the group before), so that the processor overlaps their
// dependency chains.
class HitDetector
{
public:
    struct Settings
    {
        float attack = 0.0f;    // percent, -100..100
        float sustain = 0.0f;   // percent, -100..100
        float speedMs = 15.0f;  // attack time of the onset detector
        float lengthMs = 250.0f; // release time of the tail detector and Sustain window
    };

    // Allocates: call from prepare. blockSize is the longest chunk process() will get.
    void prepare (double sampleRate, int blockSize);
    void reset();

    // Primes the followers from the first milliseconds of audio at the next chunk, so that
    // audio that starts loud does not count as a hit.
    void requestWarmStart() noexcept { warmStartRequested = true; }
    // The audio starts after silence: no priming, the followers start at rest, so a hit on the
    // very first sample counts in full.
    void startAfterSilence() noexcept { warmStartRequested = false; }

    // Analyses numSamples (<= blockSize) samples of numChannels (1 or 2) channels.
    void process (const float* const* channels, int numChannels, int numSamples, const Settings&) noexcept;

    // Two detectors, each on one channel of its own, with the same settings: the same results
    // as a.process and b.process, computed side by side so that the processor overlaps the
    // two detectors' dependency chains.
    static void processPair (HitDetector& a, const float* inA, HitDetector& b, const float* inB, int numSamples,
                             const Settings&) noexcept;

    // Per-sample results of the last process() call (input peaks: not after processPair).
    const float* getInputPeaks() const noexcept { return inputPeak.data(); }
    const float* getGainDb() const noexcept { return gainDb.data(); }
    const float* getGains() const noexcept { return gain.data(); }
    const std::uint8_t* getHits() const noexcept { return hits.data(); }
    bool gainIsUnity() const noexcept { return unityGain; } // every gain of the chunk is exactly 1

    int getBlockSize() const noexcept { return blockSize; }

private:
    struct Coefficients
    {
        float fast, speed, slow60, length, ref30, up, down;
    };

    // Detector state in locals for the length of a chunk.
    struct FollowerState
    {
        float lp0, lp1;
        kelvo::Float4 levels;
        SlidingMaximum::Cursor window;
    };

    struct GainState
    {
        float gain;
        bool inTail;
        int counter;
        bool armed;
    };

    struct Constants
    {
        float highPass;
        kelvo::Float4 rising, falling;
        float windowSlope, windowOffset, up, down;
    };

    void updateCoefficients (const Settings&) noexcept;
    // The start of every chunk: a requested warm start, the coefficients and this chunk's constants.
    Constants beginChunk (const Settings&) noexcept;
    FollowerState loadFollower() noexcept;
    void storeFollower (const FollowerState&) noexcept;
    GainState loadGain() const noexcept;
    void storeGain (const GainState&) noexcept;
    template <int NumChannels>
    void run (const float* const* channels, int numSamples, const Constants&, float attack, float sustain) noexcept;
    static void runPair (HitDetector& a, const Constants& ka, const float* inA, HitDetector& b, const Constants& kb,
                         const float* inB, int numSamples, float attack, float sustain) noexcept;
    template <int NumChannels, bool WarmStart, bool KeepPeak = true>
    void followStep (FollowerState&, const Constants&, const float* in0, const float* in1, int i) noexcept;
    void gainStep (GainState&, const Constants&, int i) noexcept;
    void warmStartStep (const float* x, int numChannels, float peak) noexcept;
    void computeTerms (int start, int end, float attack, float sustain) noexcept;
    void convertGain (int numSamples) noexcept;

    double sampleRate = 44100.0;
    float rate = 44100.0f;
    int blockSize = 0;
    float highPassCoefficient = 0.0f;
    int warmWindow5 = 1, warmWindow15 = 1, warmEnd = 1;

    // Coefficients, recomputed only when the settings they depend on change.
    Coefficients coeffs {};
    float coeffSpeedMs = -1.0f, coeffLengthMs = -1.0f;

    // Detector state.
    SlidingMaximum slidingMax;
    float lowPass[2] {};
    float followFast = 0.0f, followSpeed = 0.0f, followTail = 0.0f, followRef = 0.0f;
    float smoothedGain = 0.0f; // dB
    bool inTail = false;
    int tailCounter = 0;
    bool hitArmed = true;

    // Warm start.
    bool warmStartRequested = true;
    bool warmRunning = false;
    int warmCount = 0;
    float warmLargest = 0.0f, warmEarly = 0.0f;
    double warmSums[2] {};
    float warmPeaks[2] {};

    // Per-sample work arrays, sized to the block.
    std::vector<float> inputPeak, detected, onsetRatio, tailRatio;
    std::vector<float> onsetDb, tailDb, onsetTerm, tailTerm, gainDb, gain;
    std::vector<std::uint8_t> hits;
    bool unityGain = true;
};

} // namespace ploom
