#pragma once

#include "tools/headless/HeadlessDisplay.h"

#include <functional>

namespace kelvo::test
{

// Runs the message loop, as a host's does, until the condition holds or the time is up.
// Returns the condition.
inline bool runMessagesUntil (const std::function<bool()>& done, int timeoutMs = 2000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        headless::pumpMessages (5);
    }

    return true;
}

} // namespace kelvo::test
