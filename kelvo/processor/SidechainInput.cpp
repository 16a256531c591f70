/*
 * Finds the second input bus inside the block's buffer and tracks whether it has carried a
 * non-zero sample. followLayout() records where the channels sit; in each block find() must run
 * first, since copyAside() and watch() work on the view it sets.
 */
#include "kelvo/processor/SidechainInput.h"

namespace kelvo
{

void SidechainInput::followLayout (const juce::AudioProcessor& processor)
{
    auto side = 0;

    // Start and count share one atomic, so a block never pairs the start of one layout with the
    // count of another. Channels 2 and 3 give (2 << 8) | 2 = 514; the count must stay below 256 to
    // fit the low byte.
    if (const auto* bus = processor.getBusCount (true) > 1 ? processor.getBus (true, 1) : nullptr; bus != nullptr && bus->isEnabled())
        if (const auto count = bus->getNumberOfChannels(); count > 0 && count < 256)
            side = (processor.getChannelIndexInProcessBlockBuffer (true, 1, 0) << 8) | count;

    channels.store (side, std::memory_order_relaxed);
}

juce::AudioBuffer<float>* SidechainInput::find (juce::AudioBuffer<float>& buffer, bool connected) noexcept
{
    current = nullptr;

    if (const auto side = channels.load (std::memory_order_relaxed);
        side != 0 && connected && buffer.getNumChannels() >= (side >> 8) + (side & 0xff))
    {
        view.setDataToReferTo (buffer.getArrayOfWritePointers() + (side >> 8), side & 0xff, buffer.getNumSamples());
        current = &view;
    }

    return current;
}

void SidechainInput::copyAside (int numSamples)
{
    if (current == nullptr)
        return;

    const auto n = view.getNumChannels();
    // At least two channels, as prepare() made, so a mono or stereo copy within the prepared
    // length reuses the memory.
    scratch.setSize (juce::jmax (2, n), numSamples, false, false, true);

    for (int ch = 0; ch < n; ++ch)
        scratch.copyFrom (ch, 0, view, ch, 0, numSamples);

    // current still points at view, so the pointer find() returned now reads the copy.
    view.setDataToReferTo (scratch.getArrayOfWritePointers(), n, numSamples);
}

void SidechainInput::watch (bool playing) noexcept
{
    auto heardNow = signal.load (std::memory_order_relaxed) && ! (playing && ! transportWasPlaying);
    transportWasPlaying = playing;

    // Once heard, nothing more to look at until playback starts again.
    for (int ch = 0; current != nullptr && ! heardNow && ch < current->getNumChannels(); ++ch)
    {
        const auto* data = current->getReadPointer (ch);

        for (int i = 0; i < current->getNumSamples() && ! heardNow; ++i)
            heardNow = data[i] != 0.0f;
    }

    signal.store (heardNow, std::memory_order_relaxed);
}

} // namespace kelvo
