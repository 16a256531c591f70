#include "kelvo/dsp/LevelMeterSource.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{

void LevelMeterSource::addBlock (const float* const* channelData, int numChannels, int numSamples) noexcept
{
    if (numSamples <= 0 || channelData == nullptr)
        return;

    const auto n = std::clamp (numChannels, 0, 2);

    for (int c = 0; c < n; ++c)
    {
        const auto* x = channelData[c];
        float blockPeak = 0.0f, blockSum = 0.0f;

        for (int i = 0; i < numSamples; ++i)
        {
            blockPeak = std::max (blockPeak, std::abs (x[i]));
            blockSum += x[i] * x[i];
        }

        // The stored peak only ever rises between takes.
        auto& p = peak[(std::size_t) c];
        auto stored = p.load();
        while (stored < blockPeak && ! p.compare_exchange_weak (stored, blockPeak)) {}

        auto& s = sumOfSquares[(std::size_t) c];
        auto sum = s.load();
        while (! s.compare_exchange_weak (sum, sum + blockSum)) {}

        sampleCount[(std::size_t) c].fetch_add (numSamples);
    }

    channelCount.store (n);
}

LevelMeterSource::ChannelLevels LevelMeterSource::takeChannel (int channel) noexcept
{
    ChannelLevels levels;
    const auto c = (std::size_t) channel;
    levels.sampleCount = sampleCount[c].exchange (0);
    levels.peak = peak[c].exchange (0.0f);
    levels.sumOfSquares = sumOfSquares[c].exchange (0.0f);
    return levels;
}

LevelMeterSource::Reading LevelMeterSource::take() noexcept
{
    Reading reading;
    reading.numChannels = channelCount.load();
    reading.channels[0] = takeChannel (0);
    reading.channels[1] = reading.numChannels >= 2 ? takeChannel (1) : reading.channels[0];
    return reading;
}

} // namespace kelvo
