// The host tests' program: a private home folder, JUCE's assertions as test failures, and a
// bare X server made usable for the editor's windows.

#include "support/JuceAssertions.h"
#include "tools/headless/HeadlessDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    // Give the host a private home, so loading never touches the user's files.
    const auto base = juce::File (std::getenv ("PLOOM_TEST_TMP") != nullptr ? std::getenv ("PLOOM_TEST_TMP") : "/tmp");
    const auto home = base.getNonexistentChildFile ("host-home", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    kelvo::test::failTestsOnJuceAssertions();
    headless::prepareBareXServer();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    const auto result = RUN_ALL_TESTS();
    home.deleteRecursively();
    return result;
}
