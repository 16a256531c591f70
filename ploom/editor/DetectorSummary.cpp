/*
 * Reads the detector's parameters and processor flags and turns them into short texts and yes/no
 * answers. Nothing is cached, so a caller notices a change by comparing a new result with its last
 * one. screenTag joins the other tags, and differsFromDefaults takes an empty tag to mean a
 * default setting.
 */
#include "ploom/editor/DetectorSummary.h"

#include "ploom/engine/ParameterTable.h"
#include "ploom/plugin/PloomProcessor.h"

namespace ploom::detector
{

namespace
{
    // getValue() is normalised to 0..1; the off tests and the stereo switch need the value in the
    // parameter's own units.
    float plainOf (const juce::RangedAudioParameter& p)
    {
        return p.convertFrom0to1 (p.getValue());
    }
} // namespace

juce::String focusTag (PloomProcessor& processor)
{
    const auto& low = *processor.getTypedParameters().focusLow;
    const auto& high = *processor.getTypedParameters().focusHigh;
    const auto lowOn = ! ParameterTable::focusLowIsOff (plainOf (low));
    const auto highOn = ! ParameterTable::focusHighIsOff (plainOf (high));

    if (lowOn && highOn)
        return "FOCUS " + low.getCurrentValueAsText() + " " + juce::String::charToString ((juce::juce_wchar) 0x2013) + " "
               + high.getCurrentValueAsText();

    if (lowOn)
        return "FOCUS ABOVE " + low.getCurrentValueAsText();

    if (highOn)
        return "FOCUS BELOW " + high.getCurrentValueAsText();

    return {};
}

juce::String stereoTag (PloomProcessor& processor)
{
    const juce::RangedAudioParameter& stereo = *processor.getTypedParameters().stereo;

    // The index arrives as a float, so it is rounded before the switch; 0 and unknown values give
    // no tag.
    switch (juce::roundToInt (plainOf (stereo)))
    {
        case 1:  return "DUAL";
        case 2:  return "MID/SIDE";
        default: return {};
    }
}

juce::String screenTag (PloomProcessor& processor)
{
    juce::StringArray parts;
    parts.add (processor.listenOn.load() ? "LISTEN" : "");
    parts.add (processor.offersKeyInput() && processor.isKeySignalMissing() ? "NO KEY SIGNAL" : "");
    parts.add (stereoTag (processor));
    parts.add (focusTag (processor));
    // Empty parts go before the join, so no stray separators appear: listening in DUAL without
    // focus gives "LISTEN · DUAL".
    parts.removeEmptyStrings();
    return parts.joinIntoString (" " + juce::String::charToString ((juce::juce_wchar) 0x00b7) + " ");
}

bool usesKeyInput (PloomProcessor& processor)
{
    return processor.offersKeyInput() && processor.getTypedParameters().key->getIndex() > 0;
}

bool differsFromDefaults (PloomProcessor& processor)
{
    return focusTag (processor).isNotEmpty() || stereoTag (processor).isNotEmpty() || usesKeyInput (processor);
}

} // namespace ploom::detector
