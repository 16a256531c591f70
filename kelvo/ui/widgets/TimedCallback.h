#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace kelvo
{

// A timer that calls a function, for periodic work on the message thread without a Timer
// subclass (JUCE 7.0.5 has no juce::TimedCallback).
class TimedCallback final : public juce::Timer
{
public:
    TimedCallback() = default;
    explicit TimedCallback (std::function<void()> fn) : callback (std::move (fn)) {}
    ~TimedCallback() override { stopTimer(); }

    std::function<void()> callback;

private:
    void timerCallback() override
    {
        if (callback)
            callback();
    }

    JUCE_DECLARE_NON_COPYABLE (TimedCallback)
};

} // namespace kelvo
