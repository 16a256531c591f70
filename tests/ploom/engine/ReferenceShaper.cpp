/*
 * Computes a gain curve and hit flags sample by sample from up to two linked channels. The
 * high-passed peak goes through a 30 ms sliding maximum into four envelope followers, whose dB
 * differences give an onset and a tail measure. Those set the smoothed gain, and the onset alone
 * triggers hits. State carries over between calls, so a signal may be fed in consecutive blocks.
 */
#include "ReferenceShaper.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

namespace ploom::test
{

namespace
{
// The floor keeps log10 away from zero and makes two silent envelopes differ by 0 dB.
float toDb (float e)
{
    return e > 0.0f ? std::max (20.0f * std::log10 (e), -120.0f) : -120.0f;
}
} // namespace

// The ring holds one entry more than the window because a new value is pushed before the expired
// one leaves.
ReferenceShaper::ReferenceShaper (double rate)
    : sampleRate (rate),
      fs ((float) rate),
      window (std::max (1, juce::roundToInt (0.03 * rate))),
      w5 (juce::roundToInt (0.005 * rate)),
      w15 (std::max (1, juce::roundToInt (0.0015 * rate))),
      highPassCoefficient ((float) (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 12.0 / rate))),
      queueValues ((size_t) window + 1),
      queueStamps ((size_t) window + 1)
{
}

void ReferenceShaper::process (const float* const* channels, int n, int numSamples, const Settings& s, bool warmStart)
{
    if (warmStart)
    {
        warmRunning = true;
        warmCount = 0;
        largest = early = 0.0f;
        sums[0] = sums[1] = 0.0;
        peaks[0] = peaks[1] = 0.0f;
    }

    // A zero speed or length gives coefficient 0, so that follower jumps straight to its target
    // and nothing divides by zero.
    const auto aFast = std::exp (-1.0f / (0.0005f * fs));
    const auto aSpeed = s.speedMs > 0.0f ? std::exp (-1.0f / (s.speedMs * 0.001f * fs)) : 0.0f;
    const auto a60 = std::exp (-1.0f / (0.06f * fs));
    const auto aLen = s.lengthMs > 0.0f ? std::exp (-1.0f / (s.lengthMs * 0.001f * fs)) : 0.0f;
    const auto a30 = std::exp (-1.0f / (0.03f * fs));
    const auto aUp = std::exp (-1.0f / (0.001f * fs));
    const auto aDown = std::exp (-1.0f / (0.0002f * fs));
    const auto attack = s.attack / 100.0f, sustain = s.sustain / 100.0f;
    const auto tailLength = std::max (1.0f, s.lengthMs * 0.001f * fs), half = 0.5f * tailLength;
    const auto ring = window + 1;

    for (int i = 0; i < numSamples; ++i)
    {
        float b = 0.0f, c = 0.0f, x[2] {};

        for (int ch = 0; ch < n; ++ch)
        {
            x[ch] = channels[ch][i];
            const auto d = x[ch] - lp[ch];
            lp[ch] = lp[ch] + d * highPassCoefficient;
            b = std::max (b, std::abs (d));
            c = std::max (c, std::abs (x[ch]));
        }

        if (warmRunning)
        {
            if (warmCount < w5)
            {
                for (int ch = 0; ch < n; ++ch)
                {
                    sums[ch] += (double) x[ch];
                    peaks[ch] = std::max (peaks[ch], std::abs (x[ch]));
                }

                // A mean of at least 0.9 of the peak marks a constant offset. Loading it into the
                // low-pass spares the detector the slow settling: a steady 0.5 sets lp to 0.5, so
                // d is 0 from the next sample.
                if (warmCount == w5 - 1)
                    for (int ch = 0; ch < n; ++ch)
                        if (peaks[ch] > 0.0f)
                            if (const auto mean = sums[ch] / w5; std::abs (mean) >= 0.9 * peaks[ch])
                                lp[ch] = (float) mean;
            }

            largest = std::max (largest, c);

            if (warmCount < w15)
                early = std::max (early, c);

            if (largest > 0.0f)
            {
                // A signal already present in the first 1.5 ms lifts all four followers to one
                // level, so no false onset appears. With largest 1.0, an early peak of 0.3
                // qualifies but 0.2 does not.
                if (early >= 0.25f * largest)
                    eFast = eSpeed = eTail = eRef = std::max (largest, eFast);
                else if (warmCount >= w5)
                    warmRunning = false;
            }

            if (++warmCount >= std::max (window, w5))
                warmRunning = false;
        }

        // Older values not above b can never be the maximum again, so the queue stays strictly
        // decreasing: 0.5, 0.3 followed by 0.4 leaves 0.5, 0.4.
        while (size > 0 && queueValues[(size_t) ((head + size - 1) % ring)] <= b)
            --size;

        queueValues[(size_t) ((head + size) % ring)] = b;
        queueStamps[(size_t) ((head + size) % ring)] = counter;
        ++size;

        while (queueStamps[(size_t) head] <= counter - window)
        {
            head = (head + 1) % ring;
            --size;
        }

        const auto f = queueValues[(size_t) head];
        ++counter;

        // The first pair differs only in attack time, the second only in release time.
        eFast = f + (f > eFast ? aFast : a60) * (eFast - f);
        eSpeed = f + (f > eSpeed ? aSpeed : a60) * (eSpeed - f);
        eTail = f + (f > eTail ? aFast : aLen) * (eTail - f);
        eRef = f + (f > eRef ? aFast : a30) * (eRef - f);

        const auto onset = std::max (toDb (eFast) - toDb (eSpeed), 0.0f);
        const auto tail = std::max (toDb (eTail) - toDb (eRef), 0.0f);

        if (tail > 0.5f)
            inTail = true;
        else if (tail < 0.2f)
            inTail = false;

        // The cap keeps the counter from overflowing in an endless tail.
        tailCounter = inTail ? std::min (tailCounter + 1, 1 << 30) : 0;

        // At 48 kHz and 250 ms, the weight stays 1 up to 12000 samples and reaches 0 at 18000.
        const auto wf = std::clamp (1.0f - ((float) tailCounter - tailLength) / half, 0.0f, 1.0f);
        const auto k = std::clamp (0.25f * onset, 0.0f, 1.0f);
        const auto target = std::clamp (15.0f * std::tanh (onset / 10.0f) * attack
                                            + 12.0f * std::tanh (tail / 15.0f) * (1.0f - k) * wf * sustain,
                                        -18.0f, 18.0f);

        g = target + (g > target ? aDown : aUp) * (g - target);
        gainDb.push_back (g);

        bool hit = false;

        // Onsets of 7, 5 and 6.5 dB give one hit, since re-arming needs a fall below 2.
        if (armed && onset >= 6.0f && f > 0.00001f)
        {
            armed = false;
            hit = true;
        }
        else if (! armed && onset < 2.0f)
        {
            armed = true;
        }

        hits.push_back (hit ? 1 : 0);
    }
}

} // namespace ploom::test
