#pragma once

// Services a CLAP host offers every plug-in: a log, and telling which thread a call comes on.

#include "kelvo/formats/clap/ClapCore.h"

namespace kelvo::clap
{

inline constexpr char logExtensionId[] = "clap.log";
inline constexpr char threadCheckExtensionId[] = "clap.thread-check";

enum LogSeverity : std::int32_t
{
    logDebug = 0,
    logInfo = 1,
    logWarning = 2,
    logError = 3,
    logFatal = 4,
    logHostMisbehaving = 5,
    logPluginMisbehaving = 6,
};

struct HostLog
{
    void (*log) (const Host*, std::int32_t severity, const char* message);
};

struct HostThreadCheck
{
    bool (*isMainThread) (const Host*);
    bool (*isAudioThread) (const Host*);
};

} // namespace kelvo::clap
