#include "tools/pluginhost/BuiltBundle.h"

namespace pluginhost
{

namespace
{
    std::unique_ptr<juce::AudioPluginInstance> create (juce::AudioPluginFormat& host, const juce::String& fileOrIdentifier,
                                                       double sampleRate, int blockSize, juce::String& error)
    {
        juce::OwnedArray<juce::PluginDescription> found;
        host.findAllTypesForFile (found, fileOrIdentifier);

        if (found.isEmpty())
        {
            error = "the host found no plug-in in " + fileOrIdentifier;
            return nullptr;
        }

        auto instance = host.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);

        if (instance == nullptr)
            error = "the host could not create the plug-in: " + error;

        // The instance keeps what it needs from the format alive on its own.
        return instance;
    }
} // namespace

std::unique_ptr<juce::AudioPluginInstance> loadBuiltBundle (Format format, double sampleRate, int blockSize,
                                                            juce::String& error)
{
    if (format == Format::vst3)
    {
        // The bundle is the folder two levels above the binary (Contents/<arch>-linux/).
        const auto bundle = juce::File (PLOOM_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
        return loadVst3Bundle (bundle, sampleRate, blockSize, error);
    }

    return loadLv2Bundle (juce::File (PLOOM_LV2_BUNDLE_DIR), sampleRate, blockSize, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadVst3Bundle (const juce::File& bundle, double sampleRate, int blockSize,
                                                           juce::String& error)
{
    juce::VST3PluginFormat host;
    return create (host, bundle.getFullPathName(), sampleRate, blockSize, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadLv2Bundle (const juce::File& bundle, double sampleRate, int blockSize,
                                                          juce::String& error)
{
    // lilv finds bundles in the folders it is given, as a host finds them in ~/.lv2.
    juce::LV2PluginFormat host;
    host.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
    return create (host, PLOOM_LV2_URI, sampleRate, blockSize, error);
}

} // namespace pluginhost
