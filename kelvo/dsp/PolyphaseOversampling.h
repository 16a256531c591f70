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

    // Two stages (4x): up, a shaping step at the high rate and down again, in place, with
    // exactly the arithmetic of processUp, shaping the returned block and processDown. For
    // each base-rate sample i it calls shape (first, second, i), where first holds the
    // oversampled samples 4i and 4i + 1 (channel 0 in lanes 0 and 1, channel 1 in lanes 2
    // and 3) and second the samples 4i + 2 and 4i + 3; shape may change them. A mono block
    // has channel 0 in all four lanes. Computed one base-rate sample at a time through all
    // four filters, so that the processor overlaps their dependency chains: each filter
    // alone is a chain of recursions that keeps most of its units waiting.
    //
    // Returns false, having done nothing, unless this has the two stages of JUCE's 4x design.
    template <typename Shape>
    bool processFourTimes (juce::dsp::AudioBlock<float>& block, Shape&& shape) noexcept
    {
        if (stages.size() != 2 || stages[0].up.coefficients.size() != 4 || stages[1].up.coefficients.size() != 3
            || stages[1].down.coefficients.size() != 2 || stages[0].down.coefficients.size() != 3)
            return false;

        const auto numChannels = std::min ((int) block.getNumChannels(), maxChannels);
        const auto numSamples = (int) std::min (block.getNumSamples(), discard.size());

        if (numChannels <= 0 || numSamples <= 0)
            return true;

        auto* channel0 = block.getChannelPointer (0);
        auto* channel1 = numChannels > 1 ? block.getChannelPointer (1) : discard.data();
        const auto* in1 = numChannels > 1 ? channel1 : channel0;

        fourTimes<4, 3, 2, 3> (channel0, in1, channel0, channel1, numSamples, shape);
        return true;
    }

private:
    // One allpass section: the arithmetic of JUCE's stages, operation for operation.
    static Float4 section (Float4 coefficient, Float4& state, Float4 input) noexcept
    {
        const auto output = coefficient * input + state;
        state = input - coefficient * output;
        return output;
    }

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
    void applyFractionalDelay (float* out0, float* out1, int numChannels, int numSamples) noexcept;

    template <size_t Up0, size_t Up1, size_t Down1, size_t Down0, typename Shape>
    void fourTimes (const float* in0, const float* in1, float* out0, float* out1, int numSamples, Shape& shape) noexcept
    {
        Float4 cu0[Up0], su0[Up0], cu1[Up1], su1[Up1], cd1[Down1], sd1[Down1], cd0[Down0], sd0[Down0];
        const auto load = [] (const Cascade& cascade, Float4* c, Float4* s, size_t count)
        {
            for (size_t n = 0; n < count; ++n)
            {
                c[n] = cascade.coefficients[n];
                s[n] = cascade.states[n];
            }
        };
        load (stages[0].up, cu0, su0, Up0);
        load (stages[1].up, cu1, su1, Up1);
        load (stages[1].down, cd1, sd1, Down1);
        load (stages[0].down, cd0, sd0, Down0);

        const auto half = Float4::broadcast (0.5f);
        auto delay1 = stages[1].downDelay, delay0 = stages[0].downDelay;

        // The fractional delay on both channels at once (lanes 0 and 2), in this loop too, so
        // that its recursion overlaps the filters' as well.
        auto& fd = fractionalDelay;
        const auto thiran = fd.active && fd.fraction != 0.0f;
        const auto alpha = Float4::broadcast (fd.alpha);
        Float4 history[4];
        for (size_t k = 0; k < 4; ++k)
            history[k] = Float4::set (fd.history[0][k], 0.0f, fd.history[1][k], 0.0f);
        auto previous = Float4::set (fd.previousOutput[0], 0.0f, fd.previousOutput[1], 0.0f);
        auto position = fd.position;

        for (int i = 0; i < numSamples; ++i)
        {
            // Up: the first stage gives the two half-rate samples, the second two each of those.
            auto x = Float4::set (in0[i], in0[i], in1[i], in1[i]);
            for (size_t n = 0; n < Up0; ++n)
                x = section (cu0[n], su0[n], x);

            auto first = x.evenLanesDoubled(), second = x.oddLanesDoubled();
            for (size_t n = 0; n < Up1; ++n)
                first = section (cu1[n], su1[n], first);
            for (size_t n = 0; n < Up1; ++n)
                second = section (cu1[n], su1[n], second);

            shape (first, second, i);

            // Down: each pair of high-rate samples gives one half-rate sample, and those two one.
            for (size_t n = 0; n < Down1; ++n)
                first = section (cd1[n], sd1[n], first);
            const auto halfRate0 = (delay1 + first) * half;
            delay1 = first.oddLanesDoubled();

            for (size_t n = 0; n < Down1; ++n)
                second = section (cd1[n], sd1[n], second);
            const auto halfRate1 = (delay1 + second) * half;
            delay1 = second.oddLanesDoubled();

            auto y = Float4::evenLanesOf (halfRate0, halfRate1);
            for (size_t n = 0; n < Down0; ++n)
                y = section (cd0[n], sd0[n], y);
            auto out = (delay0 + y) * half;
            delay0 = y.oddLanesDoubled();

            if (fd.active)
            {
                history[position] = out;
                const auto value1 = history[(position - fd.whole) & 3];
                const auto value2 = history[(position - fd.whole - 1) & 3];
                out = thiran ? value2 + alpha * (value1 - previous) : value1;
                previous = out;
                position = (position + 1) & 3;
            }

            out0[i] = out.lane0();
            out1[i] = out.lane2();
        }

        for (size_t k = 0; k < 4; ++k)
        {
            fd.history[0][k] = history[k].lane0();
            fd.history[1][k] = history[k].lane2();
        }
        fd.previousOutput = { previous.lane0(), previous.lane2() };
        fd.position = position;

        const auto store = [] (Cascade& cascade, const Float4* s, size_t count)
        {
            for (size_t n = 0; n < count; ++n)
                cascade.states[n] = s[n];
        };
        store (stages[0].up, su0, Up0);
        store (stages[1].up, su1, Up1);
        store (stages[1].down, sd1, Down1);
        store (stages[0].down, sd0, Down0);
        stages[1].downDelay = delay1;
        stages[0].downDelay = delay0;
    }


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
