#include "system/host/HostedPlugin.h"

#include <gtest/gtest.h>

namespace hosttest
{

std::unique_ptr<juce::AudioPluginInstance> load (Format format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    std::unique_ptr<juce::AudioPluginFormat> host;

    if (format == Format::vst3)
    {
        host = std::make_unique<juce::VST3PluginFormat>();
        // The bundle is the folder two levels above the binary (Contents/<arch>-linux/).
        host->findAllTypesForFile (found, juce::File (PLOOM_VST3_BINARY).getParentDirectory().getParentDirectory()
                                              .getParentDirectory().getFullPathName());
    }
    else
    {
        host = std::make_unique<juce::LV2PluginFormat>();
        host->searchPathsForPlugins (juce::FileSearchPath (PLOOM_LV2_BUNDLE_DIR "/.."), false, false);
        host->findAllTypesForFile (found, PLOOM_LV2_URI);
    }

    if (found.isEmpty())
    {
        ADD_FAILURE() << "the host found no plug-in in the bundle";
        return nullptr;
    }

    juce::String error;
    auto instance = host->createInstanceFromDescription (*found[0], 48000.0, 512, error);

    if (instance == nullptr)
        ADD_FAILURE() << "the host could not create the plug-in: " << error;

    // The instance keeps what it needs from the format alive on its own.
    return instance;
}

void fillWithNoise (juce::AudioBuffer<float>& buffer, int seed)
{
    juce::Random random (seed);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * 0.5f);
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& p, const juce::String& name)
{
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
