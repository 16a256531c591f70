#include "ploom/PloomProcessor.h"

namespace ploom
{

PloomProcessor::PloomProcessor()
    : kelvo::KelvoProcessor (createLayout(), "Ploom", createFactoryPresets())
{
    attack = parameter<juce::AudioParameterFloat> ("attack");
    sustain = parameter<juce::AudioParameterFloat> ("sustain");
    speed = parameter<juce::AudioParameterFloat> ("speed");
    length = parameter<juce::AudioParameterFloat> ("length");
    mix = parameter<juce::AudioParameterFloat> ("mix");
    output = parameter<juce::AudioParameterFloat> ("output");
    lookahead = parameter<juce::AudioParameterFloat> ("lookahead");
    clip = parameter<juce::AudioParameterBool> ("clip");
    clipGuard = parameter<juce::AudioParameterBool> ("clipGuard");
}

PloomProcessor::~PloomProcessor() = default;

template <typename ParameterType>
ParameterType* PloomProcessor::parameter (const char* id)
{
    auto* p = dynamic_cast<ParameterType*> (getParameterTree().getParameter (id));
    jassert (p != nullptr);
    return p;
}

juce::AudioProcessorEditor* PloomProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

void PloomProcessor::prepareDsp (double, int)
{
    setDspLatency (0);
}

void PloomProcessor::processDsp (juce::AudioBuffer<float>&, juce::AudioBuffer<float>*)
{
}

void PloomProcessor::resetDsp()
{
}

} // namespace ploom

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ploom::PloomProcessor();
}
