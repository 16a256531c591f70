#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace kelvo
{

// Lets the audio thread ask for a call on the message thread without a lock, a system call or an
// allocation: raise() only sets an atomic flag. One low-priority thread per process looks at every
// signal's flag 20 times a second and posts the call when it finds one raised, so the message
// thread does no work at all while nothing changes (a JUCE timer would post a message every tick),
// and an idle process is woken no more than that. A raised signal's call is posted at most one
// interval later: what it reports (a latency change) reaches the host within 50 ms, sooner than a
// host could act on it while the user still turns the knob.
class MessageThreadSignal : private juce::AsyncUpdater
{
public:
    explicit MessageThreadSignal (std::function<void()> onMessageThread);
    ~MessageThreadSignal() override;

    // Any thread, lock-free.
    void raise() noexcept { raised.store (true, std::memory_order_release); }

    // Milliseconds between two looks at the flags.
    static constexpr int pollIntervalMs = 50;

private:
    class Poller;

    void handleAsyncUpdate() override { callback(); }

    std::atomic<bool> raised { false };
    const std::function<void()> callback;
    juce::SharedResourcePointer<Poller> poller;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadSignal)
};

} // namespace kelvo
