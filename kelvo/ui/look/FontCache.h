#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_events/juce_events.h>

#include <array>

namespace kelvo
{

// The embedded typefaces, each made once per process on first use.
class FontCache : public juce::DeletedAtShutdown
{
public:
    enum Slot
    {
        geistRegular,
        geistMedium,
        geistSemiBold,
        geistBold,
        geistExtraBold,
        condensedMedium,
        condensedBold,
        interRegular,
        interMedium,
        interSemiBold,
        interBold,
        sedgwickAve,
        sedgwickAveDisplay,
        numSlots
    };

    ~FontCache() override;

    static FontCache& instance() { return *getInstance(); }

    juce::Typeface::Ptr get (Slot slot);
    // The same face with fixed-width digits.
    juce::Typeface::Ptr getTabular (Slot slot);

    JUCE_DECLARE_SINGLETON_SINGLETHREADED (FontCache, false)

private:
    FontCache() = default;

    std::array<juce::Typeface::Ptr, numSlots> typefaces;
    std::array<juce::Typeface::Ptr, numSlots> tabularTypefaces;
};

} // namespace kelvo
