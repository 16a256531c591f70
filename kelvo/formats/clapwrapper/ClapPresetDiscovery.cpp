/*
 * Offers the plug-in's factory presets to a CLAP host through a constant table of callbacks over
 * one shared catalogue. The first call for the factory fills the catalogue's descriptor, then the
 * host creates a provider, whose init declares the presets' location and whose getMetadata reports
 * them to the host's receiver. The preset list itself is read only on the first listing, since
 * that takes building a whole processor.
 */
#include "kelvo/formats/clapwrapper/ClapPresetDiscovery.h"

#include "kelvo/processor/KelvoProcessor.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace kelvo::clapwrapper
{

namespace
{
    struct Preset
    {
        std::string name, description, category;
    };

    struct Catalogue
    {
        const clap::PluginDescriptor* plugin = nullptr;
        std::function<std::unique_ptr<juce::AudioProcessor>()> createProcessor;
        // These own the characters that descriptor points to, so they must not change once
        // descriptor is filled.
        std::string providerId, providerName;
        clap::PresetProviderDescriptor descriptor {};
        std::once_flag read;
        std::vector<Preset> presets;

        const std::vector<Preset>& list()
        {
            // Listings that start at the same time wait here for one read; later ones get the
            // finished vector.
            std::call_once (read, [this]
            {
                // Declared before the processor so that it is destroyed after it, while JUCE is
                // still up.
                const juce::ScopedJuceInitialiser_GUI juce;
                const auto processor = createProcessor();

                // A processor of another type leaves the list empty, and that result is kept too.
                if (auto* framework = dynamic_cast<KelvoProcessor*> (processor.get()))
                    for (const auto& p : framework->getFactoryPresets())
                        presets.push_back ({ p.name.toStdString(), p.description.toStdString(), p.category.toStdString() });
            });

            return presets;
        }
    };

    Catalogue catalogue;

    struct Provider
    {
        clap::PresetProvider table {};
        const clap::PresetIndexer* indexer = nullptr;
    };

    Provider& providerOf (const clap::PresetProvider* p)
    {
        return *static_cast<Provider*> (p->providerData);
    }

    bool listPresets (const clap::PresetMetadataReceiver* receiver)
    {
        const clap::UniversalPluginId id { "clap", catalogue.plugin->id };

        // Each beginPreset opens an entry that the calls after it describe. A receiver that
        // refuses one ends the listing early, which still counts as success.
        for (const auto& preset : catalogue.list())
        {
            // The name is the load key: the plug-in finds the preset by it.
            if (! receiver->beginPreset (receiver, preset.name.c_str(), preset.name.c_str()))
                return true;

            receiver->addPluginId (receiver, &id);
            receiver->setFlags (receiver, clap::presetIsFactoryContent);
            receiver->addCreator (receiver, catalogue.plugin->vendor);

            if (! preset.description.empty())
                receiver->setDescription (receiver, preset.description.c_str());

            if (! preset.category.empty())
                receiver->addFeature (receiver, preset.category.c_str());
        }

        return true;
    }

    const clap::PresetDiscoveryFactory factory {
        [] (const clap::PresetDiscoveryFactory*) { return 1u; },
        [] (const clap::PresetDiscoveryFactory*, std::uint32_t index) -> const clap::PresetProviderDescriptor*
        { return index == 0 ? &catalogue.descriptor : nullptr; },
        [] (const clap::PresetDiscoveryFactory*, const clap::PresetIndexer* indexer, const char* id) -> const clap::PresetProvider*
        {
            // The null test on id comes first, because comparing a std::string with a null pointer
            // is undefined.
            if (indexer == nullptr || id == nullptr || catalogue.providerId != id)
                return nullptr;

            // The host holds only the address of the table inside this object; providerData leads
            // back from it to the Provider, which lives until the host calls destroy.
            auto* provider = new Provider();
            provider->indexer = indexer;
            provider->table.descriptor = &catalogue.descriptor;
            provider->table.providerData = provider;
            provider->table.init = [] (const clap::PresetProvider* p)
            {
                const auto* indexer = providerOf (p).indexer;
                // The presets have no path, so the location is null; getMetadata accepts just this
                // same location kind.
                const clap::PresetLocation location { clap::presetIsFactoryContent, "Factory presets", clap::presetLocationPlugin, nullptr };
                return indexer->declareLocation (indexer, &location);
            };
            provider->table.destroy = [] (const clap::PresetProvider* p) { delete &providerOf (p); };
            provider->table.getMetadata = [] (const clap::PresetProvider*, std::uint32_t kind, const char*,
                                              const clap::PresetMetadataReceiver* receiver)
            { return kind == clap::presetLocationPlugin && receiver != nullptr && listPresets (receiver); };
            provider->table.getExtension = [] (const clap::PresetProvider*, const char*) -> const void* { return nullptr; };
            return &provider->table;
        },
    };
} // namespace

const clap::PresetDiscoveryFactory* presetDiscoveryFactory (const clap::PluginDescriptor& plugin,
                                                            std::function<std::unique_ptr<juce::AudioProcessor>()> createProcessor)
{
    // Only the first call's arguments are kept; a later call gets the same factory whatever it
    // passes.
    if (catalogue.plugin == nullptr)
    {
        // Kept as a pointer, so the descriptor must outlive every use of the factory.
        catalogue.plugin = &plugin;
        catalogue.createProcessor = std::move (createProcessor);
        catalogue.providerId = std::string (plugin.id) + ".factory-presets";
        catalogue.providerName = std::string (plugin.name) + " factory presets";
        // Filled after the two strings, as it takes their c_str pointers.
        catalogue.descriptor = { clap::abiVersion, catalogue.providerId.c_str(), catalogue.providerName.c_str(), plugin.vendor };
    }

    return &factory;
}

} // namespace kelvo::clapwrapper
