#pragma once

// CLAP's state extension: the plug-in saves and loads its whole state through the host's
// streams; the host hears that the state changed.

#include "kelvo/formats/clap/ClapCore.h"
#include "kelvo/formats/clap/ClapStreams.h"

namespace kelvo::clap
{

inline constexpr char stateExtensionId[] = "clap.state";

struct PluginState
{
    bool (*save) (const Plugin*, const OutputStream*);
    bool (*load) (const Plugin*, const InputStream*);
};

struct HostState
{
    void (*markDirty) (const Host*);
};

} // namespace kelvo::clap
