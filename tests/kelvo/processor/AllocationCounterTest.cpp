#include "support/AllocationCounter.h"

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

// The allocation checks of the audio path are only worth something if the counter sees every
// way code can reach the heap, in the plain build and under the sanitizers alike.
namespace
{
    // Keeps the optimiser from dropping an allocation whose result is unused.
    void escape (void* p) { asm volatile ("" : : "g"(p) : "memory"); }
} // namespace

TEST (AllocationCounter, CountsEveryWayToTheHeapInsideTheScope)
{
    const std::pair<const char*, std::function<void()>> ways[] = {
        { "new", [] { auto* p = new int (1); escape (p); delete p; } },
        { "new[]", [] { auto* p = new float[64]; escape (p); delete[] p; } },
        { "nothrow new", [] { auto* p = new (std::nothrow) double (2.0); escape (p); delete p; } },
        { "malloc", [] { auto* p = std::malloc (32); escape (p); std::free (p); } },
        { "calloc", [] { auto* p = std::calloc (4, 8); escape (p); std::free (p); } },
        { "realloc", [] { auto* p = std::realloc (nullptr, 16); escape (p); std::free (p); } },
        { "std::vector", [] { std::vector<int> v (1000); escape (v.data()); } },
        { "juce::String", [] { juce::String s ("long enough to need the heap"); escape (&s); } },
        { "juce::HeapBlock", [] { juce::HeapBlock<float> h (128); escape (h.get()); } },
    };

    for (const auto& [name, allocate] : ways)
    {
        kelvo::test::ScopedAllocationCount count;
        allocate();
        EXPECT_GE (count.allocations(), 1u) << name;
    }
}

namespace
{
    // Makes one allocation on a thread that exists before the caller's scope opens, and
    // returns once it is made: only that allocation can be counted.
    class AllocationOnAnotherThread
    {
    public:
        AllocationOnAnotherThread()
            : worker ([this]
              {
                  while (! go.load())
                      std::this_thread::yield();
                  auto* p = new int (3);
                  escape (p);
                  delete p;
                  done = true;
              })
        {
        }

        ~AllocationOnAnotherThread() { worker.join(); }

        void makeIt()
        {
            go = true;
            while (! done.load())
                std::this_thread::yield();
        }

    private:
        std::atomic<bool> go { false }, done { false };
        std::thread worker;
    };
} // namespace

TEST (AllocationCounter, CountsAllocationsOfOtherThreads)
{
    AllocationOnAnotherThread other;
    kelvo::test::ScopedAllocationCount count;
    other.makeIt();
    EXPECT_GE (count.allocations(), 1u);
}

TEST (AllocationCounter, ThisThreadOnlyIgnoresOtherThreads)
{
    AllocationOnAnotherThread other;
    kelvo::test::ScopedAllocationCount count (kelvo::test::ScopedAllocationCount::Threads::thisOne);
    other.makeIt();
    EXPECT_EQ (count.allocations(), 0u);

    auto* mine = new int (4);
    escape (mine);
    delete mine;
    EXPECT_EQ (count.allocations(), 1u);
}

TEST (AllocationCounter, SeesNothingWhereNothingIsAllocated)
{
    auto p = std::make_unique<float[]> (256);

    kelvo::test::ScopedAllocationCount count;
    for (int i = 0; i < 256; ++i)
        p[(size_t) i] = (float) i * 0.5f;
    escape (p.get());
    EXPECT_EQ (count.allocations(), 0u);
}
