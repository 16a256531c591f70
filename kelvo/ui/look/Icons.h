#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvo
{

// The icon set: paths in a 24 x 24 box, drawn with strokeIcon.
juce::Path powerIcon();
juce::Path slidersIcon();
juce::Path undoIcon();
juce::Path chevronLeftIcon();
juce::Path chevronRightIcon();
// The preset field's drop-down mark.
juce::Path chevronDownIcon();
juce::Path arrowRightIcon();
juce::Path saveIcon();
juce::Path makerMarkIcon();

// A product's mark from SVG path data in the icon box; empty or unreadable data gives the
// maker's mark.
juce::Path productIcon (const juce::String& svgPathData);

} // namespace kelvo
