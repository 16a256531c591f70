/*
 * Gives UI tests a display, a message loop, hand-made mouse events and a processor in a known
 * state. The display is prepared once per test program, before the first test; the fixture
 * functions then reset skin and undo history for each processor, so that countUndoSteps() sees
 * only what the test did.
 */
#include "support/UiTestSupport.h"

#include "kelvo/ui/look/Palette.h"

#include "tools/headless/HeadlessDisplay.h"

namespace kelvo::test
{

namespace
{
    struct Environment : ::testing::Environment
    {
        void SetUp() override { headless::prepareBareXServer(); }
    };

    // Registered during static initialisation, before main(); GoogleTest owns the object and calls
    // SetUp() from RUN_ALL_TESTS().
    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new Environment());
} // namespace

void pumpMessages (int milliseconds)
{
    headless::pumpMessages (milliseconds);
}

bool haveDisplay()
{
    // Asked once and remembered, so the first call must come after JUCE is initialised.
    static const bool available = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    return available;
}

juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::Point<float> downPosition,
                          juce::ModifierKeys mods, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    // The last argument marks the mouse as moved since the press. As `downPosition` defaults to
    // the origin, a plain click elsewhere needs it passed equal to `position`.
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, downPosition, now, clicks, position != downPosition };
}

juce::MouseWheelDetails wheelOf (float deltaY)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

int countUndoSteps (juce::UndoManager& undoManager)
{
    undoManager.beginNewTransaction();
    int steps = 0;

    // Leaves the state undone. The limit of 1000 keeps the loop finite.
    while (undoManager.canUndo() && steps < 1000)
    {
        undoManager.undo();
        ++steps;
    }

    return steps;
}

void startFixture (KelvoProcessor& processor)
{
    kelvo::applySkin (kelvo::Skin::studio, kelvo::palette().accent);
    processor.getUndoManager().clearUndoHistory();
}

juce::RangedAudioParameter& fixtureParameter (KelvoProcessor& processor, const char* id)
{
    auto* p = processor.getParameterTree().getParameter (id);
    jassert (p != nullptr);
    return *p;
}

// Clears the whole undo history, including steps the test recorded earlier.
void setFixturePlain (KelvoProcessor& processor, const char* id, float value)
{
    auto& p = fixtureParameter (processor, id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
    processor.getParameterTree().copyState(); // flushes the tree now, not into a later undo step
    processor.getUndoManager().clearUndoHistory();
}

} // namespace kelvo::test
