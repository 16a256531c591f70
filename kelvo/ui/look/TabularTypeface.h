#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace kelvo
{

// A typeface that gives the ten digits of another one a common advance width, each digit centred
// in its cell. JUCE 7 cannot switch on the OpenType "tnum" feature, so this gives the same
// result: numbers whose digits do not shift sideways as the value changes. Because the widths
// live in the typeface itself, measuring, fitting, text editors and drawing all agree.
class TabularTypeface : public juce::Typeface
{
public:
    explicit TabularTypeface (juce::Typeface::Ptr base);

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;

    float getDigitAdvance() const noexcept { return digitAdvance; }

private:
    juce::Typeface::Ptr base;
    float digitAdvance = 0.0f;
    std::map<int, float> digitShift; // glyph number -> sideways shift that centres it in its cell
};

} // namespace kelvo
