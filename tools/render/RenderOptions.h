#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace ploom::render
{

// What a ploom-render command line asks for.
struct RenderOptions
{
    bool help = false, version = false, listPresets = false, demo = false;
    juce::StringArray inputs;    // IN, or every IN of a batch
    juce::String output;         // OUT of a single render
    juce::String outDir;         // a batch's output folder
    int jobs = 0;                // a batch's parallel renders; 0: one per core
    std::vector<std::pair<juce::String, juce::String>> settings; // --set ID=VALUE, in order
    int blockSize = 512;
    bool bypass = false, delta = false, match = false, listen = false;
    juce::String plot, preset, state, saveState, dry, key;
    juce::String format, bits;   // --format and --bits as given

    bool isBatch() const noexcept { return outDir.isNotEmpty(); }

    // Reads the arguments (without the program's name). An empty string on success, else the
    // one-line reason they cannot be used.
    static juce::String parse (const juce::StringArray& args, RenderOptions& result);

    static const char* usage();
};

} // namespace ploom::render
