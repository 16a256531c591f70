#pragma once

// CLAP's audio-port extensions: the plug-in describes its input and output ports, and offers
// configurations of them (mono, stereo) for the host to choose from while it is deactivated.

#include "kelvo/formats/clap/ClapCore.h"

namespace kelvo::clap
{

inline constexpr char audioPortsExtensionId[] = "clap.audio-ports";
inline constexpr char portMono[] = "mono";
inline constexpr char portStereo[] = "stereo";

enum AudioPortFlags : std::uint32_t
{
    audioPortIsMain = 1u << 0,
    audioPortSupports64Bits = 1u << 1,
    audioPortPrefers64Bits = 1u << 2,
    audioPortRequiresCommonSampleSize = 1u << 3,
};

struct AudioPortInfo
{
    Id id;
    char name[nameSize];
    std::uint32_t flags;
    std::uint32_t channelCount;
    const char* portType;   // portMono, portStereo, or null
    Id inPlacePair;         // invalidId for none
};

struct PluginAudioPorts
{
    std::uint32_t (*count) (const Plugin*, bool isInput);
    bool (*get) (const Plugin*, std::uint32_t index, bool isInput, AudioPortInfo*);
};

enum AudioPortsRescanFlags : std::uint32_t
{
    audioPortsRescanNames = 1u << 0,
    audioPortsRescanFlags = 1u << 1,
    audioPortsRescanChannelCount = 1u << 2,
    audioPortsRescanPortType = 1u << 3,
    audioPortsRescanInPlacePair = 1u << 4,
    audioPortsRescanList = 1u << 5,
};

struct HostAudioPorts
{
    bool (*isRescanFlagSupported) (const Host*, std::uint32_t flag);
    void (*rescan) (const Host*, std::uint32_t flags);
};

inline constexpr char audioPortsConfigExtensionId[] = "clap.audio-ports-config";

struct AudioPortsConfig
{
    Id id;
    char name[nameSize];
    std::uint32_t inputPortCount, outputPortCount;
    bool hasMainInput;
    std::uint32_t mainInputChannelCount;
    const char* mainInputPortType;
    bool hasMainOutput;
    std::uint32_t mainOutputChannelCount;
    const char* mainOutputPortType;
};

struct PluginAudioPortsConfig
{
    std::uint32_t (*count) (const Plugin*);
    bool (*get) (const Plugin*, std::uint32_t index, AudioPortsConfig*);
    bool (*select) (const Plugin*, Id configId); // deactivated only
};

struct HostAudioPortsConfig
{
    void (*rescan) (const Host*);
};

} // namespace kelvo::clap
