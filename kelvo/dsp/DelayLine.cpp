#include "kelvo/dsp/DelayLine.h"

#include <algorithm>

namespace kelvo
{

void DelayLine::setSize (int newNumChannels, int minimumLength)
{
    numChannels = std::max (0, newNumChannels);

    int length = 1;
    while (length <= minimumLength && length < (1 << 30))
        length <<= 1;

    ringLength = length;
    mask = length - 1;
    rings.assign ((size_t) numChannels * (size_t) ringLength, 0.0f);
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

    if (numChannelsToUse <= 0 || numSamples <= 0)
    {
        // Nothing to write, but time still passes for the line.
        for (int i = 0; i < numSamples; ++i)
            advance();
        return;
    }

    int i = 0;

    while (i < numSamples)
    {
        if (fadeRemaining > 0)
        {
            for (int ch = 0; ch < numChannelsToUse; ++ch)
                channels[ch][i] = process (ch, channels[ch][i]);

            advance();
            ++i;
            continue;
        }

        // No crossfade from here to the end of the block: the channels are independent and
        // each is a plain ring write and read.
        const auto count = numSamples - i;

        for (int ch = 0; ch < numChannelsToUse; ++ch)
        {
            auto* ring = rings.data() + (size_t) ch * (size_t) ringLength;
            auto* data = channels[ch] + i;
            auto pos = writePosition;

            for (int k = 0; k < count; ++k)
            {
                ring[pos] = data[k];
                data[k] = ring[(pos - delay) & mask];
                pos = (pos + 1) & mask;
            }
        }

        holdsOnlyZeros = false;
        writePosition = (writePosition + count) & mask;
        break;
    }
}

} // namespace kelvo
