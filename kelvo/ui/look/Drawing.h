#pragma once

#include "kelvo/ui/look/Finish.h"

#include <juce_graphics/juce_graphics.h>

namespace kelvo
{

// Shared drawing pieces of the widgets, in the palette's colours.

// A 2-pixel ring 3 pixels outside the rectangle, in the focus colour.
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> r, float corner);

// A button face standing 3 pixels proud; `pressed` (0 to 1) pushes it down.
void drawRaisedFace (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour colour, float pressed);

// A faint inner outline for a half-pressed face; nothing at amount 0.
void drawPressedRing (juce::Graphics& g, juce::Rectangle<float> r, float corner, float amount);

// A 5-pixel status lamp, glowing when on.
void drawLamp (juce::Graphics& g, juce::Point<float> centre, bool on, juce::Colour colour);

// Strokes an icon defined in a 24 x 24 box, scaled and centred into `box`.
void strokeIcon (juce::Graphics& g, const juce::Path& icon, juce::Rectangle<float> box, juce::Colour colour,
                 float thickness);

// A dark recessed well with an inner shadow, a sheen and a glint below it.
void drawGlassWell (juce::Graphics& g, juce::Rectangle<float> r, quarn::Finish finish);

} // namespace kelvo
