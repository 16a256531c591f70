#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kelvo::quarn
{

// One rendered faceplate, owned by the component that draws it. drawFaceplate() renders it
// again only when the size, the scale (beyond 0.01), the finish or the variant changes.
struct FaceplateCache
{
    juce::Image image;  // ARGB, with a transparent 32-logical-pixel margin for the shadows
    int width = 0;      // logical size of the bounds it was rendered for
    int height = 0;
    float scale = 0.0f; // device pixels per logical pixel
    int finish = -1;
    int variant = -1;
    int renders = 0;    // how many times it has been rendered (kept for tests and benchmarks)
};

} // namespace kelvo::quarn
