// The main of the programs that host the built plug-ins (the VST3, LV2 and CLAP host tests): a
// private home folder (the plug-ins read and write the user's files there), JUCE's assertions as
// test failures, JUCE initialised for its hosting, and a bare X server made usable for the
// editors' windows.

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
