#pragma once

#include "kelvo/dsp/Float4.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <vector>

namespace kelvo
{

// JUCE's maximum-quality polyphase IIR oversampling with integer latency (the filters of
// juce::dsp::Oversampling: the same designs, coefficients, arithmetic and fractional-delay
// compensation), computed for up to two channels at once. JUCE runs each channel and each
// allpass path on its own, with the filter states in memory; here both channels and both
// polyphase paths of a stage share one four-lane register, so 4x oversampling costs a
// fraction of the time for the same samples.
//
// Unlike JUCE it does not snap tiny filter states to zero at the end of each block (the
// audio thread runs with denormals flushed), so its output never depends on how the audio
// was split into blocks.
class PolyphaseOversampling
{
public:
    static constexpr int maxChannels = 2;

    // numStages two-times stages (factor 2^numStages). reference is the matching JUCE
    // oversampler (numStages stages, IIR, maximum quality, integer latency); its latency
    // decides the compensating fractional delay. Allocates.
    void prepare (int numStages, int maximumBlockSize, juce::dsp::Oversampling<float>& reference);
    void reset() noexcept;

    int getFactor() const noexcept { return 1 << (int) stages.size(); }

    // Up to two channels of base-rate audio in, the oversampled block out (owned here).
    juce::dsp::AudioBlock<float> processUp (const juce::dsp::AudioBlock<const float>& input) noexcept;

    // Downsamples the block returned by processUp (processed in place) into output.
    void processDown (juce::dsp::AudioBlock<float>& output) noexcept;

private:
    // One allpass cascade with its lanes: channel 0 direct path, channel 0 delayed path,
    // channel 1 direct path, channel 1 delayed path. The delayed path has at most as many
    // sections as the direct one; missing sections have the coefficient 1, which with a
    // zero state passes the sample through unchanged.
    struct Cascade
    {
        std::vector<Float4> coefficients, states;

        void build (const juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure&);
        void reset() noexcept;
    };

    template <size_t Sections>
    static void upsample (Cascade&, const float* in0, const float* in1, float* out0, float* out1, int numSamples) noexcept;
    template <size_t Sections>
    static void downsample (Cascade&, Float4& delay, const float* in0, const float* in1, float* out0, float* out1, int numSamples) noexcept;
    static void upsampleAny (Cascade&, const float* in0, const float* in1, float* out0, float* out1, int numSamples) noexcept;
    static void downsampleAny (Cascade&, Float4& delay, const float* in0, const float* in1, float* out0, float* out1, int numSamples) noexcept;

    struct Stage
    {
        Cascade up, down;
        Float4 downDelay {};                // the delayed path's previous output, lanes 1 and 3
        juce::AudioBuffer<float> buffer;    // this stage's output at its doubled rate
    };

    // First-order Thiran allpass that makes the latency whole, as JUCE's integer latency.
    struct FractionalDelay
    {
        bool active = false;
        int whole = 0;
        float fraction = 0.0f, alpha = 0.0f;
        std::array<std::array<float, 4>, maxChannels> history {};
        std::array<float, maxChannels> previousOutput {};
        int position = 0;

        void setDelay (float delay) noexcept;
        void reset() noexcept;
        float process (int channel, float x) noexcept;
        void advance() noexcept { position = (position + 1) & 3; }
    };

    std::vector<Stage> stages;
    FractionalDelay fractionalDelay;
    std::vector<float> discard; // the unused second lane pair of mono audio
};

} // namespace kelvo
