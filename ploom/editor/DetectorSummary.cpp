#include "ploom/editor/DetectorSummary.h"

#include "ploom/engine/ParameterTable.h"
#include "ploom/engine/PloomProcessor.h"

namespace ploom::detector
{

namespace
{
    const juce::RangedAudioParameter& parameterOf (PloomProcessor& processor, const char* id)
    {
        auto* p = processor.getParameterTree().getParameter (id);
        jassert (p != nullptr);
        return *p;
    }

    float plainOf (const juce::RangedAudioParameter& p)
    {
        return p.convertFrom0to1 (p.getValue());
    }
} // namespace

juce::String focusTag (PloomProcessor& processor)
{
    const auto& low = parameterOf (processor, ParameterTable::focusLow.id);
    const auto& high = parameterOf (processor, ParameterTable::focusHigh.id);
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

juce::String screenTag (PloomProcessor& processor)
{
    const auto focus = focusTag (processor);

    if (! processor.listenOn.load())
        return focus;

    return focus.isEmpty() ? juce::String ("LISTEN") : "LISTEN " + juce::String::charToString ((juce::juce_wchar) 0x00b7) + " " + focus;
}

bool usesKeyInput (PloomProcessor& processor)
{
    return processor.offersKeyInput() && parameterOf (processor, ParameterTable::key.id).getValue() >= 0.5f;
}

bool differsFromDefaults (PloomProcessor& processor)
{
    return focusTag (processor).isNotEmpty() || usesKeyInput (processor);
}

} // namespace ploom::detector
