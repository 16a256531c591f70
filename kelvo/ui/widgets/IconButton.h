#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvo
{

// A borderless button showing one icon from the 24-unit icon set.
class IconButton : public juce::Component
{
public:
    // The help text also gives the title: the part before its first ":".
    IconButton (juce::Path icon, const juce::String& helpText);

    std::function<void()> onClick;

    void setIcon (juce::Path newIcon);
    // Selected look, in the accent colours.
    void setActive (bool shouldBeActive);
    // A button that is not clickable is drawn inert and ignores clicks.
    void setClickable (bool shouldBeClickable);
    // Non-zero: on the light skin, drawn for a dark surface.
    void setOnDark (float amount);

    bool isActive() const noexcept { return active; }
    bool isClickable() const noexcept { return clickable; }
    bool isHovered() const noexcept { return hovered; }
    bool isPressed() const noexcept { return pressed; }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void enablementChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void click();

    juce::Path icon;
    bool hovered = false;
    bool pressed = false;
    bool active = false;
    bool clickable = true;
    float onDark = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

} // namespace kelvo
