#pragma once

#include <juce_core/juce_core.h>

namespace ploom
{

// Where the hit screen's plot puts things, in plot coordinates (origin at the plot's top left).
// The 1100 columns run from x = 44 to 16 px short of the right edge; level lines sit on a 48 dB
// span that starts 100 px from the top and ends 28 px above the bottom, shifted down by the
// range offset; the gain band is centred on y = 40. Every part of the screen that maps between
// columns, levels and pixels goes through here.
struct PlotGeometry
{
    static constexpr int numColumns = 1100;
    static constexpr int lastColumn = numColumns - 1;
    static constexpr float left = 44.0f;        // x of the first column
    static constexpr float rightMargin = 16.0f; // space right of the last column
    static constexpr int margins = 60;          // left + rightMargin: width the columns do not use

    int width = 0, height = 0;
    int rangeOffset = 0; // dB the level scale is shifted by, so quiet hits still fill the plot

    // The pixels the columns span; 0 or less on a plot too narrow for them.
    int columnSpan() const noexcept { return width - margins; }
    float right() const noexcept { return (float) width - rightMargin; }

    float columnX (int column) const noexcept
    {
        return left + (float) columnSpan() * (float) column / (float) lastColumn;
    }

    // Pixels from one column to the next.
    float columnStep() const noexcept { return (float) columnSpan() / (float) lastColumn; }

    // The column under x, unrounded and unclamped (callers round the way they need).
    float columnAt (float x) const noexcept
    {
        return (x - left) / (float) columnSpan() * (float) lastColumn;
    }

    // The nearest column to x, within the plot.
    int nearestColumn (float x) const noexcept
    {
        return columnSpan() > 0 ? juce::jlimit (0, lastColumn, juce::roundToInt (columnAt (x))) : 0;
    }

    // A level's y after the range offset: 0 dB on y = 100, floored at -60 dB and at the bottom.
    float levelY (float db) const noexcept
    {
        const auto h = (float) height;
        return juce::jmin (h, 100.0f - (juce::jmax (-60.0f, db + (float) rangeOffset) / 48.0f) * (h - 128.0f));
    }

    // The y of a level line before the range offset (the background's grid and labels).
    float gridY (float db) const noexcept { return 100.0f - ((float) height - 128.0f) * db / 48.0f; }

    // The gain band: 0 dB on y = 40, +-9 dB 26 px away, limited to +-12 dB.
    static float gainY (float db) noexcept { return 40.0f - (juce::jlimit (-12.0f, 12.0f, db) / 9.0f) * 26.0f; }

    bool operator== (const PlotGeometry& other) const noexcept
    {
        return width == other.width && height == other.height && rangeOffset == other.rangeOffset;
    }
};

} // namespace ploom
