/*
 * Finds hits in one or two audio channels and computes a gain per sample that boosts or cuts
 * onsets and tails. prepare sizes the buffers and must come before process, which works within
 * them. For each chunk, followLevels runs four level followers and writes their ratios, measure
 * turns these into decibels, shapeTerms maps them to gain terms, smoothGain combines the terms and
 * marks the hits, and convertGain makes linear factors. Filter, follower, tail and hit states
 * carry over between chunks until reset clears them and requests a new warm start.
 */
#include "ploom/HitDetector.h"

#include "ploom/FastMath.h"
#include "kelvo/dsp/Float4.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace ploom
{

namespace
{
using kelvo::Float4;

constexpr float levelFloor = 1.0e-6f; // -120 dB
constexpr float measureLimitDb = 300.0f; // beyond any level of sanitised audio; keeps tanh in range
constexpr int tailCounterLimit = 1 << 30;
constexpr float hitOnsetDb = 6.0f;
constexpr float rearmOnsetDb = 2.0f;
constexpr float hitLevelFloor = 0.00001f;

// The share of the distance to the target that is left after one sample; after the given time 1/e
// remains, about 37%. For 1 ms at 48 kHz it is exp (-1 / 48) = 0.979.
float followerCoefficient (float seconds, float rate)
{
    return std::exp (-1.0f / (seconds * rate));
}
} // namespace

void HitDetector::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    rate = (float) sampleRate;
    blockSize = std::max (1, newBlockSize);

    // Coefficient of a one-pole low-pass at 12 Hz, about 0.00157 at 48 kHz. Subtracting that
    // low-pass from the input makes the high-pass.
    highPassCoefficient = (float) (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 12.0 / sampleRate));
    const auto window = std::max (1, juce::roundToInt (0.03 * sampleRate));
    warmWindow5 = juce::roundToInt (0.005 * sampleRate);
    warmWindow15 = std::max (1, juce::roundToInt (0.0015 * sampleRate));
    warmEnd = std::max (window, warmWindow5);
    slidingMax.prepare (window);

    coeffs.fast = followerCoefficient (0.0005f, rate);
    coeffs.slow60 = followerCoefficient (0.06f, rate);
    coeffs.ref30 = followerCoefficient (0.03f, rate);
    coeffs.up = followerCoefficient (0.001f, rate);
    coeffs.down = followerCoefficient (0.0002f, rate);
    // A value that no real time setting has makes updateCoefficients recompute both for the new
    // rate, even if the settings stay the same.
    coeffSpeedMs = coeffLengthMs = -1.0f;

    for (auto* v : { &inputPeak, &detected, &onsetRatio, &tailRatio, &onsetDb, &tailDb, &onsetTerm, &tailTerm, &gainDb, &gain })
        v->assign ((size_t) blockSize, 0.0f);

    std::fill (gain.begin(), gain.end(), 1.0f);
    hits.assign ((size_t) blockSize, 0);

    reset();
}

void HitDetector::reset()
{
    hitArmed = true;
    followFast = followSpeed = followTail = followRef = 0.0f;
    smoothedGain = 0.0f;
    slidingMax.reset();
    inTail = false;
    tailCounter = 0;
    lowPass[0] = lowPass[1] = 0.0f;
    warmStartRequested = true;
}

void HitDetector::updateCoefficients (const Settings& s) noexcept
{
    if (s.speedMs != coeffSpeedMs)
    {
        coeffSpeedMs = s.speedMs;
        // At 0 ms the coefficient is 0, so the follower jumps straight to its target; the test
        // also avoids dividing by zero in followerCoefficient.
        coeffs.speed = s.speedMs > 0.0f ? followerCoefficient (s.speedMs * 0.001f, rate) : 0.0f;
    }

    if (s.lengthMs != coeffLengthMs)
    {
        coeffLengthMs = s.lengthMs;
        coeffs.length = s.lengthMs > 0.0f ? followerCoefficient (s.lengthMs * 0.001f, rate) : 0.0f;
    }
}

void HitDetector::process (const float* const* channels, int numChannels, int numSamples, const Settings& s) noexcept
{
    // The buffers hold blockSize samples and anything past that is not looked at, so longer audio
    // has to be passed in pieces.
    numSamples = std::min (numSamples, blockSize);

    if (numSamples <= 0 || numChannels <= 0)
        return;

    if (warmStartRequested)
    {
        warmStartRequested = false;
        warmRunning = true;
        warmCount = 0;
        warmLargest = warmEarly = 0.0f;
        warmSums[0] = warmSums[1] = 0.0;
        warmPeaks[0] = warmPeaks[1] = 0.0f;
    }

    updateCoefficients (s);

    if (numChannels == 1)
        followLevels<1> (channels, numSamples);
    else
        followLevels<2> (channels, numSamples);

    measure (numSamples);
    shapeTerms (numSamples, s.attack / 100.0f, s.sustain / 100.0f);

    // With nothing to shape and the gain at rest, every gain of the chunk is exactly 0 dB.
    unityGain = s.attack == 0.0f && s.sustain == 0.0f && smoothedGain == 0.0f;
    // Runs even when unityGain is set, because it also marks hits and keeps the tail state going.
    // It changes smoothedGain, so unityGain has to be decided first. The length is at least one
    // sample, since smoothGain divides by it.
    smoothGain (numSamples, std::max (1.0f, s.lengthMs * 0.001f * rate));
    convertGain (numSamples);
}

template <int NumChannels>
void HitDetector::followLevels (const float* const* channels, int numSamples) noexcept
{
    // The warm start needs a look at every sample, but only for the first 30 ms of a run;
    // the rest goes through the loop without it.
    int i = 0;

    if (warmRunning)
        i = followLevelsFrom<NumChannels, true> (channels, 0, numSamples);

    if (i < numSamples)
        followLevelsFrom<NumChannels, false> (channels, i, numSamples);
}

// Runs the detector and the followers from sample `start`; with WarmStart, stops after the
// sample at which the warm start ends. Returns the index of the next sample to process.
template <int NumChannels, bool WarmStart>
int HitDetector::followLevelsFrom (const float* const* channels, int start, int numSamples) noexcept
{
    const auto hp = highPassCoefficient;
    const auto* in0 = channels[0];
    // In mono this is channel 0 again, so reading in1 stays within the channels given.
    const auto* in1 = channels[NumChannels - 1];
    auto* peakOut = inputPeak.data();
    auto* detectedOut = detected.data();
    auto* onsetRatioOut = onsetRatio.data();
    auto* tailRatioOut = tailRatio.data();

    // The four followers side by side: fast, Speed, tail (Length) and reference (30 ms).
    const auto rising = Float4::set (coeffs.fast, coeffs.speed, coeffs.fast, coeffs.fast);
    const auto falling = Float4::set (coeffs.slow60, coeffs.slow60, coeffs.length, coeffs.ref30);
    const auto floor = Float4::broadcast (levelFloor);
    auto levels = Float4::set (followFast, followSpeed, followTail, followRef);

    auto lp0 = lowPass[0], lp1 = lowPass[1];
    auto window = slidingMax.cursor();
    int i = start;

    while (i < numSamples)
    {
        const auto x0 = in0[i];
        const auto d0 = x0 - lp0;
        lp0 = lp0 + d0 * hp;
        auto highPassed = std::abs (d0);
        auto peak = std::abs (x0);

        if constexpr (NumChannels == 2)
        {
            const auto x1 = in1[i];
            const auto d1 = x1 - lp1;
            lp1 = lp1 + d1 * hp;
            highPassed = std::max (highPassed, std::abs (d1));
            peak = std::max (peak, std::abs (x1));
        }

        if constexpr (WarmStart)
        {
            // warmStartStep works on the members, so the local state is written out for it and
            // read back. It runs before the followers take this sample, so primed levels count at
            // once.
            lowPass[0] = lp0;
            lowPass[1] = lp1;
            followFast = levels.lane0();
            followSpeed = levels.lane1();
            followTail = levels.lane2();
            followRef = levels.lane3();

            const float x[2] = { x0, in1[i] };
            warmStartStep (x, NumChannels, peak);

            lp0 = lowPass[0];
            lp1 = lowPass[1];
            levels = Float4::set (followFast, followSpeed, followTail, followRef);
        }

        // Holding the maximum over the last 30 ms bridges the gaps between crests: a 40 Hz sine
        // has one every 12.5 ms, so its level stays steady.
        const auto f = window.push (highPassed);
        const auto F = Float4::broadcast (f);
        // Each lane moves towards F with its rising coefficient when F is above it, otherwise with
        // its falling one. Fast and Speed differ only in how they rise, so their ratio grows on an
        // onset. Tail and reference differ only in how they fall, so theirs grows while a sound
        // decays, provided Length is above 30 ms.
        levels = F + Float4::selectGreater (F, levels, rising, falling) * (levels - F);

        // Levels are floored at -120 dB, so each measure is one logarithm of a ratio, taken
        // later for the whole chunk at once.
        const auto clamped = Float4::max (levels, floor);
        const auto ratios = clamped / clamped.oddLanesDoubled();

        peakOut[i] = peak;
        detectedOut[i] = f;
        onsetRatioOut[i] = ratios.lane0();
        tailRatioOut[i] = ratios.lane2();
        ++i;

        if constexpr (WarmStart)
            if (! warmRunning)
                break;
    }

    slidingMax.store (window);
    lowPass[0] = lp0;
    lowPass[1] = lp1;
    followFast = levels.lane0();
    followSpeed = levels.lane1();
    followTail = levels.lane2();
    followRef = levels.lane3();
    return i;
}

void HitDetector::warmStartStep (const float* x, int numChannels, float peak) noexcept
{
    if (warmCount < warmWindow5)
    {
        for (int ch = 0; ch < numChannels; ++ch)
        {
            warmSums[ch] += (double) x[ch];
            warmPeaks[ch] = std::max (warmPeaks[ch], std::abs (x[ch]));
        }

        // The first 5 ms dominated by a constant offset: start the high-pass from it, so the
        // offset does not read as a hit.
        if (warmCount == warmWindow5 - 1)
        {
            for (int ch = 0; ch < numChannels; ++ch)
            {
                if (warmPeaks[ch] > 0.0f)
                {
                    const auto mean = warmSums[ch] / (double) warmWindow5;

                    // A steady 0.5 has a mean of 0.5, above 0.9 x 0.5 = 0.45, and counts as an
                    // offset; a sine over whole cycles has a mean near 0 and does not. The new
                    // start applies from the next sample, as this one is already filtered.
                    if (std::abs (mean) >= 0.9 * (double) warmPeaks[ch])
                        lowPass[ch] = (float) mean;
                }
            }
        }
    }

    warmLargest = std::max (warmLargest, peak);

    if (warmCount < warmWindow15)
        warmEarly = std::max (warmEarly, peak);

    if (warmLargest > 0.0f)
    {
        // With an early peak of 0.2 and a largest of 0.6, 0.2 >= 0.15 holds: all four followers
        // get the same level, so both ratios start from about 1. With an early peak of 0.1 the
        // rise counts as a real hit, and the warm start ends once 5 ms have passed.
        if (warmEarly >= 0.25f * warmLargest)
        {
            // Loud from its first 1.5 ms: the audio started mid-note, not with a hit.
            const auto primed = std::max (warmLargest, followFast);
            followFast = followSpeed = followTail = followRef = primed;
        }
        else if (warmCount >= warmWindow5)
        {
            warmRunning = false;
        }
    }

    if (++warmCount >= warmEnd)
        warmRunning = false;
}

void HitDetector::measure (int numSamples) noexcept
{
    const auto* onsetIn = onsetRatio.data();
    const auto* tailIn = tailRatio.data();
    auto* onsetOut = onsetDb.data();
    auto* tailOut = tailDb.data();

    for (int i = 0; i < numSamples; ++i)
    {
        // A ratio of 2 gives about 6 dB. A ratio below 1 gives a negative value, which becomes 0,
        // and so does NaN, because it fails the comparison.
        const auto db = fastmath::decibels (onsetIn[i]);
        onsetOut[i] = db > 0.0f ? (db < measureLimitDb ? db : measureLimitDb) : 0.0f;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const auto db = fastmath::decibels (tailIn[i]);
        tailOut[i] = db > 0.0f ? (db < measureLimitDb ? db : measureLimitDb) : 0.0f;
    }
}

void HitDetector::shapeTerms (int numSamples, float attack, float sustain) noexcept
{
    const auto* onset = onsetDb.data();
    const auto* tail = tailDb.data();
    auto* onsetOut = onsetTerm.data();
    auto* tailOut = tailTerm.data();

    if (attack != 0.0f)
    {
        // At attack 1 an onset of 10 dB gives 15 x tanh (1), about 11.4 dB, and the curve levels
        // off at 15. A negative attack turns the boost into a cut.
        const auto scale = 15.0f * attack;

        for (int i = 0; i < numSamples; ++i)
            onsetOut[i] = scale * fastmath::tanhPositive (onset[i] * 0.1f);
    }
    else
    {
        // Written out because smoothGain reads the term in any case and the buffer still holds an
        // earlier chunk.
        std::fill (onsetOut, onsetOut + numSamples, 0.0f);
    }

    if (sustain != 0.0f)
    {
        // At sustain 1 a tail of 15 dB gives 12 x tanh (1), about 9.1 dB; an onset of 2 dB at the
        // same moment halves it.
        const auto scale = 12.0f * sustain;

        for (int i = 0; i < numSamples; ++i)
        {
            // The tail gain gives way while an onset is under way (fully at 4 dB of onset;
            // the onset is never negative).
            const auto keep = std::max (1.0f - 0.25f * onset[i], 0.0f);
            tailOut[i] = scale * fastmath::tanhPositive (tail[i] * (1.0f / 15.0f)) * keep;
        }
    }
    else
    {
        std::fill (tailOut, tailOut + numSamples, 0.0f);
    }
}

void HitDetector::smoothGain (int numSamples, float tailLength) noexcept
{
    // Window factor 1 - (counter - Length) / (Length / 2) = windowOffset - counter * windowSlope.
    const auto windowSlope = 2.0f / tailLength;
    // With a tailLength of 4800 the offset is 3 and the slope 1 / 2400: the factor is 1 at a count
    // of 4800, 0.5 at 6000 and 0 at 7200.
    const auto windowOffset = 1.0f + tailLength * windowSlope;
    const auto up = coeffs.up, down = coeffs.down;
    const auto* tailIn = tailDb.data();
    const auto* onsetIn = onsetDb.data();
    const auto* onsetTermIn = onsetTerm.data();
    const auto* tailTermIn = tailTerm.data();
    const auto* detectedIn = detected.data();
    auto* gainOut = gainDb.data();
    auto* hitOut = hits.data();

    auto g = smoothedGain;
    auto tailState = inTail;
    auto counter = tailCounter;
    auto armed = hitArmed;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto tail = tailIn[i];
        // A tail starts above 0.5 dB and ends below 0.2 dB. In between the old state stays, so a
        // measure hovering around one limit does not keep restarting the counter.
        tailState = (tail > 0.5f) | (tailState & ! (tail < 0.2f));
        // The limit keeps the counter of a very long tail from overflowing.
        counter = tailState ? std::min (counter + 1, tailCounterLimit) : 0;

        // Full until the tail has lasted Length, then down to nothing over half a Length.
        const auto window = std::min (std::max (windowOffset - (float) counter * windowSlope, 0.0f), 1.0f);
        // At full settings the two terms could add up to 15 + 12 = 27 dB, so the sum is held
        // within 18 dB either way.
        const auto target = std::min (std::max (onsetTermIn[i] + tailTermIn[i] * window, -18.0f), 18.0f);

        g = target + (g > target ? down : up) * (g - target);
        gainOut[i] = g;

        // A hit fires once per onset; the detector re-arms when the onset has died down.
        const auto onset = onsetIn[i];
        // Onsets of 1, 7, 8, 3, 1 and 7 dB fire at the two 7s: the 8 finds the detector disarmed,
        // the 3 is not low enough to re-arm it, and the second 1 is. The level floor of -100 dB
        // keeps jumps in near-silence from counting.
        const auto fire = armed & (onset >= hitOnsetDb) & (detectedIn[i] > hitLevelFloor);
        hitOut[i] = fire ? 1 : 0;
        armed = (! fire) & (armed | (onset < rearmOnsetDb));
    }

    smoothedGain = g;
    inTail = tailState;
    tailCounter = counter;
    hitArmed = armed;
}

void HitDetector::convertGain (int numSamples) noexcept
{
    auto* out = gain.data();

    if (unityGain)
    {
        // Writes exact ones, so the result does not depend on how the fast conversion rounds 0 dB.
        std::fill (out, out + numSamples, 1.0f);
        return;
    }

    const auto* db = gainDb.data();

    for (int i = 0; i < numSamples; ++i)
        out[i] = fastmath::gainFromDecibels (db[i]);
}

} // namespace ploom
