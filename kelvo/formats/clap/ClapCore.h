#pragma once

// The core of the CLAP plug-in ABI (version 1.x), declared from its published layouts: the
// entry a host finds in the binary, the plug-in factory, the descriptor, the plug-in and host
// tables. Field order, types and ID strings are the ABI's; names are ours. ClapAbiLayout.cpp
// pins every size and offset that matters on x86-64.

#include <cstdint>

namespace kelvo::clap
{

using Id = std::uint32_t;
inline constexpr Id invalidId = 0xffffffffu;

inline constexpr std::uint32_t nameSize = 256;
inline constexpr std::uint32_t pathSize = 1024;

struct Version
{
    std::uint32_t major, minor, revision;
};

// What this framework speaks and writes into its tables. Hosts accept any 1.x.
inline constexpr Version abiVersion { 1, 2, 0 };
constexpr bool isCompatible (Version v) noexcept { return v.major >= 1; }

struct Process;

struct Host
{
    Version version;
    void* hostData;
    const char* name;
    const char* vendor;
    const char* url;
    const char* versionText;
    const void* (*getExtension) (const Host*, const char* id);
    void (*requestRestart) (const Host*);   // deactivate and activate again, from the main thread
    void (*requestProcess) (const Host*);
    void (*requestCallback) (const Host*);  // answered by Plugin::onMainThread
};

struct PluginDescriptor
{
    Version version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manualUrl;
    const char* supportUrl;
    const char* versionText;
    const char* description;
    const char* const* features; // ends with a null pointer
};

// What process() returns.
enum ProcessStatus : std::int32_t
{
    processError = 0,
    processContinue = 1,
    processContinueIfNotQuiet = 2,
    processTail = 3,
    processSleep = 4,
};

struct Plugin
{
    const PluginDescriptor* descriptor;
    void* pluginData;
    bool (*init) (const Plugin*);
    void (*destroy) (const Plugin*);
    bool (*activate) (const Plugin*, double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void (*deactivate) (const Plugin*);
    bool (*startProcessing) (const Plugin*);
    void (*stopProcessing) (const Plugin*);
    void (*reset) (const Plugin*);
    std::int32_t (*process) (const Plugin*, const Process*);
    const void* (*getExtension) (const Plugin*, const char* id);
    void (*onMainThread) (const Plugin*);
};

inline constexpr char pluginFactoryId[] = "clap.plugin-factory";

struct PluginFactory
{
    std::uint32_t (*getPluginCount) (const PluginFactory*);
    const PluginDescriptor* (*getPluginDescriptor) (const PluginFactory*, std::uint32_t index);
    const Plugin* (*createPlugin) (const PluginFactory*, const Host*, const char* pluginId);
};

// The table a CLAP binary exports under the C name "clap_entry".
struct PluginEntry
{
    Version version;
    bool (*init) (const char* pluginPath);
    void (*deinit)();
    const void* (*getFactory) (const char* factoryId);
};

} // namespace kelvo::clap
