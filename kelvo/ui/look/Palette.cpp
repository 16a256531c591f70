/*
 * Holds the process's one palette and rewrites it in place when the skin changes. Each skin is a
 * column of twenty ARGB values in a fixed order, copied field by field into the palette; the
 * accent, the dark flag and the skin number are set beside it. The small colour queries then
 * choose between accent and text by the stored skin number. Because palette() returns a reference
 * to the same object, reads made after applySkin see the new colours, while colours copied earlier
 * stay as they were.
 */
#include "kelvo/ui/look/Palette.h"

#include <array>

namespace kelvo
{

namespace
{
    using Column = std::array<juce::uint32, 20>;

    // inset, window, bar, widget, raised, control, controlHover, line, lineStrong, lineFaint,
    // lineSoft, text, textDim, textFaint, track, alarm, caution, positive, backdrop, bright
    constexpr Column instrumentColumn { 0xffc6c6bf, 0xffd4d4ce, 0xffe2e2dc, 0xffdcdcd6, 0xffecece7,
                                        0xffecece7, 0xfff6f6f2, 0x26141514, 0x55141514, 0x14141514,
                                        0x33141514, 0xff141514, 0xff4a4c49, 0xff585a55, 0xffa3a59f,
                                        0xffd93b2b, 0xffe0a106, 0xff2f9e5b, 0xffbfc1bd, 0xffdcdcd6 };

    constexpr Column studioColumn { 0xff07090d, 0xff0d1117, 0xff131821, 0xff11161e, 0xff1a212c,
                                    0xff222a36, 0xff2b3442, 0x14ffffff, 0x26ffffff, 0x0dffffff,
                                    0x1affffff, 0xffe9edf3, 0xff9aa4b3, 0xff808a9a, 0xff3c4452,
                                    0xffff4d5e, 0xffffb547, 0xff3ddc97, 0xff07090d, 0xffffffff };

    constexpr Column nightColumn { 0xff050506, 0xff0a0a0c, 0xff101013, 0xff0d0d10, 0xff15151a,
                                   0xff17171c, 0xff222229, 0x18edeaf2, 0x2cedeaf2, 0x10edeaf2,
                                   0x22edeaf2, 0xffedeaf2, 0xffaaa7b5, 0xff8a8796, 0xff3a3942,
                                   0xffff6b7a, 0xffffc46b, 0xff8db8ff, 0xff000000, 0xfff2effa };

    // Copies by position, so the pointer list must keep the order of the columns: entry 0 is
    // inset, 11 is text, 19 is bright.
    void fill (Palette& p, const Column& c)
    {
        juce::Colour* fields[] = { &p.inset, &p.window, &p.bar, &p.widget, &p.raised, &p.control,
                                   &p.controlHover, &p.line, &p.lineStrong, &p.lineFaint, &p.lineSoft,
                                   &p.text, &p.textDim, &p.textFaint, &p.track, &p.alarm, &p.caution,
                                   &p.positive, &p.backdrop, &p.bright };

        // The bound is the column's size, so a pointer list shorter than the column would be read
        // past its end.
        for (size_t i = 0; i < c.size(); ++i)
            *fields[i] = juce::Colour (c[i]);
    }

    Palette makeInitialPalette()
    {
        Palette p;
        fill (p, studioColumn);
        // Set after the fill, which would overwrite them; applySkin fills these two from the
        // column again.
        p.textDim = juce::Colour (0xff8e98a8);
        p.textFaint = juce::Colour (0xff566070);
        p.isDark = true;
        p.accent = { juce::Colour (0xffff9a3c), juce::Colour (0xffff3d6e), juce::Colour (0xffffbf1a),
                     juce::Colour (0xffe4b09a) };
        p.skin = static_cast<int> (Skin::studio);
        return p;
    }
} // namespace

juce::Colour Palette::accentForSkin() const
{
    return isInstrument() ? accent.light() : accent.primary;
}

juce::Colour Palette::popupHighlight() const
{
    if (! isInstrument())
        return accent.primary.withAlpha (0.16f);

    // The accent lies on top of the text tint. The result stays translucent, with an alpha of
    // about 1 - 0.96 * 0.8 = 0.23, so the menu background shows through.
    return text.withAlpha (0.04f).overlaidWith (accentForSkin().withAlpha (0.2f));
}

juce::Colour Palette::focusColour() const
{
    return isInstrument() ? text : accent.primary;
}

Palette& palette()
{
    // Built on the first call, so callers do not depend on static initialisation order. The
    // language guards the construction, not later reads and writes.
    static Palette instance = makeInitialPalette();
    return instance;
}

void applySkin (Skin skin, const Accent& accent)
{
    auto& p = palette();
    auto chosen = accent;

    if (skin == Skin::instrument)
    {
        fill (p, instrumentColumn);
        p.isDark = false;
    }
    else if (skin == Skin::night)
    {
        fill (p, nightColumn);
        p.isDark = true;
        chosen = { juce::Colour (0xffd8ccff), juce::Colour (0xff9ec0ff), juce::Colour (0xffd8ccff),
                   juce::Colour (0xff1b1834) };
    }
    else
    {
        // A value other than instrument or night gets this column too.
        fill (p, studioColumn);
        p.isDark = true;
    }

    p.accent = chosen;
    p.skin = static_cast<int> (skin);
}

} // namespace kelvo
