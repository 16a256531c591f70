#include "ploom/engine/HitDisplayFeed.h"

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
} // namespace

void HitDisplayFeed::prepare (double sampleRate) noexcept
{
    samplesPerFrame = std::max (1, juce::roundToInt (sampleRate / 1000.0));
    releaseCoefficient = (float) std::exp (-1.0 / (0.07 * sampleRate));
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
    for (int i = 0; i < numSamples; ++i)
        pushSample (inputPeak[i], gainDb[i], hit[i] != 0, outputPeak[i]);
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
