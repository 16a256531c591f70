#include "kelvo/processor/MessageThreadSignal.h"

namespace kelvo
{

// What a posted call reaches. The lock is held while the call runs, so close() waits for it.
struct MessageThreadSignal::Target
{
    explicit Target (std::function<void()> c) : callback (std::move (c)) {}

    void deliver()
    {
        const juce::ScopedLock sl (lock);
        posted.store (false);

        if (open)
            callback();
    }

    juce::CriticalSection lock;
    const std::function<void()> callback;
    bool open = true; // under lock
    std::atomic<bool> posted { false };
};

class MessageThreadSignal::Poller : private juce::Thread
{
public:
    Poller() : juce::Thread ("kelvo signals") // at most 15 characters, as Linux keeps them
    {
        // Returns once the thread runs: what JUCE allocates while starting it must not land in
        // the middle of someone's audio callback.
        startThread (Priority::low);
        running.wait (1000);
    }

    ~Poller() override { stopThread (1000); }

    void add (MessageThreadSignal& s)
    {
        const juce::ScopedLock sl (lock);
        signals.addIfNotAlreadyThere (&s);
    }

    // After this returns the poller never touches the signal again.
    void remove (MessageThreadSignal& s)
    {
        const juce::ScopedLock sl (lock);
        signals.removeFirstMatchingValue (&s);
    }

private:
    void run() override
    {
        running.signal();

        while (! threadShouldExit())
        {
            wait (pollIntervalMs);

            const juce::ScopedLock sl (lock);

            for (auto* s : signals)
                if (s->raised.exchange (false, std::memory_order_acquire))
                    s->post();
        }
    }

    juce::WaitableEvent running;
    juce::CriticalSection lock;
    juce::Array<MessageThreadSignal*> signals;
};

MessageThreadSignal::MessageThreadSignal (std::function<void()> onMessageThread)
    : target (std::make_shared<Target> (std::move (onMessageThread)))
{
    poller->add (*this);
}

MessageThreadSignal::~MessageThreadSignal()
{
    close();
}

void MessageThreadSignal::post()
{
    if (target->posted.exchange (true))
        return;

    const std::weak_ptr<Target> weak = target;

    if (! juce::MessageManager::callAsync ([weak] { if (const auto t = weak.lock()) t->deliver(); }))
        target->posted.store (false); // no message thread (yet): a later post tries again
}

void MessageThreadSignal::close()
{
    poller->remove (*this);
    const juce::ScopedLock sl (target->lock);
    target->open = false;
}

} // namespace kelvo
