#pragma once

// CLAP's parameter extension: the plug-in lists its parameters with plain-valued ranges and
// converts values to and from text; the host asks it to rescan or to flush events while it is
// not processing.

#include "kelvo/formats/clap/ClapEvents.h"

namespace kelvo::clap
{

inline constexpr char paramsExtensionId[] = "clap.params";

enum ParamFlags : std::uint32_t
{
    paramIsStepped = 1u << 0,
    paramIsPeriodic = 1u << 1,
    paramIsHidden = 1u << 2,
    paramIsReadOnly = 1u << 3,
    paramIsBypass = 1u << 4,
    paramIsAutomatable = 1u << 5,
    paramIsAutomatablePerNoteId = 1u << 6,
    paramIsAutomatablePerKey = 1u << 7,
    paramIsAutomatablePerChannel = 1u << 8,
    paramIsAutomatablePerPort = 1u << 9,
    paramIsModulatable = 1u << 10,
    paramIsModulatablePerNoteId = 1u << 11,
    paramIsModulatablePerKey = 1u << 12,
    paramIsModulatablePerChannel = 1u << 13,
    paramIsModulatablePerPort = 1u << 14,
    paramRequiresProcess = 1u << 15,
    paramIsEnum = 1u << 16,
};

struct ParamInfo
{
    Id id;
    std::uint32_t flags;
    void* cookie;
    char name[nameSize];
    char module[pathSize]; // a path of groups, "/"-separated; empty for none
    double minValue, maxValue, defaultValue; // plain values
};

struct PluginParams
{
    std::uint32_t (*count) (const Plugin*);
    bool (*getInfo) (const Plugin*, std::uint32_t index, ParamInfo*);
    bool (*getValue) (const Plugin*, Id, double* value);
    bool (*valueToText) (const Plugin*, Id, double value, char* text, std::uint32_t capacity);
    bool (*textToValue) (const Plugin*, Id, const char* text, double* value);
    void (*flush) (const Plugin*, const InputEvents*, const OutputEvents*);
};

enum ParamRescanFlags : std::uint32_t
{
    paramRescanValues = 1u << 0,
    paramRescanText = 1u << 1,
    paramRescanInfo = 1u << 2,
    paramRescanAll = 1u << 3,
};

enum ParamClearFlags : std::uint32_t
{
    paramClearAll = 1u << 0,
    paramClearAutomations = 1u << 1,
    paramClearModulations = 1u << 2,
};

struct HostParams
{
    void (*rescan) (const Host*, std::uint32_t flags);
    void (*clear) (const Host*, Id, std::uint32_t flags);
    void (*requestFlush) (const Host*);
};

} // namespace kelvo::clap
