#include "StateNotices.h"

#include "ParameterText.h"

#include <cmath>

namespace ploom::render
{

juce::StringArray StateNotices::afterRestore (const juce::XmlElement& state, juce::AudioProcessor& restored,
                                              const juce::String& fileName)
{
    juce::StringArray notices;

    for (auto* p : restored.getParameters())
    {
        const auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (parameter == nullptr)
            continue;

        // With duplicates the parameter tree takes the last.
        const juce::XmlElement* stored = nullptr;
        for (auto* child : state.getChildWithTagNameIterator ("PARAM"))
            if (child->getStringAttribute ("id") == parameter->paramID)
                stored = child;

        const auto inUse = "; using " + parameter->getCurrentValueAsText();

        if (stored == nullptr || ! stored->hasAttribute ("value"))
        {
            notices.add (parameter->paramID + ": no value in " + fileName + inUse);
            continue;
        }

        // Read as the state code reads it.
        const auto value = stored->getStringAttribute ("value").getDoubleValue();

        if (! std::isfinite (value))
            notices.add (parameter->paramID + ": " + stored->getStringAttribute ("value") + " in " + fileName
                         + " is not a number" + inUse);
        else if (auto outside = ParameterText (*parameter).describeOutOfRange (value, " in " + fileName); outside.isNotEmpty())
            notices.add (outside);
    }

    return notices;
}

} // namespace ploom::render
