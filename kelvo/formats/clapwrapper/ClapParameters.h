#pragma once

// A processor's parameters as CLAP shows them: each under an ID that never changes, with its
// range and default in plain values (the parameter's own units), switches and choices stepped,
// and text both ways through the parameter's own functions.

#include "kelvo/formats/clap/ClapParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace kelvo::clapwrapper
{

namespace clap = kelvo::clap;

class ClapParameters
{
public:
    explicit ClapParameters (juce::AudioProcessor&);

    // The ID JUCE's VST3 wrapper gives the parameter with this string ID (its hash with the top
    // bit clear): stable while the string ID is, and the same number in both formats.
    static clap::Id idFor (const juce::String& parameterId) noexcept;

    std::uint32_t count() const noexcept { return (std::uint32_t) byIndex.size(); }
    bool getInfo (std::uint32_t index, clap::ParamInfo&) const;

    // The parameter with this ID and its index in the processor's list; null when unknown.
    juce::RangedAudioParameter* find (clap::Id, int* index = nullptr) const noexcept;
    clap::Id idAt (int index) const noexcept;

    static double plainOf (const juce::RangedAudioParameter&, float normalised);
    static float normalisedOf (const juce::RangedAudioParameter&, double plain);

    bool getValue (clap::Id, double&) const;
    bool valueToText (clap::Id, double value, char* text, std::uint32_t capacity) const;
    bool textToValue (clap::Id, const char* text, double&) const;

private:
    struct Entry
    {
        clap::Id id;
        juce::RangedAudioParameter* parameter;
        int index;
    };

    const juce::AudioProcessor& processor;
    std::vector<Entry> byIndex, byId; // byId sorted by ID, for the audio thread's look-ups
};

} // namespace kelvo::clapwrapper
