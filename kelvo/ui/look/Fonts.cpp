/*
 * Chooses a face, height and letter spacing for each role of text in the editor. The family
 * functions turn a weight into a FontCache slot, and the role functions pick a family from the
 * current palette. The palette is read on each call, so a Font kept by a caller does not follow a
 * later skin change.
 */
#include "kelvo/ui/look/Fonts.h"

#include "kelvo/ui/look/FontCache.h"
#include "kelvo/ui/look/Palette.h"

namespace kelvo
{

namespace
{
    juce::Font fontFor (FontCache::Slot slot, float height, bool tabular)
    {
        auto& cache = FontCache::instance();
        return juce::Font (tabular ? cache.getTabular (slot) : cache.get (slot)).withHeight (height);
    }

    // Label and value fonts grow small sizes a little so they stay readable.
    float readableHeight (float h)
    {
        // For example 9 becomes 11, 12 becomes 13, and 13 stays as it is.
        return h < 13.0f ? juce::jmax (h + 1.0f, 11.0f) : h;
    }
} // namespace

juce::Font uiFont (float height, int weight, bool tabular)
{
    // The weight is an offset from the first Geist slot, so the enum must keep these five faces
    // adjacent and in rising weight. A weight of 7 is clamped to 4, geistExtraBold.
    const auto slot = static_cast<FontCache::Slot> (FontCache::geistRegular + juce::jlimit (0, 4, weight));
    return fontFor (slot, height, tabular);
}

juce::Font interFont (float height, int weight)
{
    const auto slot = static_cast<FontCache::Slot> (FontCache::interRegular + juce::jlimit (0, 3, weight));
    return fontFor (slot, juce::jmax (height, 12.5f), false);
}

juce::Font condensedFont (float height, int weight, bool tabular)
{
    const auto slot = weight > 3 ? FontCache::condensedBold : FontCache::condensedMedium;
    return fontFor (slot, height * 1.355f, tabular).withExtraKerningFactor (0.02f);
}

juce::Font displayFont (float height, bool display)
{
    return fontFor (display ? FontCache::sedgwickAveDisplay : FontCache::sedgwickAve, height, false);
}

juce::Font textFont (float height, int weight)
{
    if (palette().isNight())
        return interFont (height, weight);

    return uiFont (height * 1.12f, weight, false);
}

juce::Font screenLabelFont (float height, int weight)
{
    if (palette().isNight())
        return condensedFont (height, weight);

    return uiFont (height * 1.12f, weight);
}

juce::Font titleFont (float height, int cssWeight)
{
    // A weight of 600 gives index 2, SemiBold in Geist. On night the condensed family turns bold
    // only above index 3, so 700 still gives Medium there and 750 is the first bold weight.
    const int k = cssWeight < 450 ? 0 : cssWeight < 550 ? 1 : cssWeight < 650 ? 2 : cssWeight < 750 ? 3 : 4;

    if (palette().isNight())
        return condensedFont (height, k);

    return uiFont (height * 1.12f, k).withExtraKerningFactor (k < 3 ? -0.005f : -0.025f);
}

juce::Font labelFont (float height)
{
    const auto h = readableHeight (height);

    if (palette().isNight())
        return condensedFont (h, 2);

    return uiFont (h * 1.12f, 1).withExtraKerningFactor (0.01f);
}

juce::Font valueFont (float height, int weight)
{
    const auto h = readableHeight (height);

    if (palette().isNight())
        return condensedFont (h, weight, true);

    // The small-size lift comes before the scale: a height of 12 becomes 13, then 14.04 in Geist.
    return uiFont (h * 1.08f, weight, true);
}

} // namespace kelvo
