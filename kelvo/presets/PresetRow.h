#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{

// One line of the preset browser: a section header or a preset.
struct PresetRow
{
    bool isHeader = false;
    juce::String text;    // section title or preset name
    int presetIndex = -1; // index into the manager's entry list; -1 for headers
};

} // namespace kelvo
