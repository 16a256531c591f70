#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace ploom::render
{

struct LoadedAudio
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

// Reads a whole WAV or AIFF file. Returns an empty string on success, else a one-line reason.
juce::String readAudioFile (const juce::File& file, LoadedAudio& result);

// Writes 32-bit float WAV through a temporary file beside the target, so a failed write
// never leaves a partial file behind. Returns an empty string on success, else a reason.
juce::String writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);

} // namespace ploom::render
