#include "tools/pluginhost/BuiltBundle.h"

namespace pluginhost
{

std::unique_ptr<juce::AudioPluginInstance> loadBuiltBundle (Format format, double sampleRate, int blockSize,
                                                            juce::String& error)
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
        error = "the host found no plug-in in the bundle";
        return nullptr;
    }

    auto instance = host->createInstanceFromDescription (*found[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        error = "the host could not create the plug-in: " + error;

    // The instance keeps what it needs from the format alive on its own.
    return instance;
}

} // namespace pluginhost
