#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelvo
{

// Accessibility for the small press controls: a press action, an optional live state and an
// optional value.
class PressHandler : public juce::AccessibilityHandler
{
public:
    using StateFunction = std::function<juce::AccessibleState()>;

    static std::unique_ptr<juce::AccessibilityHandler> create (juce::Component& component, juce::AccessibilityRole role,
                                                               std::function<void()> press, StateFunction state = {},
                                                               std::unique_ptr<juce::AccessibilityValueInterface> value = {});

    juce::AccessibleState getCurrentState() const override;

private:
    PressHandler (juce::Component& owner, juce::AccessibilityRole accessibleRole, std::function<void()> press,
                  StateFunction stateFunction, std::unique_ptr<juce::AccessibilityValueInterface> value);

    StateFunction state;
};

// A read-only accessible value whose text comes from a function.
class TextValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit TextValue (std::function<juce::String()> textFunction) : text (std::move (textFunction)) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return text ? text() : juce::String(); }
    void setValueAsString (const juce::String&) override {}

private:
    std::function<juce::String()> text;
};

} // namespace kelvo
