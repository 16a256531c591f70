/*
 * Turns a parameter's normalised value into plain units, and forces a stored number into the
 * parameter's range before it is used.
 */
#include "kelvo/processor/PlainValue.h"

#include <cmath>

namespace kelvo
{

float PlainValue::defaultOf (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getDefaultValue());
}

float PlainValue::currentOf (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getValue());
}

float PlainValue::sanitise (const juce::RangedAudioParameter& p, double stored)
{
    // Must come before the clamp: NaN fails both of jlimit's comparisons and would come out
    // unchanged.
    if (! std::isfinite (stored))
        return defaultOf (p);

    const auto& range = p.getNormalisableRange();
    return (float) juce::jlimit ((double) range.start, (double) range.end, stored);
}

float PlainValue::sanitise (const juce::RangedAudioParameter& p, const juce::var& stored)
{
    return sanitise (p, (double) stored);
}

} // namespace kelvo
