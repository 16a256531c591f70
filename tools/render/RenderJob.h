#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace ploom::render
{

struct RenderResult
{
    int latencySamples = 0;
    double processingSeconds = 0.0;
    bool cancelled = false; // stopped by the cancel flag; the audio is incomplete
};

// Runs audio through a processor offline and returns it aligned with the input: the reported
// latency is cut from the start and the tail is flushed, so the length does not change.
class RenderJob
{
public:
    using Progress = std::function<void (double fraction)>;
    using AfterBlock = std::function<void()>;

    struct Setting
    {
        juce::String error;  // why nothing was set
        juce::String notice; // what was set instead of a value outside the range
    };

    // Sets a parameter from text through the parameter's own parser. Text that reads as no
    // number, or as one that is not finite, is an error; a value outside the range is clamped
    // into it, and the notice says so.
    static Setting applySetting (juce::AudioProcessor&, const juce::String& id, const juce::String& valueText);

    static juce::RangedAudioParameter* findParameter (juce::AudioProcessor&, const juce::String& id);

    // Stops early, with `cancelled` set, once *cancel turns true (checked between blocks).
    // key: audio for the processor's key input (mono or stereo, as long as audio), or nullptr
    // to leave that input off.
    static RenderResult process (juce::AudioProcessor&, juce::AudioBuffer<float>& audio, double sampleRate,
                                 int blockSize, const Progress& progress = {}, const AfterBlock& afterBlock = {},
                                 const std::atomic<bool>* cancel = nullptr,
                                 const juce::AudioBuffer<float>* key = nullptr);
};

} // namespace ploom::render
