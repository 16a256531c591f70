/*
 * Draws the faceplate under a subclass's controls, passing along the image cache it keeps between
 * paints, and adds those controls as children. Adding takes no ownership: the caller keeps the
 * controls, and the pointers must not be null.
 */
#include "kelvo/ui/widgets/quarn/PlateComponent.h"

#include "kelvo/ui/widgets/HelpText.h"
#include "kelvo/ui/widgets/quarn/Faceplate.h"

namespace kelvo::quarn
{

bool PlateComponent::paintPlate (juce::Graphics& g)
{
    const auto area = getPlateArea();

    if (area.isEmpty())
        return false;

    drawFaceplate (plateImage, g, *this, area, currentFinish(), variant, renderScale);
    return true;
}

void PlateComponent::addControlsWithHelp (std::initializer_list<std::pair<juce::Component*, juce::String>> controls)
{
    for (const auto& [component, help] : controls)
    {
        setHelp (*component, help);
        component->setHelpText (help);
        addAndMakeVisible (component);
    }
}

} // namespace kelvo::quarn
