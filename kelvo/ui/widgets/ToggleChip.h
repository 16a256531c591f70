#pragma once

#include "kelvo/ui/widgets/Smoother.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelvo
{

// A pill-shaped on/off switch with a label and an optional icon. Bound to a parameter, it follows
// the parameter (so automation and undo move it too); unbound, it keeps its own state.
class ToggleChip : public juce::Component
{
public:
    ToggleChip (const juce::String& label, juce::RangedAudioParameter* parameter = nullptr,
                juce::UndoManager* undoManager = nullptr);
    ~ToggleChip() override;

    // Called after a user toggle with the new state.
    std::function<void (bool)> onToggle;
    // Optional: Alt-click runs this instead of toggling.
    std::function<void()> onAltClick;
    // Optional: a click, Return or an accessibility press runs this instead of toggling. The
    // chip then acts as a button that opens something and shows only the state setOn() gives it.
    std::function<void()> onPress;

    void toggle();
    // What a click does: onPress when set, else toggle().
    void press();
    bool isOn() const noexcept { return on; }
    // Sets the state from outside (no onToggle); `jump` skips the animation.
    void setOn (bool shouldBeOn, bool jump);

    void setLabel (const juce::String& newLabel);
    const juce::String& getLabel() const noexcept { return label; }
    void setAlarmColour (bool useAlarm);
    void setIcon (juce::Path newIcon);

    // One animation step at the given time in seconds; the vertical blank calls it.
    void animationFrame (double nowSeconds);

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void enablementChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void paintDark (juce::Graphics&, juce::Rectangle<float> r, juce::Colour onColour);
    void paintInstrument (juce::Graphics&, juce::Rectangle<float> r, juce::Colour onColour);

    juce::String label;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    bool on = false;
    bool alarmColour = false;
    bool hasIcon = false;
    juce::Path icon;
    Smoother hover { 0.0f, 0.0f, 80.0f };
    Smoother onAmount { 0.0f, 0.0f, 70.0f };
    double lastFrameTime = 0.0;
    juce::VBlankAttachment animation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleChip)
};

} // namespace kelvo
