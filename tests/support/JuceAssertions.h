#pragma once

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace kelvo::test
{

// In builds with JUCE's assertions on (the sanitizer build logs them through the logger), a
// failed assertion fails the test that hit it; one outside any test, such as the leak
// detector's at exit, fails the program. Release builds never get here.
inline void failTestsOnJuceAssertions()
{
    struct FailingLogger : juce::Logger
    {
        // JUCE 7.0.5's own checks on data that comes from outside: its XML parser accepts element
        // and attribute names that its XmlElement then asserts on, and ValueTree::fromXml asserts
        // on text content. Host states and preset files may hold both; the fuzz tests feed them
        // on purpose, and the code copes.
        static bool isJucesCheckOfDamagedInput (const juce::String& message)
        {
            for (auto* site : { "juce_XmlElement.cpp:66", "juce_XmlElement.cpp:72", "juce_XmlElement.cpp:97",
                                "juce_XmlElement.cpp:103", "juce_ValueTree.cpp:1014" })
                if (message.endsWith (site))
                    return true;

            return false;
        }

        // The hosting side's advice that a VST3 plug-in asked for a restart off the host's UI
        // thread. JUCE's own Linux VST3 wrapper does that by design: until an editor lends it
        // the host's run loop, its message thread is a private one, and any latency change is
        // passed on from there. The host side copes (it re-posts the restart to its own message
        // thread), so this is no fault of the plug-in's.
        static bool isJucesVst3RestartAdvice (const juce::String& message)
        {
            return message.endsWith ("juce_VST3PluginFormat.cpp:3635");
        }

        void logMessage (const juce::String& message) override
        {
            std::cerr << message << std::endl;

            if (! message.startsWith ("JUCE Assertion failure") || isJucesCheckOfDamagedInput (message)
                || isJucesVst3RestartAdvice (message))
                return;

            if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
                ADD_FAILURE() << message;
            else
                std::_Exit (1);
        }
    };

    // Never destroyed: JUCE may still log while the program's statics are torn down.
    static auto* const logger = new FailingLogger();
    juce::Logger::setCurrentLogger (logger);
}

} // namespace kelvo::test
