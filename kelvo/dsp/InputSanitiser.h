#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kelvo
{

// Makes a host's audio safe to process, in place: what is not finite becomes silence, anything
// beyond ±1e6 is limited to it, and subnormals (and -0) become +0. Clean audio, nearly all of
// it, costs a fraction of a nanosecond per sample. Audio thread.
void sanitiseInput (juce::AudioBuffer<float>& buffer) noexcept;

} // namespace kelvo
