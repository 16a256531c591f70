/*
 * Builds a JUCE accessibility handler from callbacks: create passes the press function on as an
 * action and the value to the base class, while the state function is kept and called again at
 * each getCurrentState.
 */
#include "kelvo/ui/widgets/PressHandler.h"

namespace kelvo
{

namespace
{
    juce::AccessibilityActions pressActions (std::function<void()> press)
    {
        juce::AccessibilityActions actions;
        actions.addAction (juce::AccessibilityActionType::press, std::move (press));
        return actions;
    }
} // namespace

PressHandler::PressHandler (juce::Component& owner, juce::AccessibilityRole accessibleRole, std::function<void()> press,
                            StateFunction stateFunction, std::unique_ptr<juce::AccessibilityValueInterface> value)
    : juce::AccessibilityHandler (owner, accessibleRole, pressActions (std::move (press)),
                                  juce::AccessibilityHandler::Interfaces { std::move (value) }),
      state (std::move (stateFunction))
{
}

std::unique_ptr<juce::AccessibilityHandler> PressHandler::create (juce::Component& component, juce::AccessibilityRole role,
                                                                  std::function<void()> press, StateFunction state,
                                                                  std::unique_ptr<juce::AccessibilityValueInterface> value)
{
    // The constructor is private, so std::make_unique can't call it; new is wrapped at once
    // instead.
    return std::unique_ptr<juce::AccessibilityHandler> (
        new PressHandler (component, role, std::move (press), std::move (state), std::move (value)));
}

juce::AccessibleState PressHandler::getCurrentState() const
{
    // A state function replaces the base state entirely, so it must supply flags such as focusable
    // itself.
    return state ? state() : juce::AccessibilityHandler::getCurrentState();
}

} // namespace kelvo
