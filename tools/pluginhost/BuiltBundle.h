#pragma once

// The plug-in bundles of this build, loaded through JUCE's own VST3 and LV2 hosting, as a DAW
// loads them.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace pluginhost
{

enum class Format { vst3, lv2 };

// The bundle folder (.vst3 or .lv2) the tests load: this build's, or an installed copy that
// PLOOM_TEST_VST3_BUNDLE or PLOOM_TEST_LV2_BUNDLE names (the package's tests point them into an
// unpacked package).
juce::File bundleUnderTest (Format format);

// The plug-in under test in the given format, prepared by the host for the rate and block size; null,
// with the reason in error, when the host cannot find or create it.
std::unique_ptr<juce::AudioPluginInstance> loadBuiltBundle (Format format, double sampleRate, int blockSize,
                                                            juce::String& error);

// A VST3 bundle (the .vst3 folder) of any build, for before-and-after measurements.
std::unique_ptr<juce::AudioPluginInstance> loadVst3Bundle (const juce::File& bundle, double sampleRate, int blockSize,
                                                           juce::String& error);

// An LV2 bundle (the .lv2 folder) of any build that describes this plug-in's URI.
std::unique_ptr<juce::AudioPluginInstance> loadLv2Bundle (const juce::File& bundle, double sampleRate, int blockSize,
                                                          juce::String& error);

} // namespace pluginhost
