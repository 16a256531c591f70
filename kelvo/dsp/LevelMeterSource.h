#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstddef>
#include <atomic>

namespace kelvo
{

// Hands output levels from the audio thread to the editor without locks. The audio thread
// adds every block; the editor takes (and clears) what has gathered once per display frame.
// Ballistics, hold and clip lamps are the reader's business: this keeps no notion of time.
//
// One writer (addBlock) and one reader (take). A block added while a take runs may be split
// between that take and the next, which is harmless for display.
class LevelMeterSource
{
public:
    // What one channel gathered since the previous take.
    struct ChannelLevels
    {
        float peak = 0.0f;         // largest absolute sample
        float sumOfSquares = 0.0f; // sum of squared samples
        int sampleCount = 0;       // 0 means no audio arrived (treat as silence)
    };

    struct Reading
    {
        // With numChannels below 2, channels[1] repeats channels[0] so that a mono output
        // shows on both sides.
        std::array<ChannelLevels, 2> channels;
        int numChannels = 2;
    };

    // Audio thread: adds numSamples samples of the first two of numChannels channels.
    void addBlock (const float* const* channelData, int numChannels, int numSamples) noexcept;

    void addBlock (const juce::AudioBuffer<float>& buffer) noexcept
    {
        addBlock (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples());
    }

    // Reader thread: returns what gathered since the previous take and clears it.
    Reading take() noexcept;

private:
    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
                   "the meter must not fall back to locks");

    ChannelLevels takeChannel (int channel) noexcept;

    std::array<std::atomic<float>, 2> peak {};
    std::array<std::atomic<float>, 2> sumOfSquares {};
    std::array<std::atomic<int>, 2> sampleCount {};
    std::atomic<int> channelCount { 2 };
};

} // namespace kelvo
