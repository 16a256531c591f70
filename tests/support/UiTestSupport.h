#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/ShaperStandIn.h"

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

// What the fixture below does with its processor, for any product.
void startFixture (KelvoProcessor&);
juce::RangedAudioParameter& fixtureParameter (KelvoProcessor&, const char* id);
// Sets a plain value and flushes the tree, so that the change is in no later undo step.
void setFixturePlain (KelvoProcessor&, const char* id, float value);

// A product processor with its real parameters, a clean undo history and the studio skin. The
// framework's tests run the stand-in; a product's tests name their own.
template <typename Product>
class ProcessorFixtureOf : public ::testing::Test
{
protected:
    ProcessorFixtureOf() { startFixture (processor); }

    juce::RangedAudioParameter& param (const char* id) { return fixtureParameter (processor, id); }
    float plain (const char* id)
    {
        auto& p = param (id);
        return p.convertFrom0to1 (p.getValue());
    }
    void setPlain (const char* id, float value) { setFixturePlain (processor, id, value); }

    Product processor;
};

using ProcessorFixture = ProcessorFixtureOf<ShaperStandIn>;

} // namespace kelvo::test

#define KELVO_REQUIRE_DISPLAY()                                       \
    if (! kelvo::test::haveDisplay())                                 \
        GTEST_SKIP() << "needs a display (run under xvfb-run)"
