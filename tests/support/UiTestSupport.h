#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ploom/plugin/PloomProcessor.h"

namespace kelvo::test
{

// Runs the message loop for a while (timers, async calls, vertical blanks, repaints).
void pumpMessages (int milliseconds);

// Whether a display is available for windows, focus and the mouse pointer.
bool haveDisplay();

// A mouse event on a component, as JUCE would deliver it.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::Point<float> downPosition = {},
                          juce::ModifierKeys mods = {}, int clicks = 1);

juce::MouseWheelDetails wheelOf (float deltaY);

// Undo steps recorded since the history was last cleared (undoes them all while counting).
int countUndoSteps (juce::UndoManager& undoManager);

// A product processor with its real parameters, a clean undo history and the studio skin.
class ProcessorFixture : public ::testing::Test
{
protected:
    ProcessorFixture();
    ~ProcessorFixture() override;

    juce::RangedAudioParameter& param (const char* id);
    float plain (const char* id);
    void setPlain (const char* id, float value);

    ploom::PloomProcessor processor;
};

} // namespace kelvo::test

#define KELVO_REQUIRE_DISPLAY()                                       \
    if (! kelvo::test::haveDisplay())                                 \
        GTEST_SKIP() << "needs a display (run under xvfb-run)"
