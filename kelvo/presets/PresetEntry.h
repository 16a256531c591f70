#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{

// One preset of the manager's list: a factory preset or a user preset file.
struct PresetEntry
{
    juce::String name;
    juce::String category;
    bool isFactory = false;
    int factoryIndex = -1;  // index into the factory table; -1 for user presets
    juce::File file;        // user presets only
    juce::String description;
};

} // namespace kelvo
