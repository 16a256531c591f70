#pragma once

// A CLAP host of our own, as small as a test needs and as strict as a DAW: it loads a .clap
// binary through its entry, creates plug-ins from its factory, offers the host extensions a
// plug-in may ask for (log, thread-check, params, state, latency, audio-ports, timer-support,
// posix-fd-support, preset-load, gui) and records what the plug-in asks of it, and runs the
// plug-in: activation, process calls with events, state through streams, parameters. It links
// none of our plug-in's code: what it sees is only what a binary exposes.

#include "kelvo/formats/clap/ClapAudioPorts.h"
#include "kelvo/formats/clap/ClapParams.h"
#include "kelvo/formats/clap/ClapProcess.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace claphost
{

namespace clap = kelvo::clap;

// A loaded .clap binary, its entry initialised; deinitialised and unloaded when it goes.
class ClapBinary
{
public:
    // Null, with the reason in error, when the file is not a CLAP binary it can use.
    static std::unique_ptr<ClapBinary> load (const std::string& path, std::string& error);
    ~ClapBinary();

    const std::string& getPath() const noexcept { return path; }
    std::vector<const clap::PluginDescriptor*> getDescriptors() const;
    const void* getFactory (const char* id) const;
    const clap::PluginFactory* getPluginFactory() const noexcept { return pluginFactory; }

private:
    ClapBinary() = default;

    std::string path;
    void* library = nullptr;
    const clap::PluginEntry* entry = nullptr;
    const clap::PluginFactory* pluginFactory = nullptr;
};

// What the plug-in asked of the host, counted.
struct HostRequests
{
    int restart = 0, process = 0, callback = 0;
    int latencyChanged = 0, paramsRescan = 0, paramsFlush = 0, stateDirty = 0;
    int timersRegistered = 0, fdsRegistered = 0, resizeRequests = 0;
    int presetsLoaded = 0, presetErrors = 0;
    std::vector<std::string> log;
};

// Events for one process call, in time order.
class EventList
{
public:
    void addParamValue (std::uint32_t time, clap::Id id, double value);
    void addGesture (std::uint32_t time, clap::Id id, bool begin);
    void clear() noexcept { storage.clear(); offsets.clear(); }

    std::size_t size() const noexcept { return offsets.size(); }
    const clap::EventHeader* get (std::size_t index) const;
    const clap::InputEvents* asInput() const noexcept { return &input; }

private:
    void push (const void* event, std::uint32_t size);

    std::vector<std::uint64_t> storage; // 8-byte words, so that every event is aligned
    std::vector<std::size_t> offsets;
    clap::InputEvents input { this, &inputSize, &inputGet };

    static std::uint32_t inputSize (const clap::InputEvents*);
    static const clap::EventHeader* inputGet (const clap::InputEvents*, std::uint32_t);
};

// What a plug-in put out in one process call or flush.
struct OutputEventRecord
{
    std::uint16_t type;
    std::uint32_t time;
    clap::Id paramId;
    double value;
};

// One plug-in instance from a binary, with its host.
class ClapInstance
{
public:
    ClapInstance (const ClapBinary&, const std::string& pluginId);
    ~ClapInstance();

    bool isValid() const noexcept { return plugin != nullptr; }
    const clap::Plugin* get() const noexcept { return plugin; }
    const void* extension (const char* id) const;
    template <typename Table>
    const Table* extension (const char* id) const { return static_cast<const Table*> (extension (id)); }

    bool activate (double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();

    std::vector<clap::AudioPortInfo> audioPorts (bool isInput) const;
    std::vector<clap::ParamInfo> params() const;
    bool paramValue (clap::Id, double& value) const;
    std::string valueToText (clap::Id, double value) const;

    // One process call. inputs and outputs hold one entry per port (up to maxPorts), each a
    // list of channels (an empty list: a port given no buffers); frames samples each.
    std::int32_t process (const std::vector<std::vector<float*>>& inputs, const std::vector<std::vector<float*>>& outputs,
                          std::uint32_t frames, const EventList& events, const clap::TransportEvent* transport = nullptr);
    void flush (const EventList& events);

    // The state through the host's streams, at most chunk bytes a call, as hosts may pass them.
    bool saveState (std::vector<std::uint8_t>& state, std::size_t chunk = 1 << 16) const;
    bool loadState (const std::vector<std::uint8_t>& state, std::size_t chunk = 1 << 16);

    std::uint32_t latency() const;

    // Runs the host's main loop for a while, as a DAW's does between calls: the plug-in's
    // timers fire at their periods and its file descriptors are watched, each answered through
    // its timer-support and posix-fd-support.
    void runMainLoop (int milliseconds);
    std::size_t activeTimers() const noexcept { return timers.size(); }
    std::size_t watchedFds() const noexcept { return fds.size(); }

    static constexpr std::size_t maxPorts = 8;

    HostRequests requests;
    std::vector<OutputEventRecord> outputEvents; // of the last process call or flush

private:
    static const void* hostExtension (const clap::Host*, const char* id);
    static ClapInstance& of (const clap::Host*);

    clap::Host host;
    const clap::Plugin* plugin = nullptr;
    bool activated = false, processing = false;
    std::int64_t steadyTime = 0;
    clap::OutputEvents output;

    struct Timer
    {
        clap::Id id;
        std::uint32_t periodMs;
        double due;
    };
    std::vector<Timer> timers;
    std::vector<std::pair<int, std::uint32_t>> fds;
    clap::Id nextTimerId = 1;
};

} // namespace claphost
