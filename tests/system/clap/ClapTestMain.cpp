// The CLAP tests' program, as the other host tests': a private home folder (the plug-ins read and
// write the user's files there), JUCE's assertions as test failures, JUCE initialised for the
// VST3 hosting held against, and a bare X server made usable for the editor's windows.

#include "support/JuceAssertions.h"
#include "tools/headless/HeadlessDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    const auto base = juce::File (std::getenv ("PLOOM_TEST_TMP") != nullptr ? std::getenv ("PLOOM_TEST_TMP") : "/tmp");
    const auto home = base.getNonexistentChildFile ("clap-home", "", false);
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
