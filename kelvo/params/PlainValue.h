#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo
{

// Plain (unnormalised) parameter values as host states, settings records and preset files
// store them. Anything read back from outside goes through read() and sanitise() so that a
// damaged file can never hand the engine a value it cannot use.
struct PlainValue
{
    // The parameter's default in its own unit.
    static float defaultOf (const juce::RangedAudioParameter&);

    // The parameter's current value in its own unit.
    static float currentOf (const juce::RangedAudioParameter&);

    // The decimal number at the start of the text, after any white space: "nan" and "inf"
    // (with a sign) as such, 0 when there is no number, ±infinity beyond double's range.
    // It accepts what juce::String::getDoubleValue accepts, with the same result, but reads
    // every number exactly: JUCE's reader overflows a signed integer on a long exponent and
    // misses the last digits of small numbers written without one. It never depends on the
    // process's locale.
    static double parse (const juce::String& text);

    // A stored value: numbers as they are, text through parse().
    static double read (const juce::var& stored);

    // A stored value made safe: not finite gives the default, anything else is clamped into
    // the parameter's range (done in double, so that 1e300 cannot turn into an infinite float).
    static float sanitise (const juce::RangedAudioParameter&, double stored);
    static float sanitise (const juce::RangedAudioParameter&, const juce::var& stored);
};

} // namespace kelvo
