#pragma once

#include <cstddef>

namespace kelvo::test
{

// Counts heap allocations (operator new and the malloc family) made by any thread while
// at least one ScopedAllocationCount is alive.
class ScopedAllocationCount
{
public:
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    std::size_t allocations() const;

private:
    std::size_t start = 0;
};

} // namespace kelvo::test
