#include "ploom/engine/HitDisplayFeed.h"

#include "kelvo/dsp/WideLoops.h"
#include "ploom/engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace ploom
{

namespace
{
float toDecibels (float x) noexcept
{
    return x > 0.0f ? std::max (-120.0f, 20.0f * std::log10 (x)) : -120.0f;
}

// The maxima of a span of samples, in one pass. Peaks are magnitudes of sanitised audio
// (finite, >= 0), so their bits, read as integers, order as they do; an integer maximum
// vectorises where a float one (whose NaN rules the compiler must keep) does not.
struct FrameMaxima
{
    std::int32_t inPeak = 0, outPeak = 0;  // the largest peaks
    std::int32_t inEnd = 0, outEnd = 0;    // the largest peaks decayed to the span's end
    std::int32_t gainBits = 0;             // the largest gain magnitude
    std::uint8_t anyHit = 0;

    static KELVO_KERNEL void run (FrameMaxima* result, const float* inputPeak, const float* gainDb, const std::uint8_t* hit,
                                  const float* outputPeak, const float* decay, int n) noexcept
    {
        using fastmath::bitsOf;
        std::int32_t inPeak = 0, outPeak = 0, inEnd = 0, outEnd = 0, gainBits = 0;

        for (int j = 0; j < n; ++j)
        {
            inPeak = std::max (inPeak, bitsOf (inputPeak[j]));
            outPeak = std::max (outPeak, bitsOf (outputPeak[j]));
            inEnd = std::max (inEnd, bitsOf (inputPeak[j] * decay[j]));
            outEnd = std::max (outEnd, bitsOf (outputPeak[j] * decay[j]));
            gainBits = std::max (gainBits, bitsOf (gainDb[j]) & 0x7fffffff);
        }

        std::uint8_t anyHit = 0;
        for (int j = 0; j < n; ++j)
            anyHit |= hit[j];

        *result = { inPeak, outPeak, inEnd, outEnd, gainBits, anyHit };
    }
};
} // namespace

void HitDisplayFeed::prepare (double sampleRate) noexcept
{
    samplesPerFrame = std::max (1, juce::roundToInt (sampleRate / 1000.0));
    const auto decay = std::exp (-1.0 / (0.07 * sampleRate));
    releaseCoefficient = (float) decay;

    decayPowers.resize ((std::size_t) samplesPerFrame + 1);
    for (int k = 0; k <= samplesPerFrame; ++k)
        decayPowers[(std::size_t) k] = (float) std::pow (decay, samplesPerFrame - k);
    reset();
}

void HitDisplayFeed::reset() noexcept
{
    frameSampleCount = 0;
    inputFollower = 0.0f;
    outputFollower = 0.0f;
    frameInputMax = 0.0f;
    frameOutputMax = 0.0f;
    frameGain = 0.0f;
    frameHit = false;
}

void HitDisplayFeed::process (const float* inputPeak, const float* gainDb, const std::uint8_t* hit,
                              const float* outputPeak, int numSamples) noexcept
{
    for (int pos = 0; pos < numSamples;)
    {
        const auto n = std::min (numSamples - pos, samplesPerFrame - frameSampleCount);
        processWithinFrame (inputPeak + pos, gainDb + pos, hit + pos, outputPeak + pos, n);
        pos += n;
        frameSampleCount += n;

        if (frameSampleCount >= samplesPerFrame)
            completeFrame();
    }
}

void HitDisplayFeed::processWithinFrame (const float* inputPeak, const float* gainDb, const std::uint8_t* hit,
                                         const float* outputPeak, int n) noexcept
{
    // decay[j] = releaseCoefficient^(n - 1 - j): each peak decayed to the end of this span.
    const auto* decay = decayPowers.data() + samplesPerFrame + 1 - n;

    // One pass: the largest peaks, the largest decayed peaks and the largest gain magnitude.
    using fastmath::floatOf;
    FrameMaxima m;
    kelvo::WideLoops::run<FrameMaxima> (n, &m, inputPeak, gainDb, hit, outputPeak, decay, n);
    const auto [inPeak, outPeak, inEnd, outEnd, gainBits, anyHit] = m;

    // Only the first sample sees the carried-in level at its largest; later ones see it decayed.
    frameInputMax = std::max ({ frameInputMax, releaseCoefficient * inputFollower, floatOf (inPeak) });
    frameOutputMax = std::max ({ frameOutputMax, releaseCoefficient * outputFollower, floatOf (outPeak) });

    const auto carry = decayPowers[(std::size_t) (samplesPerFrame - n)]; // releaseCoefficient^n
    inputFollower = std::max (carry * inputFollower, floatOf (inEnd));
    outputFollower = std::max (carry * outputFollower, floatOf (outEnd));

    // The signed gain of largest magnitude; on a tie the earlier sample stays.
    if (const auto largest = floatOf (gainBits); largest > std::abs (frameGain))
        frameGain = *std::find_if (gainDb, gainDb + n, [largest] (float g) { return std::abs (g) == largest; });

    frameHit = frameHit || anyHit != 0;
}

void HitDisplayFeed::completeFrame() noexcept
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    sweepFifo.prepareToWrite (1, start1, size1, start2, size2);

    // A full queue drops the frame: the screen is behind, and the audio must not wait.
    if (size1 > 0)
        sweepFrames[(std::size_t) start1] = { toDecibels (frameInputMax), toDecibels (frameOutputMax),
                                         frameGain, (std::uint8_t) (frameHit ? 1 : 0) };

    sweepFifo.finishedWrite (size1 + size2);

    frameSampleCount = 0;
    frameInputMax = 0.0f;
    frameOutputMax = 0.0f;
    frameGain = 0.0f;
    frameHit = false;
}

int HitDisplayFeed::read (SweepFrame* destination, int maxFrames) noexcept
{
    if (destination == nullptr || maxFrames <= 0)
        return 0;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    sweepFifo.prepareToRead (std::min (maxFrames, capacity), start1, size1, start2, size2);

    std::copy_n (sweepFrames.begin() + start1, size1, destination);
    std::copy_n (sweepFrames.begin() + start2, size2, destination + size1);

    sweepFifo.finishedRead (size1 + size2);
    return size1 + size2;
}

} // namespace ploom
