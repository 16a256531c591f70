/*
 * Wraps a typeface so that its digits take up equal widths, passing the vertical metrics and other
 * glyphs through. The constructor measures the digits and records a sideways shift for each digit
 * glyph. Layout then uses the common advance and outlines use the shift, so both must rely on the
 * same map or digits would be drawn off-centre in their cells.
 */
#include "kelvo/ui/look/TabularTypeface.h"

namespace kelvo
{

// The base class is initialised before the members, so baseIn is still set when its name and style
// are read. It must not be null.
TabularTypeface::TabularTypeface (juce::Typeface::Ptr baseIn)
    : juce::Typeface (baseIn->getName(), baseIn->getStyle()), base (std::move (baseIn))
{
    // The widest digit must be known before the second loop can work out a shift.
    for (juce::juce_wchar c = '0'; c <= '9'; ++c)
        digitAdvance = juce::jmax (digitAdvance, base->getStringWidth (juce::String::charToString (c)));

    for (juce::juce_wchar c = '0'; c <= '9'; ++c)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        base->getGlyphPositions (juce::String::charToString (c), glyphs, offsets);

        // Half the spare width goes on the left: with a common advance of 0.6, a digit 0.4 wide
        // moves by 0.1. Offsets hold each glyph's start plus the end of the text, hence two for
        // one glyph.
        if (glyphs.size() == 1 && offsets.size() >= 2)
            digitShift[glyphs[0]] = (digitAdvance - (offsets[1] - offsets[0])) * 0.5f;
    }
}

float TabularTypeface::getAscent() const { return base->getAscent(); }
float TabularTypeface::getDescent() const { return base->getDescent(); }
float TabularTypeface::getHeightToPointsFactor() const { return base->getHeightToPointsFactor(); }

float TabularTypeface::getStringWidth (const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions (text, glyphs, offsets);
    return offsets.isEmpty() ? 0.0f : offsets.getLast();
}

void TabularTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    juce::Array<float> baseOffsets;
    // The caller's array may already hold glyphs, while baseOffsets starts empty, so the two are
    // indexed apart.
    const auto firstGlyph = glyphs.size();
    base->getGlyphPositions (text, glyphs, baseOffsets);

    float x = baseOffsets.isEmpty() ? 0.0f : baseOffsets.getFirst();
    xOffsets.add (x);

    for (int i = firstGlyph; i < glyphs.size(); ++i)
    {
        const auto k = i - firstGlyph;
        const auto advance = k + 1 < baseOffsets.size() ? baseOffsets[k + 1] - baseOffsets[k] : 0.0f;
        // A digit's own advance is replaced whole, including any kerning the base put after it.
        x += digitShift.count (glyphs[i]) != 0 ? digitAdvance : advance;
        xOffsets.add (x);
    }
}

bool TabularTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    if (! base->getOutlineForGlyph (glyphNumber, path))
        return false;

    if (auto it = digitShift.find (glyphNumber); it != digitShift.end())
        path.applyTransform (juce::AffineTransform::translation (it->second, 0.0f));

    return true;
}

} // namespace kelvo
