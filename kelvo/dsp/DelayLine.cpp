/*
 * Keeps one power-of-two ring per channel, back to back in one vector, with a write position,
 * delay and crossfade state shared by all channels. The setters hold each delay within 0..mask,
 * which the masked reads rely on. processBlock() uses process() and advance() while a crossfade
 * runs, then moves the rest in bulk at a constant delay.
 */
#include "kelvo/dsp/DelayLine.h"

#include <algorithm>

namespace kelvo
{

void DelayLine::setSize (int newNumChannels, int minimumLength)
{
    numChannels = std::max (0, newNumChannels);

    int length = 1;
    // Strictly greater, so that a delay of minimumLength itself can be reached: 480 gives 512, and
    // 512 gives 1024. The cap stops the shift from overflowing int.
    while (length <= minimumLength && length < (1 << 30))
        length <<= 1;

    ringLength = length;
    mask = length - 1;
    rings.assign ((size_t) numChannels * (size_t) ringLength, 0.0f);
    // Set before reset() so that it skips a second fill.
    holdsOnlyZeros = true;
    delay = std::min (delay, mask);
    previousDelay = std::min (previousDelay, mask);

    reset();
}

void DelayLine::reset()
{
    if (! holdsOnlyZeros)
    {
        std::fill (rings.begin(), rings.end(), 0.0f);
        holdsOnlyZeros = true;
    }

    writePosition = 0;
    fadeRemaining = 0;
    fadeLength = 0;
    pendingDelay = -1;
}

void DelayLine::setDelayNow (int newDelay)
{
    delay = std::clamp (newDelay, 0, mask);
    fadeRemaining = 0;
    fadeLength = 0;
    pendingDelay = -1;
}

void DelayLine::moveDelay (int newDelay, int newFadeLength)
{
    const auto c = std::clamp (newDelay, 0, mask);

    if (fadeRemaining > 0)
    {
        // delay already holds the running crossfade's destination, so asking for it only clears
        // the pending request. newFadeLength is dropped here: advance() reuses fadeLength for the
        // pending move.
        pendingDelay = c == delay ? -1 : c;
        return;
    }

    if (c == delay)
        return;

    if (newFadeLength > 0)
    {
        previousDelay = delay;
        fadeRemaining = fadeLength = newFadeLength;
        delay = c;
    }
    else
    {
        setDelayNow (c);
    }
}

void DelayLine::processBlock (float* const* channels, int numChannelsToUse, int numSamples) noexcept
{
    numChannelsToUse = std::min (numChannelsToUse, numChannels);

    int i = 0;

    // While a crossfade runs, sample by sample.
    for (; i < numSamples && fadeRemaining > 0; ++i)
    {
        for (int ch = 0; ch < numChannelsToUse; ++ch)
            channels[ch][i] = process (ch, channels[ch][i]);

        // Only after every channel, because all share the write position. It may also start a
        // pending crossfade, which keeps this loop running.
        advance();
    }

    const auto count = numSamples - i;

    if (count <= 0)
        return;

    if (numChannelsToUse > 0)
    {
        holdsOnlyZeros = false;

        // A few samples (hosts that split blocks at automation points) go sample by sample:
        // four library copies per channel cost more than the samples themselves.
        constexpr int smallBlock = 32;

        // With a ring of 512 and a delay of 100, 412 samples still fit; a 413th would land on the
        // oldest sample to be read.
        if (count >= smallBlock && count + delay <= ringLength)
        {
            // The whole rest fits the ring together with the delay, so writing it first
            // overwrites nothing that is still to be read: two block copies per channel.
            const auto readPosition = (writePosition - delay) & mask;

            for (int ch = 0; ch < numChannelsToUse; ++ch)
            {
                auto* ring = rings.data() + (size_t) ch * (size_t) ringLength;
                auto* data = channels[ch] + i;

                // At position 500 of 512, 64 samples split into 12 up to the end and 52 from the
                // start.
                const auto firstWrite = std::min (count, ringLength - writePosition);
                std::copy (data, data + firstWrite, ring + writePosition);
                std::copy (data + firstWrite, data + count, ring);

                const auto firstRead = std::min (count, ringLength - readPosition);
                std::copy (ring + readPosition, ring + readPosition + firstRead, data);
                std::copy (ring, ring + (count - firstRead), data + firstRead);
            }
        }
        else
        {
            for (int ch = 0; ch < numChannelsToUse; ++ch)
            {
                auto* ring = rings.data() + (size_t) ch * (size_t) ringLength;
                auto* data = channels[ch] + i;
                auto pos = writePosition;

                for (int k = 0; k < count; ++k)
                {
                    // Written first so that a delay of 0 returns the sample just stored.
                    ring[pos] = data[k];
                    data[k] = ring[(pos - delay) & mask];
                    pos = (pos + 1) & mask;
                }
            }
        }
    }

    writePosition = (writePosition + count) & mask;
}

} // namespace kelvo
