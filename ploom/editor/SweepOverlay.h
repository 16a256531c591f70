#pragma once

#include "ploom/editor/PlotGeometry.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ploom
{

class SweepRecorder;

// The marks over a hit-triggered sweep, in plot coordinates: the shaded Sustain window (from
// twice Speed after the hit to the end of Length) with its double arrow, LENGTH and SUSTAIN
// under it, and ATTACK beside the hit, right of it when that clears the traces and the other
// tags, else left of it.
struct SweepOverlay
{
    // A label: its text and the pill drawn behind it.
    struct Tag
    {
        juce::String text;
        juce::Rectangle<float> pill;
        float size = 12.5f, alpha = 1.0f;
    };

    // What the tags say and where the window goes.
    struct Settings
    {
        float attack = 0.0f, sustain = 0.0f; // percent
        float speedMs = 15.0f, lengthMs = 250.0f;
    };

    bool showsWindow = false;      // false when Speed leaves no room before the end of Length
    juce::Rectangle<float> window; // the shaded Sustain window
    std::vector<Tag> tags;         // LENGTH and SUSTAIN (with the window), then ATTACK

    // Lays the overlay out over the recorder's sweep; a shown readout keeps its place free.
    static SweepOverlay layout (const PlotGeometry&, const SweepRecorder&, const Settings&, bool readoutShown);

    void draw (juce::Graphics&, float plotHeight) const;

    // A tag of the overlay's style elsewhere on the screen: its pill ends at `right` and is
    // centred on `centreY`.
    static Tag rightAlignedTag (const juce::String& text, float right, float centreY, float size, float alpha);
    static void drawTag (juce::Graphics&, const Tag&);
};

} // namespace ploom
