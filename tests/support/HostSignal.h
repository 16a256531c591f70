#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo::test
{

// What a host may hand a plug-in, from music to damage.
enum class HostSignal
{
    noiseBursts, // drum-like decaying noise, four hits a second
    dc,          // a constant offset on every channel
    notANumber,  // noise bursts with NaN samples in between
    infinities,  // noise bursts with +Inf and -Inf samples in between
    hugeValues,  // noise bursts with samples of ±1e30 in between
    subnormals,  // nothing but subnormal numbers
    silence
};

const char* nameOf (HostSignal);

// Fills the block with the signal as it continues from sample `position` of the stream.
void fillHostSignal (juce::AudioBuffer<float>& block, HostSignal, juce::int64 position, double sampleRate, juce::Random&);

// Sets every parameter as a host's automation does (no gesture) to a random normalised value;
// the bypass parameter only when asked.
void setRandomParameters (juce::AudioProcessor&, juce::Random&, bool includeBypass);

// Samples that are neither zero nor normal: hosts and later plug-ins would pay for them.
bool hasSubnormals (const juce::AudioBuffer<float>&);

} // namespace kelvo::test
