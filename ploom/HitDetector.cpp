#include "ploom/HitDetector.h"

#include "ploom/FastMath.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace ploom
{

namespace
{
constexpr float levelFloor = 1.0e-6f; // -120 dB
constexpr int tailCounterLimit = 1 << 30;
constexpr float hitOnsetDb = 6.0f;
constexpr float rearmOnsetDb = 2.0f;
constexpr float hitLevelFloor = 0.00001f;

float followerCoefficient (float seconds, float rate)
{
    return std::exp (-1.0f / (seconds * rate));
}

float clamp01 (float x)
{
    return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
}
} // namespace

void HitDetector::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    rate = (float) sampleRate;
    blockSize = std::max (1, newBlockSize);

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
    coeffSpeedMs = coeffLengthMs = -1.0f;

    for (auto* v : { &inputPeak, &detected, &levelFast, &levelSpeed, &levelTail, &levelRef,
                     &onsetDb, &tailDb, &onsetTerm, &tailTerm, &gainDb, &gain })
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
    smoothGain (numSamples, std::max (1.0f, s.lengthMs * 0.001f * rate));
    convertGain (numSamples);
}

template <int NumChannels>
void HitDetector::followLevels (const float* const* channels, int numSamples) noexcept
{
    const auto hp = highPassCoefficient;
    const auto c = coeffs;
    const auto* in0 = channels[0];
    const auto* in1 = channels[NumChannels - 1];

    auto lp0 = lowPass[0], lp1 = lowPass[1];
    auto eFast = followFast, eSpeed = followSpeed, eTail = followTail, eRef = followRef;

    for (int i = 0; i < numSamples; ++i)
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

        if (warmRunning)
        {
            lowPass[0] = lp0;
            lowPass[1] = lp1;
            followFast = eFast;
            followSpeed = eSpeed;
            followTail = eTail;
            followRef = eRef;

            const float x[2] = { x0, in1[i] };
            warmStartStep (x, NumChannels, peak);

            lp0 = lowPass[0];
            lp1 = lowPass[1];
            eFast = followFast;
            eSpeed = followSpeed;
            eTail = followTail;
            eRef = followRef;
        }

        const auto f = slidingMax.push (highPassed);

        eFast = f + (f > eFast ? c.fast : c.slow60) * (eFast - f);
        eSpeed = f + (f > eSpeed ? c.speed : c.slow60) * (eSpeed - f);
        eTail = f + (f > eTail ? c.fast : c.length) * (eTail - f);
        eRef = f + (f > eRef ? c.fast : c.ref30) * (eRef - f);

        inputPeak[(size_t) i] = peak;
        detected[(size_t) i] = f;
        levelFast[(size_t) i] = eFast;
        levelSpeed[(size_t) i] = eSpeed;
        levelTail[(size_t) i] = eTail;
        levelRef[(size_t) i] = eRef;
    }

    lowPass[0] = lp0;
    lowPass[1] = lp1;
    followFast = eFast;
    followSpeed = eSpeed;
    followTail = eTail;
    followRef = eRef;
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
    const auto* fast = levelFast.data();
    const auto* speed = levelSpeed.data();
    const auto* tail = levelTail.data();
    const auto* ref = levelRef.data();
    auto* onset = onsetDb.data();
    auto* tailOut = tailDb.data();

    // Levels are floored at -120 dB, so each measure is one logarithm of a ratio.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto a = fast[i] > levelFloor ? fast[i] : levelFloor;
        const auto b = speed[i] > levelFloor ? speed[i] : levelFloor;
        const auto db = fastmath::decibels (a / b);
        onset[i] = db > 0.0f ? db : 0.0f;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const auto a = tail[i] > levelFloor ? tail[i] : levelFloor;
        const auto b = ref[i] > levelFloor ? ref[i] : levelFloor;
        const auto db = fastmath::decibels (a / b);
        tailOut[i] = db > 0.0f ? db : 0.0f;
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
        const auto scale = 15.0f * attack;

        for (int i = 0; i < numSamples; ++i)
            onsetOut[i] = scale * fastmath::tanhPositive (onset[i] * 0.1f);
    }
    else
    {
        std::fill (onsetOut, onsetOut + numSamples, 0.0f);
    }

    if (sustain != 0.0f)
    {
        const auto scale = 12.0f * sustain;

        for (int i = 0; i < numSamples; ++i)
        {
            // The tail gain gives way while an onset is under way (fully at 4 dB).
            const auto duck = clamp01 (0.25f * onset[i]);
            tailOut[i] = scale * fastmath::tanhPositive (tail[i] * (1.0f / 15.0f)) * (1.0f - duck);
        }
    }
    else
    {
        std::fill (tailOut, tailOut + numSamples, 0.0f);
    }
}

void HitDetector::smoothGain (int numSamples, float tailLength) noexcept
{
    const auto half = 0.5f * tailLength;
    const auto up = coeffs.up, down = coeffs.down;
    auto g = smoothedGain;
    auto tailState = inTail;
    auto counter = tailCounter;
    auto armed = hitArmed;
    bool anyGain = false;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto tail = tailDb[(size_t) i];

        if (tail > 0.5f)
            tailState = true;
        else if (tail < 0.2f)
            tailState = false;

        counter = tailState ? std::min (counter + 1, tailCounterLimit) : 0;

        // Full until the tail has lasted Length, then down to nothing over half a Length.
        const auto window = clamp01 (1.0f - ((float) counter - tailLength) / half);
        auto target = onsetTerm[(size_t) i] + tailTerm[(size_t) i] * window;
        target = target < -18.0f ? -18.0f : (target > 18.0f ? 18.0f : target);

        g = target + (g > target ? down : up) * (g - target);
        gainDb[(size_t) i] = g;
        anyGain = anyGain || g != 0.0f;

        const auto onset = onsetDb[(size_t) i];

        if (armed && onset >= hitOnsetDb && detected[(size_t) i] > hitLevelFloor)
        {
            armed = false;
            hits[(size_t) i] = 1;
        }
        else
        {
            hits[(size_t) i] = 0;

            if (! armed && onset < rearmOnsetDb)
                armed = true;
        }
    }

    smoothedGain = g;
    inTail = tailState;
    tailCounter = counter;
    hitArmed = armed;
    unityGain = ! anyGain;
}

void HitDetector::convertGain (int numSamples) noexcept
{
    auto* out = gain.data();

    if (unityGain)
    {
        std::fill (out, out + numSamples, 1.0f);
        return;
    }

    const auto* db = gainDb.data();

    for (int i = 0; i < numSamples; ++i)
        out[i] = fastmath::gainFromDecibels (db[i]);
}

} // namespace ploom
