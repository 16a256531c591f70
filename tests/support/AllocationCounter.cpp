/*
 * Routes heap allocations through note(), either by replacing malloc and operator new or, under a
 * sanitizer, through its hooks. note() raises a process-wide count while an all-threads scope is
 * alive and a per-thread count while the current thread has a scope of its own. The counts only
 * grow; a ScopedAllocationCount remembers the value at its start and reports the difference, so
 * scopes can nest.
 */
#include "support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
 #include <execinfo.h>
 #include <unistd.h>
#endif

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define KELVO_TEST_SANITIZED_HEAP 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 // GCC announces its sanitizers with these macros, Clang through __has_feature.
 #define KELVO_TEST_SANITIZED_HEAP 1
#endif

namespace
{
    std::atomic<int> active { 0 };
    std::atomic<std::size_t> count { 0 };

    // backtrace may itself allocate, which leads back into trace(); this flag stops the recursion.
    thread_local bool tracing = false;

    // Scopes of this thread that count only its own allocations, and their count.
    thread_local int activeHere = 0;
    thread_local std::size_t countHere = 0;

    // With PLOOM_ALLOC_TRACE set, the stack of every counted allocation goes to stderr, to find
    // out who allocates.
    void trace()
    {
       #if defined(__GLIBC__)
        static const bool wanted = std::getenv ("PLOOM_ALLOC_TRACE") != nullptr;
        if (! wanted || tracing)
            return;
        tracing = true;
        void* frames[32];
        const auto n = backtrace (frames, 32);
        // Writes straight to the descriptor, where backtrace_symbols would allocate its result.
        backtrace_symbols_fd (frames, n, STDERR_FILENO);
        (void) ! write (STDERR_FILENO, "----\n", 5);
        tracing = false;
       #endif
    }

    // One allocation can raise both counts but is traced once; one that no scope counts returns
    // before the trace.
    inline void note()
    {
        const auto counted = activeHere > 0;

        if (counted)
            ++countHere;

        // Relaxed order is enough, as the count guards no other data.
        if (active.load (std::memory_order_relaxed) > 0)
            count.fetch_add (1, std::memory_order_relaxed);
        else if (! counted)
            return;

        trace();
    }
} // namespace

#if KELVO_TEST_SANITIZED_HEAP
// A sanitizer owns malloc and operator new, and a replacement of ours would run before it is
// initialised. It reports every allocation (operator new and the malloc family alike) to hooks.
// Declared here: GCC does not ship the header that declares it (sanitizer/allocator_interface.h).
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));

namespace
{
    void onAllocation (const volatile void*, std::size_t) { note(); }
    void onRelease (const volatile void*) {}

    // Initialising this constant installs the hooks during static initialisation; its value is not
    // needed.
    [[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease);
} // namespace

#else
extern "C"
{
    // glibc's own entry points. Calling malloc from the replacements below would only call the
    // replacement again.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);
}

extern "C"
{
    void* malloc (std::size_t size)
    {
        note();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t n, std::size_t size)
    {
        note();
        return __libc_calloc (n, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        // Counts as one allocation even if the block stays where it is.
        note();
        return __libc_realloc (p, size);
    }

    void free (void* p)
    {
        __libc_free (p);
    }
}

// Goes to __libc_malloc directly, since passing through malloc above would count the allocation
// twice.
void* operator new (std::size_t size)
{
    note();
    // operator new must not return null, but malloc may for size 0, so one byte is requested.
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// Forwards without a note() of its own, so an array counts once.
void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    note();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
#endif

namespace kelvo::test
{

// With Threads::thisOne the scope must be created, read and destroyed on the same thread, because
// its counters are thread-local.
ScopedAllocationCount::ScopedAllocationCount (Threads t) : threads (t)
{
    if (threads == Threads::thisOne)
    {
        start = countHere;
        ++activeHere;
    }
    else
    {
        start = count.load();
        active.fetch_add (1);
    }
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    if (threads == Threads::thisOne)
        --activeHere;
    else
        active.fetch_sub (1);
}

// If the count stood at 12 when the scope began and is 15 now, the result is 3.
std::size_t ScopedAllocationCount::allocations() const
{
    return (threads == Threads::thisOne ? countHere : count.load()) - start;
}

} // namespace kelvo::test
