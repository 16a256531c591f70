#pragma once

// What every host test starts from: the built bundles loaded through JUCE's own VST3 and LV2
// hosting, as a DAW loads them.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace hosttest
{

enum class Format { vst3, lv2 };

// The built plug-in in the given format at 48 kHz, 512-sample blocks; null (with a test
// failure) when the host cannot find or create it.
std::unique_ptr<juce::AudioPluginInstance> load (Format format);

// Noise at -6 dBFS, the same for the same seed.
void fillWithNoise (juce::AudioBuffer<float>& buffer, int seed);

} // namespace hosttest
