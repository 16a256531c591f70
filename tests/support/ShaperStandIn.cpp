/*
 * Supplies the base processor with everything it takes at construction: the parameter layout, the
 * preset folder, the factory presets and the options. The constructor passes them in its
 * initialiser list, so layout() and createFactoryPresets() run before the base exists and have to
 * be static. The presets name parameters by the ID strings that layout() registers, so an ID
 * changed in one must change in the other.
 */
#include "support/ShaperStandIn.h"

#include "kelvo/params/ParameterFactories.h"

namespace kelvo::test
{

namespace
{
    KelvoProcessor::Options standInOptions()
    {
        KelvoProcessor::Options options;
        options.sidechain = true;
        options.bypassInLayout = true;
        return options;
    }

    // Off by default; a preset or test switches it on with the plain value 1.0, as "Harder Hits"
    // does for "clip".
    std::unique_ptr<juce::AudioParameterBool> onOff (const char* id, const char* name)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, name, false);
    }

    // The default is index 0, so the order of the choices decides the default: "Internal" for
    // "key", "Linked" for "stereo".
    std::unique_ptr<juce::AudioParameterChoice> choice (const char* id, const char* name, juce::StringArray choices)
    {
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 1 }, name, choices, 0);
    }
} // namespace

ShaperStandIn::ShaperStandIn()
    : KelvoProcessor (layout(), presetFolder, createFactoryPresets(), standInOptions())
{
}

juce::AudioProcessorValueTreeState::ParameterLayout ShaperStandIn::layout()
{
    namespace kp = params;

    juce::AudioProcessorValueTreeState::ParameterLayout l;
    l.add (kp::percent ("attack", "Attack", -100.0f, 100.0f, 0.0f));
    l.add (kp::percent ("sustain", "Sustain", -100.0f, 100.0f, 0.0f));
    l.add (kp::timeMs ("speed", "Speed", 2.0f, 60.0f, 15.0f));
    l.add (kp::timeMs ("length", "Length", 40.0f, 1500.0f, 250.0f));
    l.add (onOff ("clip", "Soft Clip"));
    l.add (kp::percent ("mix", "Mix", 0.0f, 100.0f, 100.0f));
    l.add (kp::decibels ("output", "Output", -24.0f, 24.0f, 0.0f, 0.0f));
    // Built by hand because it is not automatable; it still shares the time text conversions, so
    // it reads and parses like other times.
    l.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "lookahead", 1 }, "Lookahead", juce::NormalisableRange<float> (0.0f, 5.0f), 0.0f,
        juce::AudioParameterFloatAttributes()
            .withAutomatable (false)
            .withStringFromValueFunction ([] (float v, int) { return kp::timeText (v); })
            .withValueFromStringFunction (kp::timeFromText)));
    l.add (onOff ("clipGuard", "Clip Guard"));

    // A later version's parameters follow "bypass", so that the released ones never move.
    l.add (makeBypassParameter());
    // Each cut defaults to the outer end of its range, 20 Hz and 20 kHz.
    l.add (kp::frequencyHz ("focusLow", "Low Cut", 20.0f, 10000.0f, 20.0f, 20.0f));
    l.add (kp::frequencyHz ("focusHigh", "High Cut", 100.0f, 20000.0f, 20000.0f, 20000.0f));
    l.add (choice ("key", "Key", { "Internal", "External" }));
    l.add (choice ("stereo", "Stereo", { "Linked", "Dual", "Mid/Side" }));
    return l;
}

std::vector<FactoryPreset> ShaperStandIn::createFactoryPresets()
{
    return {
        { "Harder Hits", "Drums", { { "attack", 40.0f }, { "sustain", -20.0f }, { "clip", 1.0f } }, "" },
        { "Longer Tails", "Drums", { { "sustain", 40.0f }, { "length", 600.0f } }, "More sustain over a longer window." },
        { "Softer Start", "Keys", { { "attack", -40.0f }, { "speed", 25.0f }, { "focusHigh", 3000.0f } }, "" },
    };
}

} // namespace kelvo::test
