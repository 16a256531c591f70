/*
 * Follows the loudness difference between a dry and a processed signal and scales the processed
 * one to match. process() filters both with the K-weighting and sums their squares into blocks of
 * 0.1 s; completeBlock() turns a ring of recent blocks into a target, which the gain approaches
 * sample by sample. prepare() has to come first, since filters, block length and smoothing are
 * derived from the sample rate.
 */
#include "kelvo/dsp/LoudnessMatcher.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{

namespace
{
// Mean square of the K-weighted signal at -70 LUFS (the absolute gate of BS.1770).
const double gateMeanSquare = std::pow (10.0, -6.9309);

// Below this distance from unity the gain counts as home.
constexpr double unityTolerance = 0.00001;
} // namespace

// Both sections come from the bilinear transform with k = tan (pi * f / sampleRate). Dividing the
// feedback terms by a0 lets weigh() leave a0 out.
LoudnessMatcher::Weighting LoudnessMatcher::designWeighting (double sampleRate) noexcept
{
    Weighting w;

    {
        // High shelf, about +4 dB above about 1682 Hz.
        const auto k = std::tan (5284.078578647628 / sampleRate);
        const auto vh = std::pow (10.0, 0.19999219269866736);
        const auto vb = std::pow (vh, 0.4996667741545416);
        const auto q = 0.7071752369554196;
        const auto a0 = 1.0 + k / q + k * k;
        w.shelf.b0 = (vh + vb * k / q + k * k) / a0;
        w.shelf.b1 = 2.0 * (k * k - vh) / a0;
        w.shelf.b2 = (vh - vb * k / q + k * k) / a0;
        w.shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        w.shelf.a2 = (1.0 - k / q + k * k) / a0;
    }

    {
        // High-pass at about 38 Hz; its numerator is left unnormalised, as in BS.1770.
        const auto k = std::tan (119.8061151453059 / sampleRate);
        const auto q = 0.5003270373238773;
        const auto a0 = 1.0 + k / q + k * k;
        w.highPass.b0 = 1.0;
        w.highPass.b1 = -2.0;
        w.highPass.b2 = 1.0;
        w.highPass.a1 = 2.0 * (k * k - 1.0) / a0;
        w.highPass.a2 = (1.0 - k / q + k * k) / a0;
    }

    return w;
}

LoudnessMatcher::LoudnessMatcher()
    : weighting (designWeighting (44100.0))
{
}

void LoudnessMatcher::prepare (double sampleRate) noexcept
{
    weighting = designWeighting (sampleRate);
    blockLength = std::max (1, (int) std::lround (0.1 * sampleRate));
    gain = 1.0;
    target = 1.0;
    // One-pole smoothing with a time constant of 1.5 s: a step in target is about 63% covered
    // after that time.
    smoothingCoefficient = 1.0 - std::exp (-1.0 / (1.5 * sampleRate));
    reset();
    publishedGainDb.store (0.0f);
}

// gain and target are kept, so a restarted measurement glides on from the present gain instead of
// jumping to unity.
void LoudnessMatcher::reset() noexcept
{
    dryStates = {};
    processedStates = {};
    blockCount = 0;
    dryBlockSum = 0.0;
    processedBlockSum = 0.0;
    dryRing = {};
    processedRing = {};
    ringIndex = 0;
    ringFill = 0;
}

double LoudnessMatcher::weigh (double x, State& shelfState, State& highPassState) const noexcept
{
    const auto& f = weighting.shelf;
    const auto y1 = f.b0 * x + shelfState.s1;
    // s1 must be updated before s2, because it needs the s2 of the previous sample.
    shelfState.s1 = f.b1 * x - f.a1 * y1 + shelfState.s2;
    shelfState.s2 = f.b2 * x - f.a2 * y1;

    const auto& h = weighting.highPass;
    const auto y2 = h.b0 * y1 + highPassState.s1;
    highPassState.s1 = h.b1 * y1 - h.a1 * y2 + highPassState.s2;
    highPassState.s2 = h.b2 * y1 - h.a2 * y2;
    return y2;
}

void LoudnessMatcher::completeBlock() noexcept
{
    dryRing[(std::size_t) ringIndex] = dryBlockSum;
    processedRing[(std::size_t) ringIndex] = processedBlockSum;
    dryBlockSum = 0.0;
    processedBlockSum = 0.0;
    blockCount = 0;
    ringIndex = (ringIndex + 1) % ringBlocks;
    ringFill = std::min (ringFill + 1, ringBlocks);

    if (ringFill < minimumBlocks)
        return;

    double dry = 0.0, processed = 0.0;

    for (int b = 0; b < ringFill; ++b)
    {
        dry += dryRing[(std::size_t) b];
        processed += processedRing[(std::size_t) b];
    }

    const auto n = (double) ringFill * (double) blockLength;

    // When either signal is below the gate, target holds its last value. The gate also keeps zero
    // out of the division and the logarithm.
    if (dry / n >= gateMeanSquare && processed / n >= gateMeanSquare)
    {
        // A dry mean square of 0.04 against 0.16 gives 10 * log10 (0.25), about -6 dB, hence a
        // gain of 0.5 if maximumDb allows it.
        const auto d = std::clamp ((float) (10.0 * std::log10 (dry / processed)), (float) -maximumDb, (float) maximumDb);
        target = std::pow (10.0, (double) d / 20.0);
    }
}

void LoudnessMatcher::process (const juce::AudioBuffer<float>& dry, juce::AudioBuffer<float>& processed,
                               int numChannels, int numSamples, bool matchOn) noexcept
{
    if (! matchOn)
    {
        measuring = false;
        target = 1.0;

        // The smoothing only approaches 1, so a tolerance ends the glide, about 16 s from a gain
        // of 0.5. After that the audio is left untouched.
        if (std::abs (gain - 1.0) < unityTolerance)
        {
            gain = 1.0;
            publishedGainDb.exchange (0.0f);
            return;
        }
    }
    else if (! measuring)
    {
        reset();
        measuring = true;
    }

    const auto n = std::min ({ numChannels, 2, dry.getNumChannels(), processed.getNumChannels() });
    numSamples = std::min ({ numSamples, dry.getNumSamples(), processed.getNumSamples() });

    const float* dryData[2] = {};
    float* processedData[2] = {};

    for (int c = 0; c < n; ++c)
    {
        dryData[c] = dry.getReadPointer (c);
        processedData[c] = processed.getWritePointer (c);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        if (measuring)
        {
            for (int c = 0; c < n; ++c)
            {
                // Measured before the gain is applied below, so the gain does not feed back into
                // its own measurement.
                const auto d = weigh ((double) dryData[c][i], dryStates[0][(std::size_t) c], dryStates[1][(std::size_t) c]);
                const auto p = weigh ((double) processedData[c][i], processedStates[0][(std::size_t) c], processedStates[1][(std::size_t) c]);
                dryBlockSum += d * d;
                processedBlockSum += p * p;
            }

            // Counts sample instants, not channels, and carries over between calls, so block
            // length does not depend on the buffer size.
            if (++blockCount >= blockLength)
                completeBlock();
        }

        gain += (target - gain) * smoothingCoefficient;
        const auto g = (float) gain;

        for (int c = 0; c < n; ++c)
            processedData[c][i] *= g;
    }

    // gain moves between positive targets and so stays positive, which keeps the logarithm finite.
    publishedGainDb.exchange ((float) (20.0 * std::log10 (gain)));
}

} // namespace kelvo
