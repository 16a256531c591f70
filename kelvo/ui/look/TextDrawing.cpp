/*
 * Lays text out as a glyph arrangement, moves the glyphs onto device pixels and draws them. The
 * three drawing functions differ in how they place and fit the text, but all snap last, because
 * any later move would take the glyphs off the pixel grid again.
 */
#include "kelvo/ui/look/TextDrawing.h"

#include <cmath>

namespace kelvo
{

void snapToPixels (const juce::Graphics& g, juce::GlyphArrangement& glyphs)
{
    // The lower bound keeps the divisions below away from a zero scale.
    const auto s = juce::jmax (0.25f, g.getInternalContext().getPhysicalPixelScaleFactor());

    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        auto& glyph = glyphs.getGlyph (i);
        const auto x = glyph.getLeft();
        const auto y = glyph.getBaselineY();
        // At scale 2, x = 10.3 becomes round(20.6) / 2 = 10.5, so the glyph moves by 0.2.
        glyph.moveBy (std::round (x * s) / s - x, std::round (y * s) / s - y);
    }
}

void drawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification, int maximumLines, float minimumHorizontalScale)
{
    if (text.isEmpty() || area.isEmpty() || ! g.getClipBounds().toFloat().intersects (area))
        return;

    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (g.getCurrentFont(), text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          justification, maximumLines, minimumHorizontalScale);
    snapToPixels (g, glyphs);
    glyphs.draw (g);
}

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
               juce::Justification justification, bool useEllipsis)
{
    if (text.isEmpty() || area.isEmpty())
        return;

    // The fitting works on a copy, so the context keeps its font.
    auto font = g.getCurrentFont();
    auto width = font.getStringWidthFloat (text);

    if (width > area.getWidth())
    {
        // Taking the smaller of the kerning and zero leaves negative kerning as it is.
        font = font.withExtraKerningFactor (juce::jmin (font.getExtraKerningFactor(), 0.0f));
        width = font.getStringWidthFloat (text);

        // For an area 90 wide, a text of 100 is scaled by 0.9; one of 150 would need 0.6, stops at
        // 0.8 and is curtailed below.
        if (width > area.getWidth())
            font = font.withHeight (font.getHeight() * juce::jmax (area.getWidth() / width, 0.8f));
    }

    juce::GlyphArrangement glyphs;
    // Laid out at the origin first; justifyGlyphs then moves the line into the area.
    glyphs.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), useEllipsis);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          justification);
    snapToPixels (g, glyphs);
    glyphs.draw (g);
}

void drawTextAt (juce::Graphics& g, const juce::String& text, float x, float baselineY,
                 juce::Justification justification)
{
    if (text.isEmpty())
        return;

    const auto& font = g.getCurrentFont();

    // Only the horizontal flags count. A text 40 wide at x = 100 starts at 60 when right-justified
    // and at 80 when centred.
    if (justification.testFlags (juce::Justification::right))
        x -= font.getStringWidthFloat (text);
    else if (justification.testFlags (juce::Justification::horizontallyCentred))
        x -= font.getStringWidthFloat (text) * 0.5f;

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, x, baselineY);
    snapToPixels (g, glyphs);
    glyphs.draw (g);
}

float baselineForCentre (const juce::Font& font, float centreY)
{
    // With ascent 10, descent 4 and centre 20 the baseline is 23, so the text spans 13 to 27.
    return centreY + (font.getAscent() - font.getDescent()) * 0.5f;
}

} // namespace kelvo
