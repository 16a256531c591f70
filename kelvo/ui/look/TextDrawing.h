#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvo
{

// Text helpers that put every glyph origin on a device pixel, so text stays crisp at any scale.
// They draw in the graphics context's current font and colour.

// Fitted text (as juce::Graphics::drawFittedText); nothing for empty text or an area outside the clip.
void drawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification, int maximumLines, float minimumHorizontalScale);

// One line: a text too wide first loses positive kerning, then shrinks to no less than 80 % of
// its height, and only then is curtailed (with an ellipsis if asked).
void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               juce::Justification justification, bool useEllipsis);

// One line with its baseline at y; right or centred justification shift it left by its full or
// half width.
void drawTextAt (juce::Graphics& g, const juce::String& text, float x, float baselineY,
                 juce::Justification justification);

// The baseline that centres the font's ascent and descent on centreY.
float baselineForCentre (const juce::Font& font, float centreY);

// Moves each glyph of the arrangement onto the device pixel grid of the context.
void snapToPixels (const juce::Graphics& g, juce::GlyphArrangement& glyphs);

} // namespace kelvo
