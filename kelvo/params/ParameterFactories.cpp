/*
 * Builds float parameters for decibels, percentages, times and frequencies, each with its range
 * and a pair of functions that turn values into text and typed text back into values. Times and
 * frequencies share a logarithmic range, and the text readers all go through numberFromText, with
 * a unit suffix scaling the result where needed. Values are plain milliseconds and hertz
 * throughout; seconds and kilohertz exist only in text.
 */
#include "kelvo/params/ParameterFactories.h"

#include "kelvo/params/PlainValue.h"

#include <cmath>
#include <limits>

namespace kelvo::params
{

juce::NormalisableRange<float> logRange (float start, float end)
{
    // The logarithm needs a positive start, and equal ends would make logSpan zero, by which the
    // inverse mapping divides.
    jassert (start > 0.0f && end > start);

    const auto logSpan = std::log (end / start);

    return juce::NormalisableRange<float> (
        start, end,
        [logSpan] (float rangeStart, float, float position) { return rangeStart * std::exp (position * logSpan); },
        [logSpan] (float rangeStart, float rangeEnd, float value)
        {
            // Clamping first keeps zero and negative values out of the logarithm and the position
            // within 0 to 1.
            const auto clamped = juce::jlimit (rangeStart, rangeEnd, value);
            return std::log (clamped / rangeStart) / logSpan;
        },
        [] (float rangeStart, float rangeEnd, float value) { return juce::jlimit (rangeStart, rangeEnd, value); });
}

juce::String decibelText (float x, bool withPlusSign)
{
    // Values that would round to zero become exactly zero, so -0.04 reads "0.0 dB" and not "-0.0
    // dB", and 0.04 gets no plus sign.
    if (std::abs (x) < 0.05f)
        x = 0.0f;

    auto text = std::abs (x) < 100.0f ? juce::String (x, 1) : juce::String (x, 0);

    if (withPlusSign && x > 0.0f)
        text = "+" + text;

    return text + " dB";
}

juce::String percentText (float x)
{
    return juce::String (juce::roundToInt (x)) + "%";
}

// Precision falls as the time grows: 1.234 gives "1.23 ms", 12.34 "12.3 ms", 250.4 "250 ms" and
// 1500 "1.50 s".
juce::String timeText (float ms)
{
    if (ms >= 1000.0f)
        return juce::String (ms / 1000.0f, 2) + " s";

    if (ms >= 100.0f)
        return juce::String (juce::roundToInt (ms)) + " ms";

    if (ms >= 10.0f)
        return juce::String (ms, 1) + " ms";

    return juce::String (ms, 2) + " ms";
}

float numberFromText (const juce::String& text)
{
    // Dropping other characters removes spaces and most unit letters, so "-6.0 dB" leaves "-6.0".
    // The comma must survive that step to become a decimal point: "2,5" is read as "2.5".
    const auto number = PlainValue::parse (text.trim()
                                               .retainCharacters ("0123456789.,-+eE")
                                               .replaceCharacter (',', '.'));

    // Typed text can name any magnitude; a parameter's range is always far inside float's.
    constexpr auto largest = (double) std::numeric_limits<float>::max();
    // Clamped while still a double, because converting a double beyond float's range is undefined.
    return (float) juce::jlimit (-largest, largest, number);
}

float timeFromText (const juce::String& text)
{
    const auto t = text.toLowerCase().trim();
    auto value = numberFromText (t);

    // "ms" also ends in "s", hence the second test: "1.5 s" gives 1500, while "20 ms" and a bare
    // "20" both give 20.
    if (t.endsWith ("s") && ! t.endsWith ("ms"))
        value *= 1000.0f;

    return value;
}

juce::String frequencyText (float hz)
{
    // The switch sits where rounding would reach 1000, so 999.5 reads "1.0 kHz" rather than "1000
    // Hz".
    if (hz >= 999.5f)
        return juce::String (hz / 1000.0f, 1) + " kHz";

    return juce::String (juce::roundToInt (hz)) + " Hz";
}

float frequencyFromText (const juce::String& text)
{
    const auto t = text.toLowerCase().trim();
    auto value = numberFromText (t);

    // "2.5k" and "2.5 kHz" both give 2500; "440 Hz" and a bare "440" stay as they are.
    if (t.endsWith ("k") || t.endsWith ("khz"))
        value *= 1000.0f;

    return value;
}

namespace
{
    juce::AudioParameterFloatAttributes attributesWith (std::function<juce::String (float)> toText,
                                                        std::function<float (const juce::String&)> fromText)
    {
        // JUCE also passes a maximum text length, which is ignored here.
        return juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([toText] (float v, int) { return toText (v); })
            .withValueFromStringFunction (std::move (fromText));
    }
} // namespace

std::unique_ptr<juce::AudioParameterFloat> decibels (const juce::String& id, const juce::String& name,
                                                     float min, float max, float defaultValue, float interval)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (min, max, interval), defaultValue,
        attributesWith ([] (float v) { return decibelText (v, true); }, numberFromText));
}

std::unique_ptr<juce::AudioParameterFloat> percent (const juce::String& id, const juce::String& name,
                                                    float min, float max, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, juce::NormalisableRange<float> (min, max), defaultValue,
        attributesWith (percentText, numberFromText));
}

std::unique_ptr<juce::AudioParameterFloat> timeMs (const juce::String& id, const juce::String& name,
                                                   float min, float max, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, logRange (min, max), defaultValue,
        attributesWith (timeText, timeFromText));
}

// The tolerance is relative, so it grows with the frequency: 0.002 Hz at 20 and 2 Hz at 20000. A
// negative offAt never matches.
bool isAtOff (float hz, float offAt)
{
    // The log range's ends come back from a normalised 0 or 1 within a few units in the last place.
    return std::abs (hz - offAt) <= offAt * 1.0e-4f;
}

// The value at offAt is shown as "Off", and typing "off" in any case gives exactly offAt, so the
// text survives a round trip. As with timeMs, min must be above zero for the logarithmic range.
std::unique_ptr<juce::AudioParameterFloat> frequencyHz (const juce::String& id, const juce::String& name,
                                                        float min, float max, float defaultValue, float offAt)
{
    return std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, logRange (min, max), defaultValue,
        attributesWith ([offAt] (float v) { return isAtOff (v, offAt) ? juce::String ("Off") : frequencyText (v); },
                        [offAt] (const juce::String& text)
                        {
                            return text.trim().equalsIgnoreCase ("off") ? offAt : frequencyFromText (text);
                        }));
}

} // namespace kelvo::params
