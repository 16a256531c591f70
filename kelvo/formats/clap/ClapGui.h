/*
 * Declares the function tables and plain structs through which host and plug-in run an editor
 * window. Functions the plug-in implements take its Plugin pointer first, those the host
 * implements take the Host pointer, and each side finds the other's table by ID string through
 * getExtension. Timers and descriptors go round in a loop: the plug-in registers them in a host
 * table, and the host calls back through onTimer or onFd.
 */
#pragma once

// CLAP's editor extension, and the two host services a Linux editor runs on: timers and file
// descriptors that the host's main loop watches, so that the toolkit's events are handled on
// the host's main thread.

#include "kelvo/formats/clap/ClapCore.h"

namespace kelvo::clap
{

inline constexpr char guiExtensionId[] = "clap.gui";
inline constexpr char timerSupportExtensionId[] = "clap.timer-support";
inline constexpr char posixFdSupportExtensionId[] = "clap.posix-fd-support";

inline constexpr char windowApiX11[] = "x11";
inline constexpr char windowApiWayland[] = "wayland";
inline constexpr char windowApiWin32[] = "win32";
inline constexpr char windowApiCocoa[] = "cocoa";

struct Window
{
    const char* api;

    // The members share the same storage, so read only the one that matches api. x11 is a number,
    // the others are pointers.
    union
    {
        void* cocoa;
        void* uikit;
        unsigned long x11;
        void* win32;
        void* pointer;
    };
};

struct GuiResizeHints
{
    bool canResizeHorizontally, canResizeVertically;
    bool preserveAspectRatio;
    // Width to height as two integers, such as 16 and 9, which keeps the ratio exact.
    std::uint32_t aspectRatioWidth, aspectRatioHeight;
};

struct PluginGui
{
    bool (*isApiSupported) (const Plugin*, const char* api, bool isFloating);
    bool (*getPreferredApi) (const Plugin*, const char** api, bool* isFloating);
    bool (*create) (const Plugin*, const char* api, bool isFloating);
    void (*destroy) (const Plugin*);
    bool (*setScale) (const Plugin*, double scale);
    bool (*getSize) (const Plugin*, std::uint32_t* width, std::uint32_t* height);
    bool (*canResize) (const Plugin*);
    bool (*getResizeHints) (const Plugin*, GuiResizeHints*);
    // Both pointers carry a size in and the adjusted size out, whereas setSize takes its size by
    // value.
    bool (*adjustSize) (const Plugin*, std::uint32_t* width, std::uint32_t* height);
    bool (*setSize) (const Plugin*, std::uint32_t width, std::uint32_t height);
    bool (*setParent) (const Plugin*, const Window*);
    bool (*setTransient) (const Plugin*, const Window*);
    void (*suggestTitle) (const Plugin*, const char* title);
    bool (*show) (const Plugin*);
    bool (*hide) (const Plugin*);
};

struct HostGui
{
    void (*resizeHintsChanged) (const Host*);
    bool (*requestResize) (const Host*, std::uint32_t width, std::uint32_t height);
    bool (*requestShow) (const Host*);
    bool (*requestHide) (const Host*);
    void (*closed) (const Host*, bool wasDestroyed);
};

struct PluginTimerSupport
{
    void (*onTimer) (const Plugin*, Id timerId);
};

struct HostTimerSupport
{
    // The host writes the new ID through timerId; keep it, since onTimer reports it and
    // unregisterTimer needs it.
    bool (*registerTimer) (const Host*, std::uint32_t periodMs, Id* timerId);
    bool (*unregisterTimer) (const Host*, Id timerId);
};

enum PosixFdFlags : std::uint32_t
{
    // Single bits, so they combine: read and write together are 1 | 2 = 3.
    posixFdRead = 1u << 0,
    posixFdWrite = 1u << 1,
    posixFdError = 1u << 2,
};

struct PluginPosixFdSupport
{
    void (*onFd) (const Plugin*, int fd, std::uint32_t flags);
};

struct HostPosixFdSupport
{
    bool (*registerFd) (const Host*, int fd, std::uint32_t flags);
    bool (*modifyFd) (const Host*, int fd, std::uint32_t flags);
    bool (*unregisterFd) (const Host*, int fd);
};

} // namespace kelvo::clap
