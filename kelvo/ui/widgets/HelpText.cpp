/*
 * Stores one help string in two places, a property and the description.
 */
#include "kelvo/ui/widgets/HelpText.h"

namespace kelvo
{

void setHelp (juce::Component& component, const juce::String& text)
{
    component.getProperties().set (helpProperty, text);
    component.setDescription (text);
}

} // namespace kelvo
