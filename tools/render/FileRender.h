#pragma once

#include "OutputFormat.h"

#include <atomic>

namespace ploom::render
{

class RenderRecipe;

// What rendering one file gave.
struct FileOutcome
{
    juce::String error;        // why there is no output (the input's problem or the output's)
    bool cancelled = false;    // stopped by Ctrl-C: no output was written
    double seconds = 0.0, sampleRate = 0.0;
    int numChannels = 0, latencySamples = 0;
    float inputPeak = 0.0f, outputPeak = 0.0f;
    double processingSeconds = 0.0;
    juce::int64 clippedSamples = 0;
};

// Reads IN, runs it through a fresh processor set up by the recipe and writes OUT, at IN's own
// rate and channel count. Nothing is written when reading fails or the render is cancelled;
// a write goes through a temporary file. Any thread: each call has a processor of its own.
FileOutcome renderFile (const juce::File& in, const juce::File& out, const RenderRecipe&, const OutputFormat&,
                        int blockSize, const std::atomic<bool>* cancel);

// The largest absolute sample.
float peakOf (const juce::AudioBuffer<float>&);

// A gain in dBFS with one decimal, "-inf" for silence.
juce::String decibels (float gain);

// "0.52 s stereo at 44100 Hz, input peak -3.2 dBFS, output peak -0.1 dBFS"
juce::String describe (const FileOutcome&);

} // namespace ploom::render
