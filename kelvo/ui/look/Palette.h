#pragma once

#include "kelvo/ui/look/Skin.h"

namespace kelvo
{

// The process-wide colour table that every drawing decision of the editor reads.
struct Palette
{
    juce::Colour inset, window, bar, widget, raised, control, controlHover;
    juce::Colour line, lineStrong, lineFaint, lineSoft;
    juce::Colour text, textDim, textFaint, track;
    juce::Colour alarm, caution, positive, backdrop, bright;

    bool isDark = true;
    Accent accent;
    int skin = static_cast<int> (Skin::studio);

    bool is (Skin s) const noexcept { return skin == static_cast<int> (s); }
    bool isInstrument() const noexcept { return is (Skin::instrument); }
    bool isNight() const noexcept { return is (Skin::night); }

    // The accent for the current skin: the light accent on instrument, primary elsewhere.
    juce::Colour accentForSkin() const;
    // Background of the highlighted popup-menu item.
    juce::Colour popupHighlight() const;
    // Colour of keyboard focus rings.
    juce::Colour focusColour() const;
};

// The palette, built with the studio defaults on first use.
Palette& palette();

// Rewrites the palette for a skin; night brings its own accent in place of the one given.
void applySkin (Skin skin, const Accent& accent);

} // namespace kelvo
