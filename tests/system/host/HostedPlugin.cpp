/*
 * Shared helpers for the host tests: bundle loading that reports its own failure, repeatable
 * noise, parameter lookup and test-name suffixes.
 */
#include "system/host/HostedPlugin.h"

#include <gtest/gtest.h>

namespace hosttest
{

std::unique_ptr<juce::AudioPluginInstance> load (Format format)
{
    juce::String error;
    auto instance = pluginhost::loadBuiltBundle (format, 48000.0, 512, error);

    // ADD_FAILURE does not end the test, so callers must still check for null.
    if (instance == nullptr)
        ADD_FAILURE() << error;

    return instance;
}

void fillWithNoise (juce::AudioBuffer<float>& buffer, int seed)
{
    // One generator runs on through the channels, so each gets different noise; a draw of 0.75
    // becomes 0.25.
    juce::Random random (seed);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& p, const juce::String& name)
{
    // The first exact, case-sensitive match wins.
    for (auto* param : p.getParameters())
        if (param->getName (100) == name)
            return param;

    return nullptr;
}

std::string formatName (const ::testing::TestParamInfo<Format>& info)
{
    return info.param == Format::vst3 ? "VST3" : "LV2";
}

} // namespace hosttest
