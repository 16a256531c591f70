#pragma once

// Helpers for programs that drive JUCE windows without a desktop: the widget gallery and the
// widget tests, which run under Xvfb.

#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
 #include <cstdio>
 #include <dlfcn.h>
#endif

#if JUCE_MAC
 #include <CoreFoundation/CoreFoundation.h>
#else
namespace juce
{
// JUCE's own message dispatch on Linux and Windows, as its message-thread helpers use it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
#endif

namespace headless
{

// JUCE only looks up (never creates) some window-manager atoms such as WM_PROTOCOLS, and a bare
// X server (Xvfb, with no window manager) has none, so its first window fails with BadAtom.
// Creating them first, on a connection that stays open so the server keeps them, avoids that.
//
// It also puts an X error handler that reports and carries on under everything else, as a DAW
// keeps its own. A host test holds two copies of JUCE (the host's and the plug-in's); each
// installs its handler and puts back the one it found when it goes. Without one of ours
// underneath, the one put back can be Xlib's default, which ends the process on the first
// error a window-manager-less server answers with.
inline void prepareBareXServer()
{
   #if JUCE_LINUX || JUCE_BSD
    auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (x11 == nullptr)
        return;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using ErrorHandler = int (*) (void*, void*);
    using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
    auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (x11, "XSetErrorHandler"));

    if (openDisplay == nullptr || internAtom == nullptr)
        return;

    if (setErrorHandler != nullptr)
        setErrorHandler ([] (void*, void* event) -> int
        {
            // XErrorEvent: type, display, resourceid, serial, then error_code and request_code.
            struct Head { int type; void* display; unsigned long resource, serial; unsigned char error, request; };
            const auto* e = static_cast<const Head*> (event);
            std::fprintf (stderr, "X error %d on request %d (carried on)\n", (int) e->error, (int) e->request);
            return 0;
        });

    static void* display = openDisplay (nullptr);

    if (display == nullptr)
        return;

    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                        "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                        "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_ALLOWED_ACTIONS",
                        "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA" })
        internAtom (display, name, 0);
   #endif
}

// Runs the message loop for a while, so that timers, async calls and repaints happen
// (JUCE 7 offers runDispatchLoopUntil only with modal loops enabled).
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
       #if JUCE_MAC
        CFRunLoopRunInMode (kCFRunLoopDefaultMode, 0.001, true);
       #else
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
       #endif
    }
}

} // namespace headless
