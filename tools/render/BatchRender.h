#pragma once

#include "FileRender.h"

#include <atomic>
#include <vector>

namespace ploom::render
{

class RenderRecipe;

// Renders many files with the same settings, several at once, each into the output folder under
// its own name. A file that fails is named with its reason and the others go on; progress is a
// bar on a terminal and a line per file elsewhere, and a summary ends the run.
class BatchRender
{
public:
    struct Item
    {
        juce::File input, output;
        juce::int64 bytes = 0; // the input's size, to estimate the time left
    };

    // One output per input: <outDir>/<input's name><format's extension>. Refused, before
    // anything is rendered, when two inputs would write the same output or an output would
    // replace an input. An empty string on success, else the reason.
    static juce::String plan (const juce::StringArray& inputs, const juce::File& outDir, const OutputFormat&,
                              std::vector<Item>& items);

    // Renders every item with `jobs` renders at once and returns the exit status: 0 when all
    // were written, 1 when any failed, 130 when `cancel` stopped it.
    static int run (const std::vector<Item>&, const RenderRecipe&, const OutputFormat&, int blockSize, int jobs,
                    const std::atomic<bool>& cancel, bool onTerminal);
};

} // namespace ploom::render
