#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstddef>
#include <atomic>

namespace kelvo
{

// Levels the processed signal to the loudness of the dry signal so that a bypass comparison
// is fair. Both signals are K-weighted (BS.1770 pre-filter and RLB high-pass, in double
// precision), their mean squares are compared over the last 3 s in 100 ms blocks, gated at
// -70 LUFS, and the processed signal gets the difference, clamped to +-24 dB and smoothed
// with a 1.5 s time constant.
//
// Audio thread only, except getGainDb(), which the editor may read from any thread.
class LoudnessMatcher
{
public:
    static constexpr int ringBlocks = 30;        // 3 s of 100 ms blocks
    static constexpr int minimumBlocks = 5;      // 500 ms measured before the target moves
    static constexpr double maximumDb = 24.0;

    // One K-weighting stage in transposed direct form II.
    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };

    // The two K-weighting stages (shelf, then high-pass) for a sample rate.
    struct Weighting
    {
        Biquad shelf, highPass;
    };

    static Weighting designWeighting (double sampleRate) noexcept;

    LoudnessMatcher();

    // Designs the filters for the rate, puts gain and target back to unity and clears the
    // measurement. Does not allocate.
    void prepare (double sampleRate) noexcept;

    // Clears the filter states and the measurement; the gain and its target stay.
    void reset() noexcept;

    // Measures dry against processed and scales processed in place, on
    // min(numChannels, 2, channels of each buffer) channels and numSamples samples.
    // With matchOn false the gain glides back to unity without measuring; once there the
    // call returns without touching the audio.
    void process (const juce::AudioBuffer<float>& dry, juce::AudioBuffer<float>& processed,
                  int numChannels, int numSamples, bool matchOn) noexcept;

    // The gain last applied, in dB (0 at unity).
    float getGainDb() const noexcept { return publishedGainDb.load(); }

    double getTargetGain() const noexcept { return target; }
    double getGain() const noexcept { return gain; }
    int getBlockLength() const noexcept { return blockLength; }

private:
    struct State
    {
        double s1 = 0.0, s2 = 0.0;
    };

    // Both stages on one sample of one channel, through the given states.
    double weigh (double x, State& shelfState, State& highPassState) const noexcept;
    void completeBlock() noexcept;

    Weighting weighting;
    std::array<std::array<State, 2>, 2> dryStates {}, processedStates {}; // [stage][channel]

    int blockLength = 4410;
    int blockCount = 0;
    double dryBlockSum = 0.0, processedBlockSum = 0.0;
    std::array<double, ringBlocks> dryRing {}, processedRing {};
    int ringIndex = 0;
    int ringFill = 0;

    bool measuring = false;
    double gain = 1.0;
    double target = 1.0;
    double smoothingCoefficient = 0.00001;

    std::atomic<float> publishedGainDb { 0.0f };
};

} // namespace kelvo
