#include "ploom/engine/HitDetector.h"

#include "kelvo/dsp/Float4.h"
#include "kelvo/dsp/WideLoops.h"
#include "ploom/engine/FastMath.h"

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

float followerCoefficient (float seconds, float rate)
{
    return std::exp (-1.0f / (seconds * rate));
}

// The logarithms and tangents of a group of samples: each measure in dB (clamped to
// 0..measureLimitDb), then its term of the target gain.
struct TermsKernel
{
    static KELVO_KERNEL void run (const float* onsetIn, const float* tailIn, float* onset, float* tail,
                                  float* onsetOut, float* tailOut, int start, int end, float attack, float sustain) noexcept
    {
        for (int i = start; i < end; ++i)
        {
            const auto db = fastmath::decibels (onsetIn[i]);
            onset[i] = db > 0.0f ? (db < measureLimitDb ? db : measureLimitDb) : 0.0f;
        }

        for (int i = start; i < end; ++i)
        {
            const auto db = fastmath::decibels (tailIn[i]);
            tail[i] = db > 0.0f ? (db < measureLimitDb ? db : measureLimitDb) : 0.0f;
        }

        if (attack != 0.0f)
        {
            const auto scale = 15.0f * attack;

            for (int i = start; i < end; ++i)
                onsetOut[i] = scale * fastmath::tanhPositive (onset[i] * 0.1f);
        }
        else
        {
            std::fill (onsetOut + start, onsetOut + end, 0.0f);
        }

        if (sustain != 0.0f)
        {
            const auto scale = 12.0f * sustain;

            for (int i = start; i < end; ++i)
            {
                // The tail gain gives way while an onset is under way (fully at 4 dB of onset;
                // the onset is never negative).
                const auto keep = std::max (1.0f - 0.25f * onset[i], 0.0f);
                tailOut[i] = scale * fastmath::tanhPositive (tail[i] * (1.0f / 15.0f)) * keep;
            }
        }
        else
        {
            std::fill (tailOut + start, tailOut + end, 0.0f);
        }
    }
};

struct GainKernel
{
    static KELVO_KERNEL void run (const float* db, float* out, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] = fastmath::gainFromDecibels (db[i]);
    }
};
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
        coeffs.speed = s.speedMs > 0.0f ? followerCoefficient (s.speedMs * 0.001f, rate) : 0.0f;
    }

    if (s.lengthMs != coeffLengthMs)
    {
        coeffLengthMs = s.lengthMs;
        coeffs.length = s.lengthMs > 0.0f ? followerCoefficient (s.lengthMs * 0.001f, rate) : 0.0f;
    }
}

HitDetector::Constants HitDetector::beginChunk (const Settings& s) noexcept
{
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

    // With nothing to shape and the gain at rest, every gain of the chunk is exactly 0 dB.
    unityGain = s.attack == 0.0f && s.sustain == 0.0f && smoothedGain == 0.0f;

    // Window factor 1 - (counter - Length) / (Length / 2) = windowOffset - counter * windowSlope.
    const auto tailLength = std::max (1.0f, s.lengthMs * 0.001f * rate);
    Constants k;
    k.highPass = highPassCoefficient;
    k.rising = Float4::set (coeffs.fast, coeffs.speed, coeffs.fast, coeffs.fast);
    k.falling = Float4::set (coeffs.slow60, coeffs.slow60, coeffs.length, coeffs.ref30);
    k.windowSlope = 2.0f / tailLength;
    k.windowOffset = 1.0f + tailLength * k.windowSlope;
    k.up = coeffs.up;
    k.down = coeffs.down;
    return k;
}

void HitDetector::process (const float* const* channels, int numChannels, int numSamples, const Settings& s) noexcept
{
    numSamples = std::min (numSamples, blockSize);

    if (numSamples <= 0 || numChannels <= 0)
        return;

    const auto k = beginChunk (s);

    if (numChannels == 1)
        run<1> (channels, numSamples, k, s.attack / 100.0f, s.sustain / 100.0f);
    else
        run<2> (channels, numSamples, k, s.attack / 100.0f, s.sustain / 100.0f);

    convertGain (numSamples);
}

void HitDetector::processPair (HitDetector& a, const float* inA, HitDetector& b, const float* inB, int numSamples,
                               const Settings& s) noexcept
{
    numSamples = std::min (numSamples, std::min (a.blockSize, b.blockSize));

    if (numSamples <= 0)
        return;

    const auto ka = a.beginChunk (s);
    const auto kb = b.beginChunk (s);
    const auto attack = s.attack / 100.0f, sustain = s.sustain / 100.0f;

    // The warm start looks at every sample, for the first 30 ms of a run only: each on its own then.
    if (a.warmRunning || b.warmRunning)
    {
        a.run<1> (&inA, numSamples, ka, attack, sustain);
        b.run<1> (&inB, numSamples, kb, attack, sustain);
    }
    else
    {
        runPair (a, ka, inA, b, kb, inB, numSamples, attack, sustain);
    }

    a.convertGain (numSamples);
    b.convertGain (numSamples);
}

HitDetector::FollowerState HitDetector::loadFollower() noexcept
{
    return { lowPass[0], lowPass[1], Float4::set (followFast, followSpeed, followTail, followRef), slidingMax.cursor() };
}

void HitDetector::storeFollower (const FollowerState& follower) noexcept
{
    lowPass[0] = follower.lp0;
    lowPass[1] = follower.lp1;
    followFast = follower.levels.lane0();
    followSpeed = follower.levels.lane1();
    followTail = follower.levels.lane2();
    followRef = follower.levels.lane3();
    slidingMax.store (follower.window);
}

HitDetector::GainState HitDetector::loadGain() const noexcept
{
    return { smoothedGain, inTail, tailCounter, hitArmed };
}

void HitDetector::storeGain (const GainState& gainState) noexcept
{
    smoothedGain = gainState.gain;
    inTail = gainState.inTail;
    tailCounter = gainState.counter;
    hitArmed = gainState.armed;
}

// As run<1>'s groups, for two detectors at once.
void HitDetector::runPair (HitDetector& a, const Constants& ka, const float* inA, HitDetector& b, const Constants& kb,
                           const float* inB, int numSamples, float attack, float sustain) noexcept
{
    auto followA = a.loadFollower(), followB = b.loadFollower();
    auto gainA = a.loadGain(), gainB = b.loadGain();

    constexpr int group = 64;
    int i = 0, pending = 0, pendingEnd = 0;

    while (i < numSamples)
    {
        const auto end = std::min (i + group, numSamples);
        const auto both = std::min (end - i, pendingEnd - pending);
        int j = 0;

        for (; j < both; ++j)
        {
            a.followStep<1, false, false> (followA, ka, inA, inA, i + j);
            b.followStep<1, false, false> (followB, kb, inB, inB, i + j);
            a.gainStep (gainA, ka, pending + j);
            b.gainStep (gainB, kb, pending + j);
        }

        for (; i + j < end; ++j)
        {
            a.followStep<1, false, false> (followA, ka, inA, inA, i + j);
            b.followStep<1, false, false> (followB, kb, inB, inB, i + j);
        }

        for (auto g = pending + both; g < pendingEnd; ++g)
        {
            a.gainStep (gainA, ka, g);
            b.gainStep (gainB, kb, g);
        }

        a.computeTerms (i, end, attack, sustain);
        b.computeTerms (i, end, attack, sustain);
        pending = i;
        pendingEnd = end;
        i = end;
    }

    for (auto g = pending; g < pendingEnd; ++g)
    {
        a.gainStep (gainA, ka, g);
        b.gainStep (gainB, kb, g);
    }

    a.storeFollower (followA);
    b.storeFollower (followB);
    a.storeGain (gainA);
    b.storeGain (gainB);
}

template <int NumChannels>
void HitDetector::run (const float* const* channels, int numSamples, const Constants& k, float attack, float sustain) noexcept
{
    const auto* in0 = channels[0];
    const auto* in1 = channels[NumChannels - 1];

    auto follower = loadFollower();
    auto gainState = loadGain();
    int i = 0;

    // The warm start needs a look at every sample, but only for the first 30 ms of a run.
    if (warmRunning)
    {
        while (i < numSamples && warmRunning)
            followStep<NumChannels, true> (follower, k, in0, in1, i++);

        computeTerms (0, i, attack, sustain);

        for (int j = 0; j < i; ++j)
            gainStep (gainState, k, j);
    }

    // Then groups: the followers of a group run beside the gain steps of the group before,
    // whose logarithms and tangents are done by then.
    constexpr int group = 64;
    int pending = i, pendingEnd = i;

    while (i < numSamples)
    {
        const auto end = std::min (i + group, numSamples);
        const auto both = std::min (end - i, pendingEnd - pending);
        int j = 0;

        for (; j < both; ++j)
        {
            followStep<NumChannels, false> (follower, k, in0, in1, i + j);
            gainStep (gainState, k, pending + j);
        }

        for (; i + j < end; ++j)
            followStep<NumChannels, false> (follower, k, in0, in1, i + j);

        for (auto g = pending + both; g < pendingEnd; ++g)
            gainStep (gainState, k, g);

        computeTerms (i, end, attack, sustain);
        pending = i;
        pendingEnd = end;
        i = end;
    }

    for (auto g = pending; g < pendingEnd; ++g)
        gainStep (gainState, k, g);

    storeFollower (follower);
    storeGain (gainState);
}

// Detector, sliding maximum and the four followers for sample i. KeepPeak: whether to keep
// the input's peak (for the display; a pair's detectors leave it to the caller).
template <int NumChannels, bool WarmStart, bool KeepPeak>
forcedinline void HitDetector::followStep (FollowerState& st, const Constants& k, const float* in0, const float* in1, int i) noexcept
{
    const auto x0 = in0[i];
    const auto d0 = x0 - st.lp0;
    st.lp0 = st.lp0 + d0 * k.highPass;
    auto highPassed = std::abs (d0);
    auto peak = std::abs (x0);

    if constexpr (NumChannels == 2)
    {
        const auto x1 = in1[i];
        const auto d1 = x1 - st.lp1;
        st.lp1 = st.lp1 + d1 * k.highPass;
        highPassed = std::max (highPassed, std::abs (d1));
        peak = std::max (peak, std::abs (x1));
    }

    if constexpr (WarmStart)
    {
        lowPass[0] = st.lp0;
        lowPass[1] = st.lp1;
        followFast = st.levels.lane0();
        followSpeed = st.levels.lane1();
        followTail = st.levels.lane2();
        followRef = st.levels.lane3();

        const float x[2] = { x0, in1[i] };
        warmStartStep (x, NumChannels, peak);

        st.lp0 = lowPass[0];
        st.lp1 = lowPass[1];
        st.levels = Float4::set (followFast, followSpeed, followTail, followRef);
    }

    // The four followers side by side: fast, Speed, tail (Length) and reference (30 ms).
    const auto f = st.window.push (highPassed);
    const auto F = Float4::broadcast (f);
    st.levels = F + Float4::selectGreater (F, st.levels, k.rising, k.falling) * (st.levels - F);

    // Levels are floored at -120 dB, so each measure is one logarithm of a ratio, taken
    // later for a whole group at once.
    const auto clamped = Float4::max (st.levels, Float4::broadcast (levelFloor));
    const auto ratios = clamped / clamped.oddLanesDoubled();

    if constexpr (KeepPeak)
        inputPeak[(size_t) i] = peak;

    detected[(size_t) i] = f;
    onsetRatio[(size_t) i] = ratios.lane0();
    tailRatio[(size_t) i] = ratios.lane2();
}

// Tail state, target gain, gain smoothing and hit detection for sample i.
forcedinline void HitDetector::gainStep (GainState& st, const Constants& k, int i) noexcept
{
    const auto tail = tailDb[(size_t) i];
    st.inTail = (tail > 0.5f) | (st.inTail & ! (tail < 0.2f));
    st.counter = st.inTail ? std::min (st.counter + 1, tailCounterLimit) : 0;

    // Full until the tail has lasted Length, then down to nothing over half a Length.
    const auto window = std::min (std::max (k.windowOffset - (float) st.counter * k.windowSlope, 0.0f), 1.0f);
    const auto target = std::min (std::max (onsetTerm[(size_t) i] + tailTerm[(size_t) i] * window, -18.0f), 18.0f);

    st.gain = target + (st.gain > target ? k.down : k.up) * (st.gain - target);
    gainDb[(size_t) i] = st.gain;

    // A hit fires once per onset; the detector re-arms when the onset has died down.
    const auto onset = onsetDb[(size_t) i];
    const auto fire = st.armed & (onset >= hitOnsetDb) & (detected[(size_t) i] > hitLevelFloor);
    hits[(size_t) i] = fire ? 1 : 0;
    st.armed = (! fire) & (st.armed | (onset < rearmOnsetDb));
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

void HitDetector::computeTerms (int start, int end, float attack, float sustain) noexcept
{
    kelvo::WideLoops::run<TermsKernel> (end - start, onsetRatio.data(), tailRatio.data(), onsetDb.data(), tailDb.data(),
                                        onsetTerm.data(), tailTerm.data(), start, end, attack, sustain);
}

void HitDetector::convertGain (int numSamples) noexcept
{
    auto* out = gain.data();

    if (unityGain)
    {
        std::fill (out, out + numSamples, 1.0f);
        return;
    }

    kelvo::WideLoops::run<GainKernel> (numSamples, gainDb.data(), out, numSamples);
}

} // namespace ploom
