// The CLAP binary's entry: the exported "clap_entry" table, its plug-in factory, which offers
// one plug-in, the processor createPluginFilter makes, and its preset-discovery factory. The
// product gives its CLAP ID and features at build time (KELVO_CLAP_ID, KELVO_CLAP_FEATURES:
// comma-separated); name, vendor, version and URL are those of the other formats.

#include "kelvo/formats/clap/ClapCore.h"
#include "kelvo/formats/clapwrapper/ClapPlugin.h"
#include "kelvo/formats/clapwrapper/ClapPresetDiscovery.h"

#include <cstring>
#include <string>
#include <vector>


namespace kelvo::clapwrapper
{

namespace
{
    // Blank entries are dropped and the rest trimmed: "a, ,b" gives "a" and "b".
    std::vector<std::string> featureList()
    {
        std::vector<std::string> features;

        for (const auto& f : juce::StringArray::fromTokens (KELVO_CLAP_FEATURES, ",", ""))
            if (f.trim().isNotEmpty())
                features.push_back (f.trim().toStdString());

        return features;
    }

    // The order of these definitions matters, as they are initialised from top to bottom: the
    // pointers below point into these strings, and the descriptor points to the pointers. The
    // vector must not change afterwards, or the pointers would dangle.
    const std::vector<std::string> features = featureList();

    const std::vector<const char*> featurePointers = []
    {
        std::vector<const char*> result;

        for (const auto& f : features)
            result.push_back (f.c_str());

        // The host finds the end of the list by this null.
        result.push_back (nullptr);
        return result;
    }();

    std::unique_ptr<juce::AudioProcessor> makeProcessor()
    {
        // Set before the processor is made, so that its constructor already finds this type when
        // it asks JUCE how the plug-in was loaded.
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
        return std::unique_ptr<juce::AudioProcessor> (createPluginFilter());
    }

    const clap::PluginDescriptor descriptor {
        clap::abiVersion,
        KELVO_CLAP_ID,
        JucePlugin_Name,
        JucePlugin_Manufacturer,
        JucePlugin_ManufacturerWebsite,
        "",
        JucePlugin_ManufacturerWebsite,
        JucePlugin_VersionString,
        JucePlugin_Desc,
        featurePointers.data(),
    };

    // Offers the descriptor at index 0 and null beyond it. Creation fails with null for a missing
    // host, an unknown ID or a host of an incompatible CLAP version.
    const clap::PluginFactory factory {
        [] (const clap::PluginFactory*) { return 1u; },
        [] (const clap::PluginFactory*, std::uint32_t index) { return index == 0 ? &descriptor : nullptr; },
        [] (const clap::PluginFactory*, const clap::Host* host, const char* id) -> const clap::Plugin*
        {
            if (host == nullptr || id == nullptr || std::strcmp (id, descriptor.id) != 0 || ! clap::isCompatible (host->version))
                return nullptr;

            // Ownership passes to the host with the table; the table's destroy function deletes
            // the instance.
            auto* instance = new ClapPlugin (host, &descriptor, makeProcessor);

            return instance->table();
        },
    };
} // namespace

} // namespace kelvo::clapwrapper

// The host looks this symbol up by name, hence the C linkage and the default visibility. Init and
// deinit have nothing to do, as the tables above are built when the binary is loaded.
extern "C" __attribute__ ((visibility ("default"))) const kelvo::clap::PluginEntry clap_entry {
    kelvo::clap::abiVersion,
    [] (const char*) { return true; },
    [] {},
    [] (const char* id) -> const void*
    {
        namespace clap = kelvo::clap;
        using namespace kelvo::clapwrapper;

        if (id == nullptr)
            return nullptr;

        if (std::strcmp (id, clap::pluginFactoryId) == 0)
            return &factory;

        // Both IDs lead to the same factory, which also makes its processors through
        // makeProcessor.
        if (std::strcmp (id, clap::presetDiscoveryFactoryId) == 0 || std::strcmp (id, clap::presetDiscoveryFactoryDraftId) == 0)
            return presetDiscoveryFactory (descriptor, makeProcessor);

        return nullptr;
    },
};
