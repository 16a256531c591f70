/*
 * Loads the plug-in as a host would and returns an instance, or null with the reason in error. The
 * usual path starts at loadBuiltBundle, which picks a bundle folder and passes it to the loader
 * for its format. Both loaders set up a JUCE format object and end in create, which scans first
 * and then instantiates what the scan described.
 */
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

        // Only the first description counts, even when the scan lists several; the check above
        // keeps this index valid.
        auto instance = host.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);

        // The prefix goes in front of the reason the host has just put into error, so both reach
        // the caller.
        if (instance == nullptr)
            error = "the host could not create the plug-in: " + error;

        // The instance keeps what it needs from the format alive on its own.
        return instance;
    }
} // namespace

juce::File bundleUnderTest (Format format)
{
    const auto installed = juce::SystemStats::getEnvironmentVariable (format == Format::vst3 ? "PLOOM_TEST_VST3_BUNDLE"
                                                                                            : "PLOOM_TEST_LV2_BUNDLE", {});
    // An unset variable and an empty one both fall through to this build's bundle.
    if (installed.isNotEmpty())
        return juce::File (installed);

    // The VST3 bundle is the folder three levels above the binary (Contents/<arch>-linux/).
    return format == Format::vst3 ? juce::File (PLOOM_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory()
                                  : juce::File (PLOOM_LV2_BUNDLE_DIR);
}

std::unique_ptr<juce::AudioPluginInstance> loadBuiltBundle (Format format, double sampleRate, int blockSize,
                                                            juce::String& error)
{
    const auto bundle = bundleUnderTest (format);
    return format == Format::vst3 ? loadVst3Bundle (bundle, sampleRate, blockSize, error)
                                  : loadLv2Bundle (bundle, sampleRate, blockSize, error);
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
    // The search path is the folder that holds the bundle, not the bundle itself, so neighbouring
    // bundles can turn up too; the URI passed to create selects the plug-in.
    host.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
    return create (host, PLOOM_LV2_URI, sampleRate, blockSize, error);
}

} // namespace pluginhost
