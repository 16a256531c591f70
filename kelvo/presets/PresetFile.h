#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include "kelvo/product/ProductInfo.h"

#include <memory>

namespace kelvo
{

// Reading and writing preset files: a settings record with a few root attributes, as XML in
// JUCE's default text format.
struct PresetFile
{
    // Real presets are a few hundred bytes; anything far larger is not one of ours and is
    // treated like a file that does not parse rather than read into memory.
    static constexpr juce::int64 maximumSize = 1024 * 1024;

    // The parsed document, or null when the file is missing, too large or not XML.
    static std::unique_ptr<juce::XmlElement> read (const juce::File&);

    // The "description" attribute of a readable preset, else empty.
    static juce::String readDescription (const juce::File&);

    // Writes a settings record with "plugin" (the product's preset folder name),
    // "formatVersion", "description" (when not empty) and "savedBy" (the product's version).
    // The target is replaced only once the new file is complete.
    static bool write (const juce::File&, const juce::ValueTree& settings,
                       const ProductInfo& product, const juce::String& description);

    // The file "<name><extension>" directly inside folder. Built by hand because
    // File::getChildFile reads a leading '~' as a home folder on some systems.
    static juce::File fileIn (const juce::File& folder, const juce::String& name, const juce::String& extension);

    // A user-given name made fit for a file name: trimmed, without control characters, then
    // juce::File::createLegalFileName (which drops " # @ , ; : < > * ^ | ? \ / and cuts to 128
    // characters). Empty when nothing usable is left.
    static juce::String legalName (const juce::String& name);
};

} // namespace kelvo
