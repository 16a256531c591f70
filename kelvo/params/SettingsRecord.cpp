/*
 * Carries parameter values between a processor and a tree of "PARAM" children. capture() stores
 * plain values; apply(), applyValue() and resetToDefaults() convert plain values to normalised
 * ones and hand them to setInsideGesture(), the one place that changes a parameter. The whole-set
 * functions leave the bypass parameter alone, but applyValue() and readValues() do not filter it.
 */
#include "kelvo/params/SettingsRecord.h"

#include "kelvo/params/PlainValue.h"

#include <cmath>

namespace kelvo::SettingsRecord
{

namespace
{
    // Programmatic changes below this normalised distance are not worth a host notification.
    constexpr float changeThreshold = 1.0e-7f;

    // Compares normalised values, so applying a record that matches the current settings sends the
    // host nothing. The begin and end calls must stay paired around the change, since the host
    // takes what lies between them as one edit.
    void setInsideGesture (juce::RangedAudioParameter& p, float normalised)
    {
        if (std::abs (normalised - p.getValue()) < changeThreshold)
            return;

        p.beginChangeGesture();
        p.setValueNotifyingHost (normalised);
        p.endChangeGesture();
    }
} // namespace

bool isBypass (const juce::RangedAudioParameter& p)
{
    return p.paramID == bypassId;
}

juce::ValueTree findParam (const juce::ValueTree& tree, const juce::String& id)
{
    for (const auto& child : tree)
        if (child.hasType (paramType) && child.getProperty (idAttribute).toString() == id)
            return child;

    return {};
}

void applyValue (juce::RangedAudioParameter& p, const juce::var& plainValue)
{
    // Sanitising comes first because convertTo0to1() expects a plain value inside the parameter's
    // range.
    setInsideGesture (p, p.convertTo0to1 (PlainValue::sanitise (p, plainValue)));
}

juce::ValueTree capture (juce::AudioProcessorValueTreeState& tree)
{
    juce::ValueTree record (recordType);

    forEachRanged (tree.processor, [&record] (juce::RangedAudioParameter& p)
    {
        if (isBypass (p))
            return;

        juce::ValueTree child (paramType);
        child.setProperty (idAttribute, p.paramID, nullptr);
        // Widening a float to double is exact, so the stored number narrows back to the same
        // float.
        child.setProperty (valueAttribute, (double) PlainValue::currentOf (p), nullptr);
        record.appendChild (child, nullptr);
    });

    return record;
}

void apply (juce::AudioProcessorValueTreeState& tree, const juce::ValueTree& record)
{
    forEachRanged (tree.processor, [&record] (juce::RangedAudioParameter& p)
    {
        if (! isBypass (p) && ! findParam (record, p.paramID).isValid())
            setInsideGesture (p, p.convertTo0to1 (PlainValue::defaultOf (p)));
    });

    // Children are applied in record order, so when two share an "id" the later one decides the
    // final value.
    for (const auto& child : record)
    {
        if (! child.hasType (paramType) || ! child.hasProperty (valueAttribute))
            continue;

        auto* p = tree.getParameter (child.getProperty (idAttribute).toString());

        if (p == nullptr || isBypass (*p))
            continue;

        applyValue (*p, child.getProperty (valueAttribute));
    }
}

void resetToDefaults (juce::AudioProcessorValueTreeState& tree)
{
    forEachRanged (tree.processor, [] (juce::RangedAudioParameter& p)
    {
        if (! isBypass (p))
            setInsideGesture (p, p.convertTo0to1 (PlainValue::defaultOf (p)));
    });
}

std::map<juce::String, double> readValues (const juce::ValueTree& record)
{
    std::map<juce::String, double> values;

    // Values are not clamped here: a stored 1e300 stays 1e300, although apply() would set the end
    // of the range. A repeated "id" overwrites the earlier entry, which matches the order in
    // apply().
    for (const auto& child : record)
        if (child.hasType (paramType) && child.hasProperty (valueAttribute))
            values[child.getProperty (idAttribute).toString()] = PlainValue::read (child.getProperty (valueAttribute));

    return values;
}

} // namespace kelvo::SettingsRecord
