#pragma once

// What a CLAP host needs to know of the plug-in's timing: its latency (the host hears of a
// change and restarts the plug-in), its tail, and whether it renders in real time or offline.

#include "kelvo/formats/clap/ClapCore.h"

namespace kelvo::clap
{

inline constexpr char latencyExtensionId[] = "clap.latency";
inline constexpr char tailExtensionId[] = "clap.tail";
inline constexpr char renderExtensionId[] = "clap.render";

struct PluginLatency
{
    std::uint32_t (*get) (const Plugin*);
};

struct HostLatency
{
    void (*changed) (const Host*); // main thread, while activating or after request_restart
};

struct PluginTail
{
    std::uint32_t (*get) (const Plugin*); // in samples; 0xffffffff for an endless one
};

struct HostTail
{
    void (*changed) (const Host*);
};

enum RenderMode : std::int32_t
{
    renderRealtime = 0,
    renderOffline = 1,
};

struct PluginRender
{
    bool (*hasHardRealtimeRequirement) (const Plugin*);
    bool (*set) (const Plugin*, std::int32_t mode);
};

} // namespace kelvo::clap
