/*
 * Holds a block of what the detector heard, delays it and blends it into the output. Within a
 * block, keep or forget has to come before apply, because apply delays the kept samples in place
 * and then reads them. The fade level lives on between blocks: it lets a switched-off Listen run
 * on until it has faded out.
 */
#include "ploom/engine/ListenMonitor.h"

#include <algorithm>

namespace ploom
{

namespace
{
constexpr double fadeSeconds = 0.02;
constexpr double latencyFadeSeconds = 0.01; // as the lookahead's own move
} // namespace

void ListenMonitor::prepare (double sampleRate, int maximumBlockSize, int maximumLatency)
{
    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    maximumBlockSize = std::max (1, maximumBlockSize);
    fadeStep = (float) (1.0 / std::max (1.0, fadeSeconds * rate));
    latencyFade = std::max (1, juce::roundToInt (latencyFadeSeconds * rate));
    kept.setSize (2, maximumBlockSize);
    line.setSize (2, std::max (0, maximumLatency) + maximumBlockSize + 1);
    reset();
}

void ListenMonitor::reset()
{
    fade = 0.0f;
    kept.clear();
    line.reset();
}

// A chunk that would overrun the prepared block is dropped whole, not shortened. Channels beyond
// the second are ignored.
void ListenMonitor::keep (const float* const* heard, int numChannels, int offset, int numSamples) noexcept
{
    if (heard == nullptr || numChannels <= 0 || offset < 0 || offset + numSamples > kept.getNumSamples())
        return;

    keptChannels = std::min (numChannels, 2);

    for (int ch = 0; ch < keptChannels; ++ch)
        kept.copyFrom (ch, offset, heard[ch], numSamples);
}

void ListenMonitor::apply (juce::AudioBuffer<float>& output, bool on, int latency) noexcept
{
    if (! on && fade <= 0.0f)
        return;

    const auto numSamples = std::min (output.getNumSamples(), kept.getNumSamples());
    const auto numChannels = std::min (output.getNumChannels(), 2);

    if (fade <= 0.0f)
    {
        // Starting from silence: nothing older than this block belongs to this Listen.
        line.reset();
        line.setDelayNow (latency);
    }
    else if (latency != line.getTargetDelay())
    {
        // A latency change while Listen is audible is spread over latencyFade samples, 480 at 48
        // kHz.
        line.moveDelay (latency, latencyFade);
    }

    // A mono key heard on a stereo output plays on both sides.
    if (keptChannels == 1)
        kept.copyFrom (1, 0, kept, 0, 0, numSamples);

    line.processBlock (kept.getArrayOfWritePointers(), 2, numSamples);

    // The ramp continues from the present level, so switching back halfway turns round without a
    // jump. At 48 kHz a full fade takes 960 samples.
    const auto step = on ? fadeStep : -fadeStep;
    const auto start = fade;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* out = output.getWritePointer (ch);
        const auto* heard = kept.getReadPointer (ch);
        // Each channel restarts from the block's opening level; reading fade here would start the
        // right channel where the left one ended.
        auto f = start;

        for (int i = 0; i < numSamples; ++i)
        {
            f = std::clamp (f + step, 0.0f, 1.0f);
            out[i] = f >= 1.0f ? heard[i] : out[i] + (heard[i] - out[i]) * f;
        }

        fade = f;
    }
}

void ListenMonitor::forget() noexcept
{
    kept.clear();
}

} // namespace ploom
