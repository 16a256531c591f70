#pragma once

#include "ploom/engine/SweepFrame.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ploom::render
{

// A picture of what the shaper did over a whole run, drawn from the hit display's sweep
// frames (one per millisecond): input and output level, the gain applied and the hits.
class RunPlot
{
public:
    void add (const SweepFrame* frames, int count);
    int getNumFrames() const noexcept { return (int) frames.size(); }

    juce::Image draw (const juce::String& title, int width = 1400, int height = 760) const;

    // Returns an empty string on success, else a one-line reason.
    juce::String writePng (const juce::File& file, const juce::String& title) const;

private:
    std::vector<SweepFrame> frames;
};

} // namespace ploom::render
