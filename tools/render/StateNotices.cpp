/*
 * Compares the restored processor with the XML it was restored from and gives at most one line per
 * parameter. It walks the processor's parameters, not the XML, so stored entries with an unknown
 * ID yield no line.
 */
#include "StateNotices.h"

#include "ParameterText.h"

#include "kelvo/params/PlainValue.h"
#include "kelvo/params/SettingsRecord.h"

#include <cmath>

namespace ploom::render
{

juce::StringArray StateNotices::afterRestore (const juce::XmlElement& state, juce::AudioProcessor& restored,
                                              const juce::String& fileName)
{
    juce::StringArray notices;

    for (auto* p : restored.getParameters())
    {
        // The ID and the range are needed below, and a plain AudioProcessorParameter does not
        // offer them.
        const auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (parameter == nullptr)
            continue;

        // With duplicates the parameter tree takes the last.
        const juce::XmlElement* stored = nullptr;
        for (auto* child : state.getChildWithTagNameIterator (kelvo::SettingsRecord::paramType))
            if (child->getStringAttribute (kelvo::SettingsRecord::idAttribute) == parameter->paramID)
                stored = child;

        // Shows the value held at this moment, so the call has to come before anything else moves
        // the parameters.
        const auto inUse = "; using " + parameter->getCurrentValueAsText();

        const auto* valueAttribute = kelvo::SettingsRecord::valueAttribute;

        // An entry without its value attribute counts as missing, the same as no entry at all.
        if (stored == nullptr || ! stored->hasAttribute (valueAttribute))
        {
            notices.add (parameter->paramID + ": no value in " + fileName + inUse);
            continue;
        }

        // Read as the state code reads it.
        const auto value = kelvo::PlainValue::parse (stored->getStringAttribute (valueAttribute));

        // Tested before the range, because every ordered comparison with NaN is false and a range
        // test could let it through.
        if (! std::isfinite (value))
            notices.add (parameter->paramID + ": " + stored->getStringAttribute (valueAttribute) + " in " + fileName
                         + " is not a number" + inUse);
        else if (auto outside = ParameterText (*parameter).describeOutOfRange (value, " in " + fileName); outside.isNotEmpty())
            notices.add (outside);
    }

    return notices;
}

} // namespace ploom::render
