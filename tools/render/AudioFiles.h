#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace ploom::render
{

struct LoadedAudio
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

// Reads a whole WAV, AIFF or FLAC file. Returns an empty string on success, else a one-line
// reason. A file whose audio ends before its header says is refused, not padded with silence.
juce::String readAudioFile (const juce::File& file, LoadedAudio& result);

// The checks every reader makes once it knows the file's shape: an empty string when the
// renderer can take it, else the reason.
juce::String checkShape (const juce::File& file, int numChannels, juce::int64 lengthInSamples, double sampleRate);

// The error for a file that holds fewer samples than its header declares.
juce::String describeShortData (const juce::File& file, juce::int64 declared, juce::int64 available, double sampleRate);

} // namespace ploom::render
