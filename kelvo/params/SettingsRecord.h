#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

namespace kelvo
{

// Settings records and the host state share one shape: a tree whose "PARAM" children hold a
// parameter's "id" and its plain "value". This is the one place that knows that shape, and
// that captures, applies and resets the parameters of a parameter tree through it. A/B
// slots, user presets and the Default preset store settings records ("SNAPSHOT"), which never
// hold "bypass": comparing, loading and saving settings never switches the effect on or off.
namespace SettingsRecord
{
    inline constexpr const char* stateType = "KELVO_STATE"; // root of the host state
    inline constexpr const char* recordType = "SNAPSHOT";   // root of a settings record
    inline constexpr const char* paramType = "PARAM";
    inline constexpr const char* idAttribute = "id";
    inline constexpr const char* valueAttribute = "value";
    inline constexpr const char* bypassId = "bypass"; // the framework's own parameter

    bool isBypass (const juce::RangedAudioParameter&);

    // The first "PARAM" child with this "id", or an invalid tree.
    juce::ValueTree findParam (const juce::ValueTree& tree, const juce::String& id);

    // Calls fn for every ranged parameter of the processor, in the processor's order.
    template <typename Fn>
    void forEachRanged (juce::AudioProcessor& processor, Fn&& fn)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                fn (*ranged);
    }

    // Sets one parameter from a stored plain value (sanitised first) as apply() does.
    void applyValue (juce::RangedAudioParameter&, const juce::var& plainValue);

    // A record of the current values: every ranged parameter except "bypass", in order.
    juce::ValueTree capture (juce::AudioProcessorValueTreeState&);

    // Sets the parameters a record's children name (unknown IDs and "bypass" are skipped),
    // each inside its own change gesture and only where it moves by 1e-7 or more (normalised).
    // A parameter the record does not name (one added after the record was written) takes its
    // default, so that an older record always sounds as it did when it was saved.
    void apply (juce::AudioProcessorValueTreeState&, const juce::ValueTree& record);

    // Every ranged parameter except "bypass" back to its default, as apply() sets them.
    void resetToDefaults (juce::AudioProcessorValueTreeState&);

    // "id" -> plain "value" of a record's children, read exactly as apply() reads them.
    std::map<juce::String, double> readValues (const juce::ValueTree& record);
} // namespace SettingsRecord

} // namespace kelvo
