/*
 * Blends an oversampled, soft-clipped copy of the signal into a delayed plain copy, sample by
 * sample. process copies the input to scratch, where the oversampler's callback clips it and
 * records a flag per sample; it then delays the channels in place and crossfades the two by
 * envelope times blend. The flags drive the envelope, which follows the peaks, while blend fades
 * the whole stage in and out with the switches. Both carry over between calls, and prepare must
 * run first because it sizes the buffers.
 */
#include "ploom/engine/ClipStage.h"

#include <algorithm>
#include <cmath>

namespace ploom
{

namespace
{
constexpr float flagThreshold = 0.75f;
constexpr float knee = 0.8f;
constexpr float envelopeFloor = 0.0001f;
constexpr float blendSeconds = 0.02f;
} // namespace

float ClipStage::softClip (float v) noexcept
{
    const auto a = std::abs (v);

    if (a < knee)
        return v;

    // The slope is 1 at the knee, so the curve joins the straight part without a corner. For v =
    // -1.0 the excess is 0.2, tanh (1) is about 0.762, and the result is about -0.952.
    return std::copysign (knee + 0.2f * std::tanh ((a - knee) / 0.2f), v);
}

void ClipStage::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    blockSize = std::max (1, newBlockSize);

    // Time constants of 20 microseconds and 2 ms. At 44100 Hz they give about 0.32 and 0.989 per
    // sample.
    attack = (float) std::exp (-1.0 / (0.00002 * sampleRate));
    release = (float) std::exp (-1.0 / (0.002 * sampleRate));
    flags.assign ((size_t) blockSize, 0);

    oversampler.prepare (2, blockSize, false);
    oversampler.setFactorIndex (oversamplingIndex);
    latency = oversampler.getLatencySamples (oversamplingIndex);

    compensation.setSize (2, latency + 1 + blockSize); // room for a chunk: see DelayLine::processBlock
    // The delay must equal the oversampler's latency, or the crossfade would mix two copies
    // shifted in time.
    compensation.setDelayNow (latency);

    scratch.setSize (2, blockSize);
    scratch.clear();
}

void ClipStage::reset (bool anySwitchOn)
{
    envelope = 0.0f;
    oversampler.reset();
    compensation.reset();
    blend = anySwitchOn ? 1.0f : 0.0f;
}

void ClipStage::clipOversampled (kelvo::Float4& samples) noexcept
{
    float values[4];
    samples.store (values);

    // A group gets here from 0.75 on, but values below the knee at 0.8 stay as they are. The
    // envelope thus starts to open slightly before the curve bends.
    for (auto& v : values)
        if (std::abs (v) >= knee)
            v = softClip (v);

    samples = kelvo::Float4::load (values);
}

void ClipStage::storePeaks (float* const* channels, int numChannels, int numSamples, bool limit, float* outputPeak) noexcept
{
    if (limit)
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                channels[ch][i] = std::min (std::max (channels[ch][i], -1.0f), 1.0f);

    const auto* left = channels[0];
    // With one channel this is the left channel again, so the maximum below is simply its own
    // level.
    const auto* right = channels[numChannels - 1];

    for (int i = 0; i < numSamples; ++i)
    {
        const auto a = std::abs (left[i]), b = std::abs (right[i]);
        outputPeak[i] = a > b ? a : b;
    }
}

void ClipStage::process (float* const* channels, int numChannels, int numSamples,
                         bool softClipOn, bool clipGuardOn, bool firstBlock, float* outputPeak) noexcept
{
    numSamples = std::min (numSamples, blockSize);
    numChannels = std::min (numChannels, 2);

    if (numSamples <= 0 || numChannels <= 0)
        return;

    const auto target = softClipOn || clipGuardOn ? 1.0f : 0.0f;

    if (firstBlock)
        blend = target;

    // Stays true after both switches go off until blend has faded to 0, so the stage does not cut
    // out abruptly.
    const auto active = blend > 0.0f || target > 0.0f;
    bool flagged = false;

    if (active)
    {
        if (blend <= 0.0f)
            oversampler.reset(); // the stage was idle: start the filters from silence

        // Must come before the delay below, which overwrites channels: the oversampled path adds
        // its own latency and needs the undelayed input.
        for (int ch = 0; ch < numChannels; ++ch)
            scratch.copyFrom (ch, 0, channels[ch], numSamples);

        juce::dsp::AudioBlock<float> block (scratch.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);
        auto* flag = flags.data();
        const auto flagLevel = kelvo::Float4::broadcast (flagThreshold);

        // Soft-clips the four oversampled samples of each sample and flags the sample when one
        // of them reached the flag level (rare: one look at all of them settles it).
        oversampler.processFourTimes (block, [&] (kelvo::Float4& first, kelvo::Float4& second, int i)
        {
            const auto reached = kelvo::Float4::anyAtLeast (kelvo::Float4::max (first.abs(), second.abs()), flagLevel);
            // Zeros are written too, because the vector still holds the previous block's flags and
            // the loop below reads one per sample.
            flag[i] = reached ? 1 : 0;

            if (reached)
            {
                flagged = true;
                clipOversampled (first);
                clipOversampled (second);
            }
        });
    }

    // The unclipped path, aligned with the oversampled one.
    compensation.processBlock (channels, numChannels, numSamples);

    // Idle, or active with nothing to blend in: no flag, the envelope closed and the blend
    // at rest, so every sample is the unclipped one (limited when Clip Guard is on).
    if (! active || (! flagged && envelope == 0.0f && blend == target))
    {
        storePeaks (channels, numChannels, numSamples, active && clipGuardOn, outputPeak);
        return;
    }

    // A full fade takes 20 ms, which is 882 samples at 44100 Hz.
    const auto step = 1.0f / (blendSeconds * (float) sampleRate);
    const auto* clipped0 = scratch.getReadPointer (0);
    const auto* clipped1 = scratch.getReadPointer (numChannels > 1 ? 1 : 0);

    for (int i = 0; i < numSamples; ++i)
    {
        // From 0 at 44100 Hz, the first flagged sample lifts the envelope to about 0.68 and the
        // second to about 0.90. Below the floor it snaps to exactly 0, which the early return
        // above tests for.
        if (flags[(size_t) i] != 0)
            envelope = 1.0f + attack * (envelope - 1.0f);
        else if (envelope < envelopeFloor)
            envelope = 0.0f;
        else
            envelope *= release;

        blend = target > blend ? std::min (blend + step, target) : std::max (blend - step, target);
        const auto amount = envelope * blend;

        const float* clipped[] = { clipped0, clipped1 };
        float peak = 0.0f;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto y = channels[ch][i];
            y = y + (clipped[ch][i] - y) * amount;

            // Needed after the blend, since a partly open envelope lets overshoot through: 1.5
            // against a clipped 1.0 at amount 0.68 still gives 1.16.
            if (clipGuardOn)
                y = std::clamp (y, -1.0f, 1.0f);

            channels[ch][i] = y;
            peak = std::max (peak, std::abs (y));
        }

        outputPeak[i] = peak;
    }
}

} // namespace ploom
