/*
 * Turns the font files embedded in the binary into typefaces, one slot at a time and only when a
 * slot is first asked for. The tabular variants wrap the plain ones, so asking for one fills both
 * caches for that slot. The singleton takes no lock, so calls need to stay on one thread.
 */
#include "kelvo/ui/look/FontCache.h"

#include "kelvo/ui/look/TabularTypeface.h"

#include "KelvoBinaryData.h"

namespace kelvo
{

JUCE_IMPLEMENT_SINGLETON (FontCache)

namespace
{
    struct FontData
    {
        const char* data;
        int size;
    };

    // Each size must be paired with its own data symbol, since the typeface is built from exactly
    // that many bytes. numSlots is a count and not a face, so it falls through to the null entry.
    FontData dataFor (FontCache::Slot slot)
    {
        using namespace KelvoBinaryData;

        switch (slot)
        {
            case FontCache::geistRegular:       return { Geist_400Regular_ttf, Geist_400Regular_ttfSize };
            case FontCache::geistMedium:        return { Geist_500Medium_ttf, Geist_500Medium_ttfSize };
            case FontCache::geistSemiBold:      return { Geist_600SemiBold_ttf, Geist_600SemiBold_ttfSize };
            case FontCache::geistBold:          return { Geist_700Bold_ttf, Geist_700Bold_ttfSize };
            case FontCache::geistExtraBold:     return { Geist_800ExtraBold_ttf, Geist_800ExtraBold_ttfSize };
            case FontCache::condensedMedium:    return { RobotoCondensed_500Medium_ttf, RobotoCondensed_500Medium_ttfSize };
            case FontCache::condensedBold:      return { RobotoCondensed_700Bold_ttf, RobotoCondensed_700Bold_ttfSize };
            case FontCache::interRegular:       return { Inter_400Regular_ttf, Inter_400Regular_ttfSize };
            case FontCache::interMedium:        return { Inter_500Medium_ttf, Inter_500Medium_ttfSize };
            case FontCache::interSemiBold:      return { Inter_600SemiBold_ttf, Inter_600SemiBold_ttfSize };
            case FontCache::interBold:          return { Inter_700Bold_ttf, Inter_700Bold_ttfSize };
            case FontCache::sedgwickAve:        return { SedgwickAve_400Regular_ttf, SedgwickAve_400Regular_ttfSize };
            case FontCache::sedgwickAveDisplay: return { SedgwickAveDisplay_400Regular_ttf, SedgwickAveDisplay_400Regular_ttfSize };
            case FontCache::numSlots:           break;
        }

        return { nullptr, 0 };
    }
} // namespace

FontCache::~FontCache()
{
    // Resets the singleton pointer during shutdown; otherwise it would still point at the deleted
    // cache.
    clearSingletonInstance();
}

juce::Typeface::Ptr FontCache::get (Slot slot)
{
    auto& typeface = typefaces[(size_t) slot];

    if (typeface == nullptr)
    {
        const auto font = dataFor (slot);
        // The slot keeps a reference-counted pointer, so later calls return the same typeface
        // without parsing the data again.
        typeface = juce::Typeface::createSystemTypefaceFor (font.data, (size_t) font.size);
    }

    return typeface;
}

juce::Typeface::Ptr FontCache::getTabular (Slot slot)
{
    auto& typeface = tabularTypefaces[(size_t) slot];

    if (typeface == nullptr)
        typeface = new TabularTypeface (get (slot));

    return typeface;
}

} // namespace kelvo
