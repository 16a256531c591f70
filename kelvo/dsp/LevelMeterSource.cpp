#include "kelvo/dsp/LevelMeterSource.h"

#include "kelvo/dsp/WideLoops.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{

namespace
{
// The largest magnitude and the sum of squares of n samples.
struct PeakAndSum
{
    static KELVO_KERNEL void run (const float* x, int numSamples, float* peakOut, float* sumOut) noexcept
    {
        float blockPeak = 0.0f, blockSum = 0.0f;

        // Eight running sums and peaks side by side, so that the compiler can vectorise the
        // loop (one running sum would chain every addition to the one before). A few samples
        // (hosts that split blocks) are not worth the set-up.
        constexpr int lanes = 8;

        if (numSamples < 4 * lanes)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                blockPeak = std::max (blockPeak, std::abs (x[i]));
                blockSum += x[i] * x[i];
            }
        }
        else
        {
            float peaks[lanes] {}, sums[lanes] {};
            int i = 0;

            for (; i + lanes <= numSamples; i += lanes)
            {
                for (int k = 0; k < lanes; ++k)
                {
                    const auto v = x[i + k];
                    const auto magnitude = std::abs (v);
                    peaks[k] = peaks[k] < magnitude ? magnitude : peaks[k];
                    sums[k] += v * v;
                }
            }

            for (int k = 0; i < numSamples; ++i, ++k)
            {
                peaks[k] = std::max (peaks[k], std::abs (x[i]));
                sums[k] += x[i] * x[i];
            }

            for (int k = 0; k < lanes; ++k)
            {
                blockPeak = std::max (blockPeak, peaks[k]);
                blockSum += sums[k];
            }
        }

        *peakOut = blockPeak;
        *sumOut = blockSum;
    }
};
} // namespace

void LevelMeterSource::addBlock (const float* const* channelData, int numChannels, int numSamples) noexcept
{
    if (numSamples <= 0 || channelData == nullptr)
        return;

    const auto n = std::clamp (numChannels, 0, 2);

    for (int c = 0; c < n; ++c)
    {
        float blockPeak = 0.0f, blockSum = 0.0f;
        WideLoops::run<PeakAndSum> (numSamples, channelData[c], numSamples, &blockPeak, &blockSum);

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
