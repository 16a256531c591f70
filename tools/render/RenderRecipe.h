#pragma once

#include "AudioFiles.h"
#include "RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace ploom
{
class PloomProcessor;
}

namespace ploom::render
{

// How every processor of one call is set up: from Init (never a Default the user saved for the
// editor), then a saved state, a preset, each --set in order and the chips (bypass, Delta,
// Match); every run starts after silence, as a file does. prepare() reads the state file and
// tries everything once; apply() then sets up any number of processors the same way.
class RenderRecipe
{
public:
    // An empty string when the recipe can be used, else the one-line reason; what a value
    // outside its range or a saved state's damaged value became goes to `notices`.
    juce::String prepare (const RenderOptions&, juce::StringArray& notices);

    // Sets up a fresh processor. Only after prepare() succeeded; message thread or the thread
    // that renders with it.
    void apply (PloomProcessor&) const;

    // Whether a key file was given.
    bool hasKey() const noexcept { return keyName.isNotEmpty(); }

    // The key as long as an input of this rate and length: padded with silence when shorter,
    // its first part when longer. An empty string on success, else the one-line reason.
    juce::String keyFor (double sampleRate, int numSamples, juce::AudioBuffer<float>& key) const;

private:
    juce::String applyChecked (PloomProcessor&, juce::StringArray* notices) const;

    juce::MemoryBlock state;
    juce::String stateName, preset, keyName;
    LoadedAudio keyAudio;
    std::vector<std::pair<juce::String, juce::String>> settings;
    bool bypass = false, delta = false, match = false, listen = false;
};

// A path as the user wrote it, from the current folder.
juce::File resolvePath (const juce::String& path);

} // namespace ploom::render
