#pragma once

#include <type_traits>

namespace kelvo::test
{

// Calls fn (context) inside a function the compiler knows as real-time ([[clang::nonblocking]],
// RealtimeContext.cpp, built by clang with RealtimeSanitizer). Everything called from there,
// this program's own code and the plug-in's alike, is checked at run time: any lock, heap
// allocation, sleep or I/O is reported as a violation.
void callInRealtimeContext (void (*fn) (void*), void* context);

template <typename Fn>
void inRealtimeContext (Fn& fn)
{
    callInRealtimeContext ([] (void* c) { (*static_cast<Fn*> (c))(); }, &fn);
}

} // namespace kelvo::test
