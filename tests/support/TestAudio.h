#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo::test
{

// Processes a whole buffer through a processor in blocks of the given size, in place.
void processInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize);

// True when every sample of every channel is finite.
bool allFinite (const juce::AudioBuffer<float>& audio);

// Largest absolute sample over all channels.
float peakOf (const juce::AudioBuffer<float>& audio);

// Root mean square over all channels of `length` samples from `start`.
double rmsOf (const juce::AudioBuffer<float>& audio, int start, int length);

} // namespace kelvo::test
