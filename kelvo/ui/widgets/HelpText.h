#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo
{

// Name of the component property that holds a control's one-line help text.
inline const juce::Identifier helpProperty { "kelvoHelp" };

// Gives a component its help text, for the footer and as its accessibility description.
void setHelp (juce::Component& component, const juce::String& text);

} // namespace kelvo
