/*
 * Draws captions and separators as a dark mark paired with a light one, which makes them look cut
 * into the surface. A caption is fitted and tested against the clip region before any glyph is
 * drawn.
 */
#include "kelvo/ui/widgets/quarn/EngravedCaption.h"

#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/TextDrawing.h"

#include <cmath>

namespace kelvo::quarn
{

void drawEngravedCaption (juce::Graphics& g, const juce::String& text, float x, float baselineY, float size,
                          float alpha, float widthLimit)
{
    const auto caption = text.toUpperCase();
    auto font = screenLabelFont (size, 3).withExtraKerningFactor (0.08f);
    auto width = font.getStringWidthFloat (caption);

    if (widthLimit > 0.0f && width > widthLimit)
    {
        font = font.withExtraKerningFactor (0.03f);
        width = font.getStringWidthFloat (caption);

        if (width > widthLimit)
        {
            // The width is measured again after each font change. For a limit of 60, a width of 66
            // scales by 0.91, but a width of 100 stops at 0.8 and still overruns.
            font = font.withHeight (font.getHeight() * juce::jmax (0.8f, widthLimit / width));
            width = font.getStringWidthFloat (caption);
        }
    }

    const auto left = std::round (x - width * 0.5f);

    // A repaint beside the caption (a meter, a knob's value) need not lay out its glyphs.
    const auto ink = juce::Rectangle<float>::leftTopRightBottom (left - 2.0f, std::round (baselineY) - font.getAscent() - 2.0f,
                                                                 left + width + 2.0f, std::round (baselineY + 0.8f) + font.getDescent() + 2.0f);
    // The box spans both copies plus 2 units on each side and is rounded outwards to whole units.
    if (! g.clipRegionIntersects (ink.getSmallestIntegerContainer()))
        return;

    // The dark copy goes first so that the light one lies on top of it.
    g.setFont (font);
    g.setColour (juce::Colours::black.withAlpha (0.35f * alpha));
    drawTextAt (g, caption, left, std::round (baselineY + 0.8f), juce::Justification::left);
    g.setColour (juce::Colour (0xfff2f2f5).withAlpha (alpha));
    drawTextAt (g, caption, left, std::round (baselineY), juce::Justification::left);
}

// Covers two units from x rightwards. Nothing is rounded here, so a fractional x blurs both
// columns.
void drawEngravedSeparator (juce::Graphics& g, float x, float top, float height)
{
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRect (x, top, 1.0f, height);
    g.setColour (juce::Colour (235, 235, 242).withAlpha (0.12f));
    g.fillRect (x + 1.0f, top, 1.0f, height);
}

} // namespace kelvo::quarn
