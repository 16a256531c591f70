#include "support/JuceAssertions.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

// Every test program runs with HOME pointing at a fresh temporary folder, so no test can
// read or write the real user's presets or settings.
int main (int argc, char** argv)
{
    auto base = juce::File (std::getenv ("PLOOM_TEST_TMP") != nullptr ? std::getenv ("PLOOM_TEST_TMP")
                                                                      : juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName());
    // A name no other test program running at the same time can pick.
    auto home = base.getChildFile ("home-" + juce::String::toHexString (juce::Time::getHighResolutionTicks())
                                   + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", home.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_DOCUMENTS_DIR");

    kelvo::test::failTestsOnJuceAssertions();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS();

    home.deleteRecursively();
    return result;
}
