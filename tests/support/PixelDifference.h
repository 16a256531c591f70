#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace kelvo::test
{

// The pixels where two pictures of the same size differ by more than `tolerance` in any channel
// (0: any difference), one rectangle each; tests print their bounds.
inline juce::RectangleList<int> differingPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0)
{
    juce::RectangleList<int> differing;

    for (int y = 0; y < juce::jmin (a.getHeight(), b.getHeight()); ++y)
    {
        for (int x = 0; x < juce::jmin (a.getWidth(), b.getWidth()); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

            if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
                || std::abs (p.getBlue() - q.getBlue()) > tolerance || std::abs (p.getAlpha() - q.getAlpha()) > tolerance)
                differing.add ({ x, y, 1, 1 });
        }
    }

    return differing;
}

} // namespace kelvo::test
