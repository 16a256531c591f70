/*
 * Raises audio to a higher rate through a chain of two-times allpass stages and brings it back,
 * handling two channels and both filter paths of each in one four-lane value. prepare designs the
 * filters, sizes the buffers and works out the delay that makes the total latency whole. processUp
 * passes the signal from buffer to buffer and returns a view of the last one, which the caller
 * changes in place. processDown then walks the same buffers in reverse and delays the result at
 * the base rate, so it needs a preceding processUp with the same number of samples. Filter states
 * carry over from block to block until reset.
 */
#include "kelvo/dsp/PolyphaseOversampling.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{

namespace
{
using Design = juce::dsp::FilterDesign<float>;

// The stage settings of juce::dsp::Oversampling's maximum-quality IIR constructor.
Design::IIRPolyphaseAllpassStructure designUp (int stage)
{
    // Stage 0 gets a width of 0.05 at -90 dB, stage 1 gets 0.10 at -80 dB. Later stages run at
    // higher rates, where the audio fills less of the band, so looser filters with fewer sections
    // will do.
    return Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.10f * (stage == 0 ? 0.5f : 1.0f),
                                                                   -90.0f + 10.0f * (float) stage);
}

Design::IIRPolyphaseAllpassStructure designDown (int stage)
{
    // The way down is looser still: 0.06 at -75 dB for stage 0, then 0.12 at -65 dB. The section
    // counts that result decide which specialisation runs, and processFourTimes depends on them
    // too.
    return Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.12f * (stage == 0 ? 0.5f : 1.0f),
                                                                   -75.0f + 10.0f * (float) stage);
}
} // namespace

//==============================================================================
void PolyphaseOversampling::Cascade::build (const Design::IIRPolyphaseAllpassStructure& structure)
{
    // JUCE's list: every direct-path coefficient, then the delayed path's after its unit
    // delay; the second half of the list is the delayed path.
    std::vector<float> list;
    for (int i = 0; i < structure.directPath.size(); ++i)
        list.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
    // The skipped unit delay is not lost: upsampling realises it by writing the delayed path to
    // the odd output sample, downsampling by holding that path's output in downDelay.
    for (int i = 1; i < structure.delayedPath.size(); ++i)
        list.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);

    // With an odd count the direct path gets the extra section: seven coefficients split into four
    // direct and three delayed.
    const auto delayedCount = list.size() / 2;
    const auto directCount = list.size() - delayedCount;

    coefficients.clear();
    for (size_t n = 0; n < directCount; ++n)
    {
        const auto direct = list[n];
        // In the padding section, output = 1 * x + 0 and the new state is x - x, so the state
        // stays zero and the lane remains a plain wire.
        const auto delayed = n < delayedCount ? list[directCount + n] : 1.0f;
        coefficients.push_back (Float4::set (direct, delayed, direct, delayed));
    }

    states.assign (coefficients.size(), Float4::broadcast (0.0f));
}

void PolyphaseOversampling::Cascade::reset() noexcept
{
    std::fill (states.begin(), states.end(), Float4::broadcast (0.0f));
}

//==============================================================================
void PolyphaseOversampling::FractionalDelay::setDelay (float delay) noexcept
{
    // As juce::dsp::DelayLine with Thiran interpolation.
    delay = std::clamp (delay, 0.0f, 8.0f);
    whole = (int) std::floor (delay);
    fraction = delay - (float) whole;

    // Moving one sample from the whole part to the fraction keeps the allpass in its well-behaved
    // range. A delay of 1.3 becomes whole 0 and fraction 1.3, giving an alpha of about -0.13.
    if (fraction < 0.618f && whole >= 1)
    {
        fraction++;
        whole--;
    }

    // Fractions from 0.618 to 1.618 keep alpha within about +-0.236, so the recursion in process
    // dies away quickly.
    alpha = (1 - fraction) / (1 + fraction);
}

void PolyphaseOversampling::FractionalDelay::reset() noexcept
{
    for (auto& h : history)
        h.fill (0.0f);

    previousOutput.fill (0.0f);
    position = 0;
}

// Handles one sample of one channel and leaves position alone. The caller must call advance() once
// after all channels, or they would write to different slots.
float PolyphaseOversampling::FractionalDelay::process (int channel, float x) noexcept
{
    auto& h = history[(size_t) channel];
    // Storing before reading lets a whole part of 0 pick up the current sample. The & 3 below
    // wraps negative indices within the four slots.
    h[(size_t) position] = x;

    const auto value1 = h[(size_t) ((position - whole) & 3)];
    const auto value2 = h[(size_t) ((position - whole - 1) & 3)];
    // A zero fraction would make alpha 1, and the recursion would then ring without decaying, so
    // that case takes the stored sample directly.
    const auto output = fraction == 0 ? value1 : value2 + alpha * (value1 - previousOutput[(size_t) channel]);
    previousOutput[(size_t) channel] = output;
    return output;
}

//==============================================================================
void PolyphaseOversampling::prepare (int numStages, int maximumBlockSize, juce::dsp::Oversampling<float>& reference)
{
    numStages = std::max (1, numStages);
    maximumBlockSize = std::max (1, maximumBlockSize);
    stages.resize ((size_t) numStages);

    for (int k = 0; k < numStages; ++k)
    {
        auto& stage = stages[(size_t) k];
        stage.up.build (designUp (k));
        stage.down.build (designDown (k));
        // Both channels are allocated even for mono, because the filters always write both lane
        // pairs. With blocks of 512, stage 0 holds 1024 samples and stage 1 holds 2048.
        stage.buffer.setSize (maxChannels, maximumBlockSize << (k + 1));
        stage.buffer.clear();
    }

    // One base-rate block is enough, since just the first stage's downsampler writes here. Its
    // size also limits the block length in processFourTimes.
    discard.assign ((size_t) maximumBlockSize, 0.0f);

    // JUCE's integer latency: a Thiran allpass adds the fraction up to the next whole sample
    // (or that plus one, when the fraction alone would be short).
    reference.setUsingIntegerLatency (false);
    const auto latency = reference.getLatencyInSamples();
    reference.setUsingIntegerLatency (true);

    // A latency of 3.2 needs 0.8 more to reach 4. A latency of 3.4 needs 0.6, which is too short
    // for the allpass, so it gets 1.6 and reaches 5. An already whole latency gives 1 here, which
    // is turned into no delay.
    auto delay = 1.0f - (latency - std::floor (latency));

    if (delay == 1.0f)
        delay = 0.0f;
    else if (delay < 0.618f)
        delay += 1.0f;

    fractionalDelay.active = delay > 0.0f;
    fractionalDelay.setDelay (delay);

    reset();
}

void PolyphaseOversampling::reset() noexcept
{
    // The sample buffers can keep their contents, because processUp overwrites them before
    // processDown reads them.
    for (auto& stage : stages)
    {
        stage.up.reset();
        stage.down.reset();
        stage.downDelay = Float4::broadcast (0.0f);
    }

    fractionalDelay.reset();
}

//==============================================================================
template <size_t Sections>
void PolyphaseOversampling::upsample (Cascade& cascade, const float* in0, const float* in1,
                                      float* out0, float* out1, int numSamples) noexcept
{
    // Working on local copies lets the compiler keep coefficients and states in registers. The
    // states must be written back after the loop, or the next block would continue from stale
    // ones.
    Float4 c[Sections], s[Sections];
    for (size_t n = 0; n < Sections; ++n)
    {
        c[n] = cascade.coefficients[n];
        s[n] = cascade.states[n];
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // Both paths of a channel take the same input sample. Each path yields one of the two
        // output samples, so no zeros need to be inserted and the filters run at the lower rate.
        auto x = Float4::set (in0[i], in0[i], in1[i], in1[i]);

        for (size_t n = 0; n < Sections; ++n)
            x = section (c[n], s[n], x);

        // Direct path to the even output sample, delayed path to the odd one.
        x.storePairs (out0 + 2 * i, out1 + 2 * i);
    }

    for (size_t n = 0; n < Sections; ++n)
        cascade.states[n] = s[n];
}

// Fallback for section counts without a specialisation. It updates the cascade's states directly,
// so nothing has to be copied back.
void PolyphaseOversampling::upsampleAny (Cascade& cascade, const float* in0, const float* in1,
                                         float* out0, float* out1, int numSamples) noexcept
{
    auto* c = cascade.coefficients.data();
    auto* s = cascade.states.data();
    const auto count = cascade.coefficients.size();

    for (int i = 0; i < numSamples; ++i)
    {
        auto x = Float4::set (in0[i], in0[i], in1[i], in1[i]);

        for (size_t n = 0; n < count; ++n)
            x = section (c[n], s[n], x);

        x.storePairs (out0 + 2 * i, out1 + 2 * i);
    }
}

// Each step consumes two input samples per channel, the even one in the direct lane and the odd
// one in the delayed lane. The delayed path's result is held until the next output, which supplies
// that path's unit delay.
template <size_t Sections>
void PolyphaseOversampling::downsample (Cascade& cascade, Float4& delay, const float* in0, const float* in1,
                                        float* out0, float* out1, int numSamples) noexcept
{
    Float4 c[Sections], s[Sections];
    for (size_t n = 0; n < Sections; ++n)
    {
        c[n] = cascade.coefficients[n];
        s[n] = cascade.states[n];
    }

    // Both paths pass low frequencies at unity gain, so their sum has to be halved to keep the
    // level.
    const auto half = Float4::broadcast (0.5f);
    auto d = delay;

    for (int i = 0; i < numSamples; ++i)
    {
        auto x = Float4::fromPairs (in0 + 2 * i, in1 + 2 * i);

        for (size_t n = 0; n < Sections; ++n)
            x = section (c[n], s[n], x);

        // (previous delayed-path output + direct-path output) / 2, in lanes 0 and 2.
        const auto y = (d + x) * half;
        out0[i] = y.lane0();
        out1[i] = y.lane2();
        d = x.oddLanesDoubled();
    }

    // The held output belongs to the filter state as much as the sections do; losing it would
    // cause a jump at the block boundary.
    delay = d;
    for (size_t n = 0; n < Sections; ++n)
        cascade.states[n] = s[n];
}

// Follows the same steps as downsample for other section counts, updating the states and the held
// output through their references.
void PolyphaseOversampling::downsampleAny (Cascade& cascade, Float4& delay, const float* in0, const float* in1,
                                           float* out0, float* out1, int numSamples) noexcept
{
    auto* c = cascade.coefficients.data();
    auto* s = cascade.states.data();
    const auto count = cascade.coefficients.size();
    const auto half = Float4::broadcast (0.5f);

    for (int i = 0; i < numSamples; ++i)
    {
        auto x = Float4::fromPairs (in0 + 2 * i, in1 + 2 * i);

        for (size_t n = 0; n < count; ++n)
            x = section (c[n], s[n], x);

        const auto y = (delay + x) * half;
        out0[i] = y.lane0();
        out1[i] = y.lane2();
        delay = x.oddLanesDoubled();
    }
}

//==============================================================================
juce::dsp::AudioBlock<float> PolyphaseOversampling::processUp (const juce::dsp::AudioBlock<const float>& input) noexcept
{
    const auto numChannels = std::min ((int) input.getNumChannels(), maxChannels);
    auto numSamples = (int) input.getNumSamples();

    if (stages.empty() || numChannels <= 0)
        return {};

    const auto* in0 = input.getChannelPointer (0);
    // For mono this is channel 0 again, so the second lane pair repeats the first.
    const auto* in1 = input.getChannelPointer ((size_t) numChannels - 1);

    for (auto& stage : stages)
    {
        // Input longer than the prepared block size is cut to what the buffer can hold, and the
        // returned block is shorter accordingly.
        numSamples = std::min (numSamples, stage.buffer.getNumSamples() / 2);
        auto* out0 = stage.buffer.getWritePointer (0);
        auto* out1 = stage.buffer.getWritePointer (1);

        // A section count known at compile time lets the inner loop be unrolled; the default case
        // handles the remaining sizes.
        switch (stage.up.coefficients.size())
        {
            case 2: upsample<2> (stage.up, in0, in1, out0, out1, numSamples); break;
            case 3: upsample<3> (stage.up, in0, in1, out0, out1, numSamples); break;
            case 4: upsample<4> (stage.up, in0, in1, out0, out1, numSamples); break;
            case 5: upsample<5> (stage.up, in0, in1, out0, out1, numSamples); break;
            default: upsampleAny (stage.up, in0, in1, out0, out1, numSamples); break;
        }

        in0 = out0;
        in1 = out1;
        numSamples *= 2;
    }

    return juce::dsp::AudioBlock<float> (stages.back().buffer).getSubsetChannelBlock (0, (size_t) numChannels)
                                                              .getSubBlock (0, (size_t) numSamples);
}

void PolyphaseOversampling::processDown (juce::dsp::AudioBlock<float>& output) noexcept
{
    const auto numChannels = std::min ((int) output.getNumChannels(), maxChannels);
    const auto numSamples = (int) output.getNumSamples();

    if (stages.empty() || numChannels <= 0)
        return;

    // From the highest rate down: each stage reads its own buffer and writes the buffer of
    // the stage below it; the first stage writes the output.
    for (auto k = (int) stages.size(); --k >= 0;)
    {
        auto& stage = stages[(size_t) k];
        // This counts the samples the stage writes, half of what it reads: for 512 output samples,
        // stage 1 turns 2048 into 1024. The limit also keeps stage 0 within discard.
        const auto count = std::min (numSamples << k, stage.buffer.getNumSamples() / 2);
        const auto* in0 = stage.buffer.getReadPointer (0);
        const auto* in1 = stage.buffer.getReadPointer (1);
        float* out0 = output.getChannelPointer (0);
        float* out1 = numChannels > 1 ? output.getChannelPointer (1) : discard.data(); // mono: lanes 2, 3 unused

        if (k > 0)
        {
            // The lower buffer can be overwritten, since its upsampled contents have already been
            // passed on to the stage above.
            out0 = stages[(size_t) k - 1].buffer.getWritePointer (0);
            out1 = stages[(size_t) k - 1].buffer.getWritePointer (1);
        }

        switch (stage.down.coefficients.size())
        {
            case 2: downsample<2> (stage.down, stage.downDelay, in0, in1, out0, out1, count); break;
            case 3: downsample<3> (stage.down, stage.downDelay, in0, in1, out0, out1, count); break;
            case 4: downsample<4> (stage.down, stage.downDelay, in0, in1, out0, out1, count); break;
            case 5: downsample<5> (stage.down, stage.downDelay, in0, in1, out0, out1, count); break;
            default: downsampleAny (stage.down, stage.downDelay, in0, in1, out0, out1, count); break;
        }
    }

    // The null pointer for mono is not dereferenced, because the channel loop stops at
    // numChannels.
    applyFractionalDelay (output.getChannelPointer (0), numChannels > 1 ? output.getChannelPointer (1) : nullptr,
                          numChannels, numSamples);
}

void PolyphaseOversampling::applyFractionalDelay (float* out0, float* out1, int numChannels, int numSamples) noexcept
{
    if (! fractionalDelay.active)
        return;

    float* outputs[] = { out0, out1 };

    // Samples form the outer loop because the channels share one history position, which may
    // advance once per sample.
    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            outputs[ch][i] = fractionalDelay.process (ch, outputs[ch][i]);

        fractionalDelay.advance();
    }
}

} // namespace kelvo
