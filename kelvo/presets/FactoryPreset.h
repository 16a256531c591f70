#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace kelvo
{

// A built-in preset: plain values by parameter ID, as a settings record stores them.
struct FactoryPreset
{
    juce::String name;
    juce::String category;
    std::vector<std::pair<juce::String, float>> values;
    juce::String description;
};

} // namespace kelvo
