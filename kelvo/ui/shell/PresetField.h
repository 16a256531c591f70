#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvo
{

// The header's preset field: the loaded preset's name with its edited mark, shortened to fit.
// A click, or Return while it has the keyboard, calls onClick (the header opens the browser).
class PresetField : public juce::Component
{
public:
    PresetField();

    std::function<void()> onClick;

    // Shows a name and whether the settings differ from it; repaints only on a change.
    void show (const juce::String& name, bool isEdited);
    const juce::String& getText() const noexcept { return text; }
    bool isEdited() const noexcept { return edited; }

    // The name as drawn: shortened with "..." so that it (and the edited mark) fits.
    juce::String getShownName() const;
    // Where the name is centred; the mark follows it.
    juce::Rectangle<float> getTextArea() const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void click();

    juce::String text;
    bool edited = false;
    bool hovered = false;
};

} // namespace kelvo
