#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvo
{

// The editor's font rules. Heights are in pixels; a weight is the index of a face within its
// family (clamped to the family's range). "Tabular" gives every digit the same advance, so
// changing numbers do not jitter.

// Geist, weights 0-4 (Regular, Medium, SemiBold, Bold, ExtraBold).
juce::Font uiFont (float height, int weight = 0, bool tabular = false);
// Inter, weights 0-3 (Regular, Medium, SemiBold, Bold), at least 12.5 high.
juce::Font interFont (float height, int weight = 0);
// Roboto Condensed: Bold when weight > 3, else Medium; height x 1.355, extra kerning 0.02.
juce::Font condensedFont (float height, int weight = 2, bool tabular = false);
// Sedgwick Ave Display when display is set, else Sedgwick Ave.
juce::Font displayFont (float height, bool display);

// The skin's text font: Inter at h on night, Geist at h x 1.12 elsewhere.
juce::Font textFont (float height, int weight = 0);
// Screen labels: condensed at h on night, Geist at h x 1.12 elsewhere.
juce::Font screenLabelFont (float height, int weight);
// Titles, with a CSS-style weight (400, 500, ...).
juce::Font titleFont (float height, int cssWeight);
// Control labels.
juce::Font labelFont (float height);
// Value readouts; always tabular.
juce::Font valueFont (float height, int weight);

} // namespace kelvo
