#pragma once

// What every host test starts from: the built bundles loaded through JUCE's own VST3 and LV2
// hosting, as a DAW loads them.

#include "tools/pluginhost/BuiltBundle.h"

#include <gtest/gtest.h>

#include <memory>

namespace hosttest
{

using pluginhost::Format;

// The built plug-in in the given format at 48 kHz, 512-sample blocks; null (with a test
// failure) when the host cannot find or create it.
std::unique_ptr<juce::AudioPluginInstance> load (Format format);

// Noise at -6 dBFS, the same for the same seed.
void fillWithNoise (juce::AudioBuffer<float>& buffer, int seed);

// The parameter a host lists under this name, or null.
juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor&, const juce::String& name);

// Each check runs for VST3 and for LV2.
class LoadedPlugin : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        plugin = load (GetParam());
        ASSERT_NE (plugin, nullptr) << "the built bundle did not load";
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
};

std::string formatName (const ::testing::TestParamInfo<Format>&);

} // namespace hosttest
