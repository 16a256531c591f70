#pragma once

// The host's streams for saving and loading a state. Either side may move fewer bytes than
// asked in one call: callers loop until done, 0 (end) or a negative number (error).

#include <cstdint>

namespace kelvo::clap
{

struct InputStream
{
    void* context;
    std::int64_t (*read) (const InputStream*, void* buffer, std::uint64_t size);
};

struct OutputStream
{
    void* context;
    std::int64_t (*write) (const OutputStream*, const void* buffer, std::uint64_t size);
};

} // namespace kelvo::clap
