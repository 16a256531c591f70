#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace ploom::render
{

// A parameter's own value texts for any plain value, inside its range or outside it, and the
// plain value its parser reads from typed text before the range clamps it. JUCE keeps a
// parameter's text functions to itself and clamps on the way in and out, so this uses the
// framework's value text that gives the parameter's own text at both ends and at the default.
class ParameterText
{
public:
    explicit ParameterText (const juce::RangedAudioParameter&);

    // The unclamped value typed text stands for; none when the parameter's texts are not
    // the framework's (its switches, for one).
    std::optional<double> plainFrom (const juce::String& text) const;

    juce::String textOf (double plain) const;

    // "speed: -5.00 ms<where> is outside 2.00 ms to 60.0 ms; using 2.00 ms", or an empty
    // string when the value lies in the range. `using` is the parameter's current value.
    juce::String describeOutOfRange (double plain, const juce::String& where = {}) const;

private:
    struct Style
    {
        juce::String (*toText) (float);
        float (*fromText) (const juce::String&);
    };

    static std::optional<Style> findStyle (const juce::RangedAudioParameter&);

    const juce::RangedAudioParameter& parameter;
    const std::optional<Style> style;
};

} // namespace ploom::render
