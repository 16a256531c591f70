#pragma once

#include <cmath>
#include <vector>

namespace kelvo
{

// Multichannel delay with an integer delay that can move while audio runs: a change of
// delay crossfades from the old tap to the new one along a raised cosine, so moving the
// delay never clicks. Rings are powers of two so that wrapping is a mask.
//
// Per sample instant call process() once for every channel, then advance() once.
class DelayLine
{
public:
    // Ring length = smallest power of two strictly greater than minimumLength (1 for 0);
    // all rings zeroed. Allocates: call from prepare only.
    void setSize (int numChannels, int minimumLength);

    // Zeroes the rings (skipped when they hold only zeros), rewinds the write position and
    // drops any crossfade and pending delay. The delay itself is kept.
    void reset();

    // Sets the delay at once, clamped to 0..ring length - 1, without a crossfade.
    void setDelayNow (int newDelay);

    // Moves to a new delay with a crossfade of fadeLength samples. During a running
    // crossfade the request waits as pending (the newest request wins) and starts when the
    // running crossfade ends; asking for the current delay cancels a pending request.
    void moveDelay (int newDelay, int fadeLength);

    // The delay that the line is heading for: the pending one if any, else the current.
    int getTargetDelay() const noexcept { return pendingDelay >= 0 ? pendingDelay : delay; }

    int getDelay() const noexcept { return delay; }
    int getRingLength() const noexcept { return ringLength; }
    int getNumChannels() const noexcept { return numChannels; }
    bool isFading() const noexcept { return fadeRemaining > 0; }

    // Writes x into channel ch's ring and returns the delayed sample.
    float process (int ch, float x) noexcept
    {
        auto* ring = rings.data() + (size_t) ch * (size_t) ringLength;
        ring[writePosition] = x;
        holdsOnlyZeros = false;

        auto y = ring[(writePosition - delay) & mask];

        if (fadeRemaining > 0)
        {
            const auto old = ring[(writePosition - previousDelay) & mask];
            y = old + fadeWeight() * (y - old);
        }

        return y;
    }

    void advance() noexcept
    {
        writePosition = (writePosition + 1) & mask;

        if (fadeRemaining > 0 && --fadeRemaining == 0 && pendingDelay >= 0)
        {
            previousDelay = delay;
            delay = pendingDelay;
            pendingDelay = -1;
            fadeRemaining = fadeLength;
        }
    }

    // Same as calling process() for every channel of every sample and advance() after each
    // sample instant, in place on numChannels channels (at most the line's channel count).
    // Fastest when the ring holds the block plus the delay: then it is two block copies.
    void processBlock (float* const* channels, int numChannelsToUse, int numSamples) noexcept;

private:
    float fadeWeight() const noexcept
    {
        constexpr float pi = 3.1415927f;
        return 0.5f - 0.5f * std::cos ((1.0f - (float) fadeRemaining / (float) fadeLength) * pi);
    }

    std::vector<float> rings;
    int numChannels = 0;
    int ringLength = 1;
    int mask = 0;
    int writePosition = 0;
    int delay = 0;
    int previousDelay = 0;
    int fadeRemaining = 0;
    int fadeLength = 0;
    int pendingDelay = -1;
    bool holdsOnlyZeros = true;
};

} // namespace kelvo
