#pragma once

// One CLAP process call: the block's audio buffers (one per port), its events and transport.

#include "kelvo/formats/clap/ClapEvents.h"

namespace kelvo::clap
{

struct AudioBuffer
{
    float** data32;
    double** data64;
    std::uint32_t channelCount;
    std::uint32_t latency;
    std::uint64_t constantMask; // bit n: channel n holds one value throughout
};

struct Process
{
    std::int64_t steadyTime; // -1 when the host has none
    std::uint32_t framesCount;
    const TransportEvent* transport; // null when the host has no transport
    const AudioBuffer* audioInputs;
    AudioBuffer* audioOutputs;
    std::uint32_t audioInputsCount;
    std::uint32_t audioOutputsCount;
    const InputEvents* inEvents;
    const OutputEvents* outEvents;
};

} // namespace kelvo::clap
