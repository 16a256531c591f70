#pragma once

#include "kelvo/params/SettingsRecord.h"

#include <juce_core/juce_core.h>

namespace kelvo
{

// What the framework needs to know about the product it runs: the names hosts show and key
// saved projects on, the version written into states and preset files, where the product's
// presets live, and how its editor introduces it. The framework itself names no product: the
// product fills this in from its build settings and hands it to the processor base.
struct ProductInfo
{
    juce::String name;    // the plug-in name hosts show
    juce::String vendor;  // the maker; also the folder that holds the maker's files
    juce::String version; // written as "savedBy" into host states and preset files

    // Root type of the host state. Every product of the framework shares it, so a state is
    // recognised as one of ours by it.
    juce::String stateTag = SettingsRecord::stateType;

    juce::String presetFolder;                     // "<Documents>/<vendor>/<presetFolder>"
    juce::String presetExtension = ".kelvopreset"; // user and Default preset files

    // What the editor's header and settings menu call the product ("Transient Shaper"), and its
    // mark: SVG path data in a 24 x 24 box, drawn as a stroked icon (empty: the maker's mark).
    juce::String category;
    juce::String iconPath;

    // The category, or the plug-in's name for a product that gives none.
    juce::String categoryOrName() const { return category.isNotEmpty() ? category : name; }

    // The family name: the first word of the plug-in name.
    juce::String family() const { return name.upToFirstOccurrenceOf (" ", false, false); }
};

// The description of the product this binary is built for. Declared by the framework and
// defined by the product (as JUCE's createPluginFilter is), for the few places that exist
// before or apart from any processor, such as the editor's per-user settings file.
const ProductInfo& productOfThisBuild();

} // namespace kelvo
