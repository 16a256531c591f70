#include "ParameterText.h"

#include "kelvo/params/ParameterFactories.h"

#include <cmath>
#include <limits>

namespace ploom::render
{

namespace
{
    juce::String signedDecibelText (float x) { return kelvo::params::decibelText (x, true); }
} // namespace

std::optional<ParameterText::Style> ParameterText::findStyle (const juce::RangedAudioParameter& p)
{
    if (dynamic_cast<const juce::AudioParameterFloat*> (&p) == nullptr)
        return {};

    const Style styles[] = {
        { signedDecibelText, kelvo::params::numberFromText },
        { kelvo::params::percentText, kelvo::params::numberFromText },
        { kelvo::params::timeText, kelvo::params::timeFromText },
        { kelvo::params::frequencyText, kelvo::params::frequencyFromText },
    };

    for (const auto& style : styles)
    {
        auto matches = true;

        // A frequency reads "Off" at the end where its stage leaves the path.
        for (const auto position : { 0.0f, p.getDefaultValue(), 1.0f })
            matches = matches && (style.toText (p.convertFrom0to1 (position)) == p.getText (position, 64)
                                  || (style.toText == kelvo::params::frequencyText && p.getText (position, 64) == "Off"));

        if (matches)
            return style;
    }

    return {};
}

ParameterText::ParameterText (const juce::RangedAudioParameter& p) : parameter (p), style (findStyle (p)) {}

std::optional<double> ParameterText::plainFrom (const juce::String& text) const
{
    if (! style.has_value())
        return {};

    // The parameters' parsers saturate at float's limits, so that a knob's typed "1e999" still
    // lands on the range's end; on a command line such a value is no number at all.
    const auto plain = (double) style->fromText (text);

    if (std::abs (plain) >= (double) std::numeric_limits<float>::max())
        return std::copysign (std::numeric_limits<double>::infinity(), plain);

    return plain;
}

juce::String ParameterText::textOf (double plain) const
{
    // Plain digits for what no parameter could show (and the percent text could not round).
    if (! std::isfinite (plain) || std::abs (plain) > 1.0e9)
        return juce::String (plain);

    if (style.has_value())
        return style->toText ((float) plain);

    const auto& range = parameter.getNormalisableRange();

    if (plain < range.start || plain > range.end)
        return juce::String (plain);

    return parameter.getText (parameter.convertTo0to1 ((float) plain), 64);
}

juce::String ParameterText::describeOutOfRange (double plain, const juce::String& where) const
{
    const auto& range = parameter.getNormalisableRange();

    if (plain >= range.start && plain <= range.end)
        return {};

    return parameter.paramID + ": " + textOf (plain) + where + " is outside " + textOf (range.start) + " to "
           + textOf (range.end) + "; using " + parameter.getCurrentValueAsText();
}

} // namespace ploom::render
