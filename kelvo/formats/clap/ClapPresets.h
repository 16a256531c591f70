/*
 * Declares the C tables through which a CLAP host learns of presets and asks for one. The host
 * reads provider descriptors from the factory by index and creates a provider by its ID, handing
 * it an indexer. The provider's init declares file types, locations and soundpacks to that
 * indexer; for each location the host then calls getMetadata, and the provider answers through the
 * receiver's callbacks. The order and types of the members are the binary interface with the host,
 * so neither may change.
 */
#pragma once

// CLAP's preset discovery: a factory of providers that tell a host's indexer where the
// plug-in's presets are and what each holds, and the extension through which the host then
// loads one. Hosts that know only the earlier draft ask for the second ID of each.

#include "kelvo/formats/clap/ClapCore.h"

namespace kelvo::clap
{

inline constexpr char presetDiscoveryFactoryId[] = "clap.preset-discovery-factory/2";
inline constexpr char presetDiscoveryFactoryDraftId[] = "clap.preset-discovery-factory/draft-2";
inline constexpr char presetLoadExtensionId[] = "clap.preset-load/2";
inline constexpr char presetLoadDraftExtensionId[] = "clap.preset-load.draft/2";

enum PresetLocationKind : std::uint32_t
{
    presetLocationFile = 0,
    presetLocationPlugin = 1, // presets inside the plug-in; the location is null
};

// Bits that combine: factory content that is also a favourite is 1 | 8 = 9.
enum PresetFlags : std::uint32_t
{
    presetIsFactoryContent = 1u << 0,
    presetIsUserContent = 1u << 1,
    presetIsDemoContent = 1u << 2,
    presetIsFavourite = 1u << 3,
};

using Timestamp = std::uint64_t; // seconds since 1970; 0 when unknown

struct UniversalPluginId
{
    const char* abi; // "clap" for a CLAP plug-in ID
    const char* id;
};

// The calls are a sequence with state: beginPreset opens a preset, and what follows describes that
// one until the next beginPreset. When beginPreset returns false, the provider must stop calling.
struct PresetMetadataReceiver
{
    void* receiverData;
    void (*onError) (const PresetMetadataReceiver*, std::int32_t osError, const char* message);
    bool (*beginPreset) (const PresetMetadataReceiver*, const char* name, const char* loadKey);
    void (*addPluginId) (const PresetMetadataReceiver*, const UniversalPluginId*);
    void (*setSoundpackId) (const PresetMetadataReceiver*, const char* soundpackId);
    void (*setFlags) (const PresetMetadataReceiver*, std::uint32_t flags);
    void (*addCreator) (const PresetMetadataReceiver*, const char* creator);
    void (*setDescription) (const PresetMetadataReceiver*, const char* description);
    void (*setTimestamps) (const PresetMetadataReceiver*, Timestamp created, Timestamp modified);
    void (*addFeature) (const PresetMetadataReceiver*, const char* feature);
    void (*addExtraInfo) (const PresetMetadataReceiver*, const char* key, const char* value);
};

struct PresetFiletype
{
    const char* name;
    const char* description;
    const char* fileExtension; // without the dot; empty for any
};

struct PresetLocation
{
    std::uint32_t flags;
    const char* name;
    std::uint32_t kind;
    const char* location;
};

struct PresetSoundpack
{
    std::uint32_t flags;
    const char* id;
    const char* name;
    const char* description;
    const char* homepageUrl;
    const char* vendor;
    const char* imagePath;
    Timestamp released;
};

struct PresetProviderDescriptor
{
    Version version;
    const char* id;
    const char* name;
    const char* vendor;
};

// init comes first, and its result decides whether the provider may be used; getMetadata is called
// only after it succeeded. The provider ends with its own destroy, not with a delete by the host.
struct PresetProvider
{
    const PresetProviderDescriptor* descriptor;
    void* providerData;
    bool (*init) (const PresetProvider*);
    void (*destroy) (const PresetProvider*);
    bool (*getMetadata) (const PresetProvider*, std::uint32_t locationKind, const char* location,
                         const PresetMetadataReceiver*);
    const void* (*getExtension) (const PresetProvider*, const char* id);
};

struct PresetIndexer
{
    Version version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* versionText;
    void* indexerData;
    bool (*declareFiletype) (const PresetIndexer*, const PresetFiletype*);
    bool (*declareLocation) (const PresetIndexer*, const PresetLocation*);
    bool (*declareSoundpack) (const PresetIndexer*, const PresetSoundpack*);
    const void* (*getExtension) (const PresetIndexer*, const char* id);
};

struct PresetDiscoveryFactory
{
    std::uint32_t (*count) (const PresetDiscoveryFactory*);
    const PresetProviderDescriptor* (*getDescriptor) (const PresetDiscoveryFactory*, std::uint32_t index);
    const PresetProvider* (*create) (const PresetDiscoveryFactory*, const PresetIndexer*, const char* providerId);
};

// Kind, location and load key are the three values discovery reported, so the host can hand back
// what it indexed without interpreting it.
struct PluginPresetLoad
{
    bool (*fromLocation) (const Plugin*, std::uint32_t locationKind, const char* location, const char* loadKey);
};

// Both callbacks repeat the kind, location and key of the request, by which the host can match the
// answer to it.
struct HostPresetLoad
{
    void (*onError) (const Host*, std::uint32_t locationKind, const char* location, const char* loadKey,
                     std::int32_t osError, const char* message);
    void (*loaded) (const Host*, std::uint32_t locationKind, const char* location, const char* loadKey);
};

} // namespace kelvo::clap
