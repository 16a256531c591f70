#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvo
{

// The editor's colour skins. The numbers are stored and passed around, so they never change.
enum class Skin : int
{
    instrument = 0,
    studio = 1,
    night = 2
};

// A product's accent colours.
struct Accent
{
    juce::Colour primary;   // the accent on dark skins
    juce::Colour secondary; // far end of accent gradients
    juce::Colour onLight;   // the accent on the light skin; fully transparent = derive it from primary
    juce::Colour deep;      // carried along for products; the framework draws nothing with it

    // The accent used on the light skin.
    juce::Colour light() const
    {
        if (onLight.getAlpha() != 0)
            return onLight;

        return primary.withMultipliedSaturation (0.85f).withMultipliedBrightness (0.82f);
    }
};

} // namespace kelvo
