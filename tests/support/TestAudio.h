#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo::test
{

// A layout for the processor: main input and output as `main`, the input after the main one
// (a key input) as `key`, off unless given, and any further input off.
juce::AudioProcessor::BusesLayout layoutFor (const juce::AudioProcessor& processor, const juce::AudioChannelSet& main,
                                             const juce::AudioChannelSet& key = juce::AudioChannelSet::disabled());

// Processes a whole buffer through a processor in blocks of the given size, in place.
void processInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize);

// True when every sample of every channel is finite.
bool allFinite (const juce::AudioBuffer<float>& audio);

// Largest absolute sample over all channels.
float peakOf (const juce::AudioBuffer<float>& audio);

// Root mean square over all channels of `length` samples from `start`.
double rmsOf (const juce::AudioBuffer<float>& audio, int start, int length);

// The audio of a WAV, AIFF or FLAC file and its rate (when `rate` is given); empty when the file
// cannot be read. With `channels` above 0 the buffer has that many, a mono file in each.
juce::AudioBuffer<float> readAudioFile (const juce::File& file, double* rate = nullptr, int channels = 0);

} // namespace kelvo::test
