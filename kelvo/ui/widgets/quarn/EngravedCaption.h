#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvo::quarn
{

// An upper-case caption engraved into a plate: light text over a dark copy 0.8 px lower, centred
// on x with its baseline at baselineY. With widthLimit > 0 a caption too wide first loses most of
// its letter spacing, then shrinks to no less than 80 % of its size.
void drawEngravedCaption (juce::Graphics& g, const juce::String& text, float x, float baselineY, float size,
                          float alpha, float widthLimit = 0.0f);

// A vertical line engraved into a plate between control groups: a dark pixel column with a light
// one beside it, from top for height pixels.
void drawEngravedSeparator (juce::Graphics& g, float x, float top, float height);

} // namespace kelvo::quarn
