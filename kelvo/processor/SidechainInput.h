#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace kelvo
{

// A processor's optional sidechain (its second input bus): where its channels sit in the host's
// buffer, a view of them for each block, and whether they have carried anything but digital
// silence since playback started. An LV2 host feeds a sidechain that nothing is routed to with
// silence: that is all a plug-in can tell of it.
class SidechainInput
{
public:
    // Where the bus's channels sit in processBlock's buffer, worked out when the layout changes
    // so that a block only reads it.
    void followLayout (const juce::AudioProcessor& processor);

    // Room to copy the sidechain aside in blocks of up to maximumBlockSize (see copyAside).
    void prepare (int maximumBlockSize) { scratch.setSize (2, maximumBlockSize); }

    // Listens afresh, as at the start of playback.
    void restart() noexcept
    {
        signal.store (false);
        transportWasPlaying = false;
    }

    // This block's sidechain, a view into the host's buffer; nullptr when the layout has none,
    // the host left it unconnected, or it handed over fewer channels than the layout names.
    // Audio thread.
    juce::AudioBuffer<float>* find (juce::AudioBuffer<float>& buffer, bool connected) noexcept;

    // Moves this block's view onto a copy: the main input's left channel is about to be copied
    // into its right, a channel the host may have given the sidechain too. Audio thread.
    void copyAside (int numSamples);

    // Looks at this block's sidechain, anew from each start of playback. Audio thread.
    void watch (bool playing) noexcept;

    // Any thread.
    bool heard() const noexcept { return signal.load (std::memory_order_relaxed); }

private:
    juce::AudioBuffer<float> view, scratch;
    juce::AudioBuffer<float>* current = nullptr; // this block's, or nullptr

    // (first channel << 8) | count, 0 without a sidechain.
    std::atomic<int> channels { 0 };
    std::atomic<bool> signal { false };
    bool transportWasPlaying = false; // audio thread
};

} // namespace kelvo
