#pragma once

#include <cstddef>

namespace kelvo::test
{

// Counts heap allocations (operator new and the malloc family) made by any thread while
// at least one ScopedAllocationCount is alive, or, with Threads::thisOne, only those made by
// the thread that created it (for a check of one thread inside a process whose other threads,
// such as a host's timers, go on with their own work).
class ScopedAllocationCount
{
public:
    enum class Threads { all, thisOne };

    explicit ScopedAllocationCount (Threads threads = Threads::all);
    ~ScopedAllocationCount();

    std::size_t allocations() const;

private:
    Threads threads;
    std::size_t start = 0;
};

} // namespace kelvo::test
