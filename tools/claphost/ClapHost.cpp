/*
 * Loads a CLAP binary, creates plug-in instances from its factory and drives them as a host would.
 * Each instance passes its own address to the plug-in through the host struct and the output event
 * list, so the static callbacks find their way back to it and record requests, timers, descriptors
 * and output events there. Calls follow the CLAP life cycle: activate, start processing, process,
 * stop, deactivate, destroy. Timers and descriptors registered by the plug-in are served only
 * while the main loop runs.
 */
#include "ClapHost.h"

#include "kelvo/formats/clap/ClapGui.h"
#include "kelvo/formats/clap/ClapHostServices.h"
#include "kelvo/formats/clap/ClapPresets.h"
#include "kelvo/formats/clap/ClapState.h"
#include "kelvo/formats/clap/ClapTiming.h"

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <thread>

namespace claphost
{

namespace
{
    // Marks the calling thread as the audio thread for the length of a start, stop or process
    // call. Being per thread, it doesn't make other threads that ask at the same moment look like
    // the audio thread.
    thread_local bool inProcessCall = false;

    // Milliseconds on the steady clock, so timer due times aren't disturbed when the system time
    // is changed.
    double nowMs()
    {
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count();
    }

    // Shared by all instances and set by each constructor, so the thread that built the latest
    // instance counts as the main one.
    std::thread::id mainThread;
} // namespace

//==============================================================================
std::unique_ptr<ClapBinary> ClapBinary::load (const std::string& path, std::string& error)
{
    // Held by the smart pointer from the start: each early return below runs the destructor, which
    // undoes just as much as the fields say was done.
    std::unique_ptr<ClapBinary> binary (new ClapBinary());
    binary->path = path;
    // Mapped until the process ends, as many hosts keep their plug-ins' binaries (deinit still
    // runs when this goes): a leak report can then name the binary it came from.
    binary->library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);

    if (binary->library == nullptr)
    {
        const auto* reason = dlerror();
        error = "cannot load " + path + ": " + (reason != nullptr ? reason : "unknown");
        return nullptr;
    }

    binary->entry = static_cast<const clap::PluginEntry*> (dlsym (binary->library, "clap_entry"));

    if (binary->entry == nullptr)
    {
        error = path + " exports no clap_entry";
        return nullptr;
    }

    if (! clap::isCompatible (binary->entry->version))
    {
        error = path + " speaks CLAP " + std::to_string (binary->entry->version.major) + ", not 1";
        // Cleared because init hasn't run: the destructor calls deinit whenever entry is set, and
        // deinit must only follow a successful init.
        binary->entry = nullptr;
        return nullptr;
    }

    if (! binary->entry->init (path.c_str()))
    {
        error = path + ": its entry's init failed";
        binary->entry = nullptr;
        return nullptr;
    }

    // From here on entry stays set, so even the failure below is followed by deinit, matching the
    // init that succeeded.
    binary->pluginFactory = static_cast<const clap::PluginFactory*> (binary->entry->getFactory (clap::pluginFactoryId));

    if (binary->pluginFactory == nullptr)
    {
        error = path + " has no plug-in factory";
        return nullptr;
    }

    return binary;
}

// Deinit comes before the library handle is released, since its code lives in that library.
// Instances made from this binary must be destroyed before it.
ClapBinary::~ClapBinary()
{
    if (entry != nullptr)
        entry->deinit();

    if (library != nullptr)
        dlclose (library);
}

std::vector<const clap::PluginDescriptor*> ClapBinary::getDescriptors() const
{
    // The descriptors belong to the plug-in's factory; the vector holds only pointers, which
    // shouldn't be used once the binary is gone.
    std::vector<const clap::PluginDescriptor*> result;

    for (std::uint32_t i = 0, n = pluginFactory->getPluginCount (pluginFactory); i < n; ++i)
        result.push_back (pluginFactory->getPluginDescriptor (pluginFactory, i));

    return result;
}

const void* ClapBinary::getFactory (const char* id) const
{
    return entry != nullptr ? entry->getFactory (id) : nullptr;
}

//==============================================================================
void EventList::push (const void* event, std::uint32_t size)
{
    offsets.push_back (storage.size());
    const auto words = (size + 7) / 8;
    storage.resize (storage.size() + words, 0);
    std::memcpy (storage.data() + offsets.back(), event, size);
}

void EventList::addParamValue (std::uint32_t time, clap::Id id, double value)
{
    clap::ParamValueEvent e {};
    e.header = { sizeof (e), time, clap::coreEventSpace, clap::eventParamValue, 0 };
    e.paramId = id;
    // In CLAP, -1 is the wildcard for note, port, channel and key, so the value addresses the
    // parameter as a whole and not a single voice.
    e.noteId = -1;
    e.portIndex = e.channel = e.key = -1;
    e.value = value;
    push (&e, sizeof (e));
}

void EventList::addGesture (std::uint32_t time, clap::Id id, bool begin)
{
    clap::ParamGestureEvent e {};
    e.header = { sizeof (e), time, clap::coreEventSpace,
                 (std::uint16_t) (begin ? clap::eventParamGestureBegin : clap::eventParamGestureEnd), 0 };
    e.paramId = id;
    push (&e, sizeof (e));
}

// An index past the end gives null. The pointer leads into the list's own storage and is valid
// until the list is changed.
const clap::EventHeader* EventList::get (std::size_t index) const
{
    return index < offsets.size() ? reinterpret_cast<const clap::EventHeader*> (storage.data() + offsets[index]) : nullptr;
}

std::uint32_t EventList::inputSize (const clap::InputEvents* list)
{
    // The context is the EventList that owns this input table, so the table can be handed to the
    // plug-in only while that list is alive at the same address.
    return (std::uint32_t) static_cast<const EventList*> (list->context)->size();
}

const clap::EventHeader* EventList::inputGet (const clap::InputEvents* list, std::uint32_t index)
{
    return static_cast<const EventList*> (list->context)->get (index);
}

//==============================================================================
ClapInstance& ClapInstance::of (const clap::Host* h)
{
    // Relies on the constructor having stored the instance in hostData before the plug-in could
    // see the host.
    return *static_cast<ClapInstance*> (h->hostData);
}

// Answers with tables that are static, so a plug-in may keep the pointers for as long as it likes.
// One set serves all instances: the lambdas capture nothing and find their instance through the
// host pointer they are given.
const void* ClapInstance::hostExtension (const clap::Host*, const char* id)
{
    static const clap::HostLog log {
        [] (const clap::Host* h, std::int32_t severity, const char* message)
        { of (h).requests.log.push_back (std::to_string (severity) + ": " + (message != nullptr ? message : "")); }
    };
    // The two answers exclude each other even when a test does everything on one thread: during a
    // process call that thread is the audio thread and not the main one, and afterwards it is the
    // main one again.
    static const clap::HostThreadCheck threadCheck {
        [] (const clap::Host*) { return std::this_thread::get_id() == mainThread && ! inProcessCall; },
        [] (const clap::Host*) { return inProcessCall; }
    };
    static const clap::HostParams params {
        [] (const clap::Host* h, std::uint32_t) { ++of (h).requests.paramsRescan; },
        [] (const clap::Host*, clap::Id, std::uint32_t) {},
        [] (const clap::Host* h) { ++of (h).requests.paramsFlush; }
    };
    static const clap::HostState state { [] (const clap::Host* h) { ++of (h).requests.stateDirty; } };
    static const clap::HostLatency latency { [] (const clap::Host* h) { ++of (h).requests.latencyChanged; } };
    static const clap::HostTail tail { [] (const clap::Host*) {} };
    static const clap::HostAudioPorts audioPorts { [] (const clap::Host*, std::uint32_t) { return false; },
                                                   [] (const clap::Host*, std::uint32_t) {} };
    // Registration hands out rising IDs, starting at 1, that aren't reused within an instance. The
    // stored period is at least 1 ms, so a period of 0 is due at once and then repeats every
    // millisecond instead of being due without end.
    static const clap::HostTimerSupport timers {
        [] (const clap::Host* h, std::uint32_t period, clap::Id* id)
        {
            auto& self = of (h);
            ++self.requests.timersRegistered;
            *id = self.nextTimerId++;
            self.timers.push_back ({ *id, std::max (1u, period), nowMs() + period });
            return true;
        },
        [] (const clap::Host* h, clap::Id id)
        {
            auto& t = of (h).timers;
            const auto before = t.size();
            t.erase (std::remove_if (t.begin(), t.end(), [id] (const Timer& x) { return x.id == id; }), t.end());
            // False when no timer had this ID.
            return t.size() != before;
        }
    };
    // Descriptors are kept as pairs of fd and flags, and the main loop reads the list afresh on
    // each round, so changes made here take effect from the next poll.
    static const clap::HostPosixFdSupport fds {
        [] (const clap::Host* h, int fd, std::uint32_t flags)
        {
            auto& self = of (h);
            ++self.requests.fdsRegistered;
            self.fds.emplace_back (fd, flags);
            return true;
        },
        [] (const clap::Host* h, int fd, std::uint32_t flags)
        {
            for (auto& entry : of (h).fds)
                if (entry.first == fd)
                    entry.second = flags;
            return true;
        },
        [] (const clap::Host* h, int fd)
        {
            auto& f = of (h).fds;
            const auto before = f.size();
            f.erase (std::remove_if (f.begin(), f.end(), [fd] (const auto& x) { return x.first == fd; }), f.end());
            return f.size() != before;
        }
    };
    // Resize requests are counted and accepted, but no window is resized here; showing and hiding
    // are accepted as well.
    static const clap::HostGui gui {
        [] (const clap::Host*) {},
        [] (const clap::Host* h, std::uint32_t, std::uint32_t)
        {
            ++of (h).requests.resizeRequests;
            return true;
        },
        [] (const clap::Host*) { return true; },
        [] (const clap::Host*) { return true; },
        [] (const clap::Host*, bool) {}
    };

    static const clap::HostPresetLoad presetLoad {
        [] (const clap::Host* h, std::uint32_t, const char*, const char*, std::int32_t, const char*) { ++of (h).requests.presetErrors; },
        [] (const clap::Host* h, std::uint32_t, const char*, const char*) { ++of (h).requests.presetsLoaded; }
    };

    const std::pair<const char*, const void*> extensions[] = {
        { clap::presetLoadExtensionId, &presetLoad },
        { clap::logExtensionId, &log },           { clap::threadCheckExtensionId, &threadCheck },
        { clap::paramsExtensionId, &params },     { clap::stateExtensionId, &state },
        { clap::latencyExtensionId, &latency },   { clap::tailExtensionId, &tail },
        { clap::audioPortsExtensionId, &audioPorts }, { clap::timerSupportExtensionId, &timers },
        { clap::posixFdSupportExtensionId, &fds },  { clap::guiExtensionId, &gui },
    };

    // Compared by content: the plug-in's ID strings live in its own binary, so their addresses
    // differ from ours. A null or unknown ID gives null, which tells the plug-in that the
    // extension isn't offered.
    for (const auto& [name, table] : extensions)
        if (id != nullptr && std::strcmp (id, name) == 0)
            return table;

    return nullptr;
}

// Fills in the host and the output list before creating the plug-in, because the plug-in may call
// back from within creation or init. Both structs hold this instance's address, so the instance
// must stay where it was built. If creation or init fails, plugin is null and isValid() says so;
// the other calls need a valid instance.
ClapInstance::ClapInstance (const ClapBinary& binary, const std::string& pluginId)
{
    mainThread = std::this_thread::get_id();

    host.version = clap::abiVersion;
    host.hostData = this;
    host.name = "kelvo test host";
    host.vendor = "Vantrel Engineering";
    host.url = "";
    host.versionText = "1";
    host.getExtension = &hostExtension;
    host.requestRestart = [] (const clap::Host* h) { ++of (h).requests.restart; };
    host.requestProcess = [] (const clap::Host* h) { ++of (h).requests.process; };
    host.requestCallback = [] (const clap::Host* h) { ++of (h).requests.callback; };

    // Room reserved up front so that recording during a process call doesn't allocate. Clearing
    // the vector keeps its capacity, so this holds for up to 4096 events a call.
    outputEvents.reserve (4096);
    output.context = this;
    output.tryPush = [] (const clap::OutputEvents* list, const clap::EventHeader* e)
    {
        auto& self = *static_cast<ClapInstance*> (list->context);
        // Type and time are kept for every event. The parameter ID and value stay at their
        // placeholders unless the event is one of the kinds recognised below.
        OutputEventRecord record { e->type, e->time, clap::invalidId, 0.0 };

        // The space is checked along with the type, since type numbers have meaning only within
        // their event space; without it, another space's event could be cast to the wrong struct.
        if (e->spaceId == clap::coreEventSpace && e->type == clap::eventParamValue)
        {
            const auto* value = reinterpret_cast<const clap::ParamValueEvent*> (e);
            record.paramId = value->paramId;
            record.value = value->value;
        }
        else if (e->spaceId == clap::coreEventSpace && (e->type == clap::eventParamGestureBegin || e->type == clap::eventParamGestureEnd))
        {
            record.paramId = reinterpret_cast<const clap::ParamGestureEvent*> (e)->paramId;
        }

        self.outputEvents.push_back (record);
        return true;
    };

    const auto* factory = binary.getPluginFactory();
    plugin = factory->createPlugin (factory, &host, pluginId.c_str());

    if (plugin != nullptr && ! plugin->init (plugin))
    {
        // A plug-in whose init failed must still be destroyed, but nothing else may be called on
        // it.
        plugin->destroy (plugin);
        plugin = nullptr;
    }
}

// Unwinds whatever the test left running, in the order CLAP demands: processing stops before
// deactivation, and deactivation comes before destroy. A test may therefore end at any stage.
ClapInstance::~ClapInstance()
{
    if (plugin == nullptr)
        return;

    if (processing)
        stopProcessing();

    if (activated)
        deactivate();

    plugin->destroy (plugin);
}

const void* ClapInstance::extension (const char* id) const
{
    // Asks the plug-in anew each time and needs a valid instance. The result is null for an
    // extension the plug-in doesn't have, which callers here treat as an empty or failed answer.
    return plugin->getExtension (plugin, id);
}

bool ClapInstance::activate (double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames)
{
    // Remembers the plug-in's answer, so a refused activation isn't followed by a deactivate in
    // the destructor.
    activated = plugin->activate (plugin, sampleRate, minFrames, maxFrames);
    return activated;
}

void ClapInstance::deactivate()
{
    plugin->deactivate (plugin);
    activated = false;
}

bool ClapInstance::startProcessing()
{
    // Starting and stopping belong to the audio thread in CLAP, so the flag is raised for the call
    // and a plug-in that checks its thread gets the expected answer.
    inProcessCall = true;
    processing = plugin->startProcessing (plugin);
    inProcessCall = false;
    return processing;
}

void ClapInstance::stopProcessing()
{
    inProcessCall = true;
    plugin->stopProcessing (plugin);
    inProcessCall = false;
    processing = false;
}

std::vector<clap::AudioPortInfo> ClapInstance::audioPorts (bool isInput) const
{
    std::vector<clap::AudioPortInfo> result;

    // Without the extension the list is empty. A port whose query fails is left out, so positions
    // in the result can then differ from the plug-in's port indices.
    if (const auto* ports = extension<clap::PluginAudioPorts> (clap::audioPortsExtensionId))
    {
        for (std::uint32_t i = 0, n = ports->count (plugin, isInput); i < n; ++i)
        {
            clap::AudioPortInfo info {};

            if (ports->get (plugin, i, isInput, &info))
                result.push_back (info);
        }
    }

    return result;
}

std::vector<clap::ParamInfo> ClapInstance::params() const
{
    std::vector<clap::ParamInfo> result;

    if (const auto* table = extension<clap::PluginParams> (clap::paramsExtensionId))
    {
        for (std::uint32_t i = 0, n = table->count (plugin); i < n; ++i)
        {
            clap::ParamInfo info {};

            // As with ports, a parameter that can't be described is skipped; identify the entries
            // by their ID, not by their position.
            if (table->getInfo (plugin, i, &info))
                result.push_back (info);
        }
    }

    return result;
}

bool ClapInstance::paramValue (clap::Id id, double& value) const
{
    const auto* table = extension<clap::PluginParams> (clap::paramsExtensionId);
    // False without the extension, in which case value is left untouched.
    return table != nullptr && table->getValue (plugin, id, &value);
}

std::string ClapInstance::valueToText (clap::Id id, double value) const
{
    char text[256] {};
    const auto* table = extension<clap::PluginParams> (clap::paramsExtensionId);

    if (table == nullptr || ! table->valueToText (plugin, id, value, text, sizeof (text)))
        return {};

    // Ends the text even if the plug-in filled the whole buffer, so at most 255 characters are
    // returned. Failure gives an empty string.
    text[sizeof (text) - 1] = 0;
    return text;
}

// Wraps the caller's channel pointers in CLAP buffers on the stack, raises the audio-thread flag
// around the call and returns the plug-in's status unchanged. The samples aren't copied: the
// plug-in works directly on the caller's memory, so each channel must hold at least the given
// number of frames.
std::int32_t ClapInstance::process (const std::vector<std::vector<float*>>& inputs,
                                    const std::vector<std::vector<float*>>& outputs, std::uint32_t frames,
                                    const EventList& events, const clap::TransportEvent* transport)
{
    // No allocation on the host's side of the call either: the tests count the audio thread's.
    std::array<clap::AudioBuffer, maxPorts> in {}, out {};
    // Ports beyond maxPorts are dropped: with 10 inputs, the plug-in is told of 8.
    const auto inCount = std::min (inputs.size(), in.size()), outCount = std::min (outputs.size(), out.size());

    // The cast removes only the constness of the pointer array, which the CLAP struct doesn't
    // express. A port with no channels is still counted, with null data and zero channels.
    for (std::size_t i = 0; i < inCount; ++i)
        in[i] = { inputs[i].empty() ? nullptr : const_cast<float**> (inputs[i].data()), nullptr,
                  (std::uint32_t) inputs[i].size(), 0, 0 };

    for (std::size_t i = 0; i < outCount; ++i)
        out[i] = { const_cast<float**> (outputs[i].data()), nullptr, (std::uint32_t) outputs[i].size(), 0, 0 };

    clap::Process p {};
    p.steadyTime = steadyTime;
    p.framesCount = frames;
    p.transport = transport;
    p.audioInputs = in.data();
    p.audioOutputs = out.data();
    p.audioInputsCount = (std::uint32_t) inCount;
    p.audioOutputsCount = (std::uint32_t) outCount;
    p.inEvents = events.asInput();
    p.outEvents = &output;

    // Cleared before the call, so the records afterwards belong to this call alone.
    outputEvents.clear();
    inProcessCall = true;
    const auto status = plugin->process (plugin, &p);
    inProcessCall = false;
    // Advances by the frames just played, so after a first block of 512 the next call sees a
    // steady time of 512. It isn't reset on deactivation.
    steadyTime += frames;
    return status;
}

// Passes parameter events without processing audio; what the plug-in answers replaces the previous
// records. The audio-thread flag stays down, so a flush from the main thread is seen as a
// main-thread call.
void ClapInstance::flush (const EventList& events)
{
    outputEvents.clear();

    if (const auto* table = extension<clap::PluginParams> (clap::paramsExtensionId))
        table->flush (plugin, events.asInput(), &output);
}

// Takes at most chunk bytes from each write and reports how many, so the plug-in has to loop until
// all is written. With a chunk of 4, a 10-byte write is accepted as 4, 4 and 2. A chunk of 0 is
// raised to 1, as otherwise no write would make progress.
bool ClapInstance::saveState (std::vector<std::uint8_t>& state, std::size_t chunk) const
{
    struct Sink
    {
        std::vector<std::uint8_t>& bytes;
        std::size_t chunk;
    } sink { state, std::max<std::size_t> (1, chunk) };

    const clap::OutputStream stream {
        &sink, [] (const clap::OutputStream* s, const void* buffer, std::uint64_t size) -> std::int64_t
        {
            auto& to = *static_cast<Sink*> (s->context);
            const auto n = (std::size_t) std::min<std::uint64_t> (size, to.chunk);
            const auto* bytes = static_cast<const std::uint8_t*> (buffer);
            to.bytes.insert (to.bytes.end(), bytes, bytes + n);
            return (std::int64_t) n;
        }
    };

    // Emptied first, so nothing of an earlier save remains. After a failed save it may hold the
    // part written so far.
    state.clear();
    const auto* table = extension<clap::PluginState> (clap::stateExtensionId);
    return table != nullptr && table->save (plugin, &stream);
}

// The reading counterpart: each read returns the smallest of what was asked, the chunk and what is
// left. Ten bytes with a chunk of 4 arrive as 4, 4 and 2, and a further read gets 0, CLAP's mark
// for the end of the stream.
bool ClapInstance::loadState (const std::vector<std::uint8_t>& state, std::size_t chunk)
{
    struct Source
    {
        const std::vector<std::uint8_t>& bytes;
        std::size_t chunk, position = 0;
    } source { state, std::max<std::size_t> (1, chunk) };

    const clap::InputStream stream {
        &source, [] (const clap::InputStream* s, void* buffer, std::uint64_t size) -> std::int64_t
        {
            auto& from = *static_cast<Source*> (s->context);
            const auto n = (std::size_t) std::min<std::uint64_t> ({ size, (std::uint64_t) from.chunk,
                                                                     (std::uint64_t) (from.bytes.size() - from.position) });
            // Skipped at the end of the data, where an empty state may have no data pointer to
            // copy from.
            if (n > 0)
                std::memcpy (buffer, from.bytes.data() + from.position, n);
            from.position += n;
            return (std::int64_t) n;
        }
    };

    const auto* table = extension<clap::PluginState> (clap::stateExtensionId);
    return table != nullptr && table->load (plugin, &stream);
}

// Each round sleeps in poll until a descriptor reports, a timer is due or the time is up, then
// serves descriptors before timers. Callbacks run on the calling thread, which should be the main
// one. With zero or negative milliseconds it returns without serving anything.
void ClapInstance::runMainLoop (int milliseconds)
{
    const auto* timerSupport = extension<clap::PluginTimerSupport> (clap::timerSupportExtensionId);
    const auto* fdSupport = extension<clap::PluginPosixFdSupport> (clap::posixFdSupportExtensionId);
    const auto end = nowMs() + milliseconds;

    for (auto now = nowMs(); now < end; now = nowMs())
    {
        // The shortest wait wins: with 50 ms left and a timer due in 16, poll gets 16. An overdue
        // timer makes this negative, which is raised to 0 below, since poll takes a negative
        // timeout as endless.
        auto wait = end - now;
        for (const auto& t : timers)
            wait = std::min (wait, t.due - now);

        // A copy for this round, so a callback that adds or removes descriptors doesn't disturb
        // the loop over the results. A descriptor not watched for reading gets no requested
        // events, yet poll still reports errors and hang-ups on it.
        std::vector<pollfd> watched;
        for (const auto& [fd, flags] : fds)
            watched.push_back ({ fd, (short) ((flags & clap::posixFdRead) != 0 ? POLLIN : 0), 0 });

        ::poll (watched.data(), (nfds_t) watched.size(), std::max (0, (int) wait));

        for (const auto& w : watched)
            if (fdSupport != nullptr && (w.revents & (POLLIN | POLLERR | POLLHUP)) != 0)
                fdSupport->onFd (plugin, w.fd, (w.revents & POLLIN) != 0 ? clap::posixFdRead : clap::posixFdError);

        // Timers by ID: a callback may add or remove timers.
        std::vector<clap::Id> due;
        for (auto& t : timers)
            if (t.due <= nowMs())
            {
                due.push_back (t.id);
                // Counted from now and not from the missed due time, so a late timer fires once
                // instead of catching up on every period it missed. It is set before the callbacks
                // run, so their duration isn't added to the period.
                t.due = nowMs() + t.periodMs;
            }

        for (const auto id : due)
            if (timerSupport != nullptr)
                timerSupport->onTimer (plugin, id);
    }
}

std::uint32_t ClapInstance::latency() const
{
    const auto* table = extension<clap::PluginLatency> (clap::latencyExtensionId);
    // A plug-in without the extension counts as having no latency.
    return table != nullptr ? table->get (plugin) : 0;
}

} // namespace claphost
