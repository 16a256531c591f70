#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace kelvo
{

// Asks for a call on the message thread, from any thread.
//
// raise() is for the audio thread: it only sets an atomic flag, with no lock, system call or
// allocation. One low-priority thread per process looks at every signal's flag 20 times a second
// and posts the call when it finds one raised, so the message thread does no work at all while
// nothing changes (a JUCE timer would post a message every tick), and an idle process is woken
// no more than that. A raised call is posted at most one interval later: what it reports (a
// latency change) reaches the host within 50 ms, sooner than a host could act on it while the
// user still turns the knob. post() is for other threads, and posts the call at once.
//
// A plug-in's message thread is often not the thread its host creates and deletes it on (an
// LV2 host deletes an instance from its own thread while the plug-in's message thread runs), so
// close() waits for a call in progress and stops later ones. Posted calls hold only a weak
// reference: one that arrives after close() does nothing.
class MessageThreadSignal
{
public:
    explicit MessageThreadSignal (std::function<void()> onMessageThread);
    ~MessageThreadSignal(); // closes

    // Any thread, lock-free, allocation-free.
    void raise() noexcept { raised.store (true, std::memory_order_release); }

    // Any thread but the audio thread (posting allocates). Posts coalesce until the call runs.
    void post();

    // Any thread. Once this returns the call is not running (unless this is the thread running
    // it) and never runs again.
    void close();

    // Milliseconds between two looks at the flags.
    static constexpr int pollIntervalMs = 50;

private:
    class Poller;
    struct Target;

    std::atomic<bool> raised { false };
    std::shared_ptr<Target> target;
    juce::SharedResourcePointer<Poller> poller;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadSignal)
};

} // namespace kelvo
