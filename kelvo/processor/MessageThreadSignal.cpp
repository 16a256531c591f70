#include "kelvo/processor/MessageThreadSignal.h"

namespace kelvo
{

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
        signals.add (&s);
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
                    s->triggerAsyncUpdate();
        }
    }

    juce::WaitableEvent running;
    juce::CriticalSection lock;
    juce::Array<MessageThreadSignal*> signals;
};

MessageThreadSignal::MessageThreadSignal (std::function<void()> onMessageThread)
    : callback (std::move (onMessageThread))
{
    poller->add (*this);
}

MessageThreadSignal::~MessageThreadSignal()
{
    poller->remove (*this);
    cancelPendingUpdate();
}

} // namespace kelvo
