/*
 * Registers the plug-in's parameters with their ids, names, ranges and defaults. The result goes
 * to the base class when a PloomProcessor is built. The constructor, the presets and the hit
 * screen refer to parameters by these ids, so an id renamed here has to be renamed there too.
 */
#include "ploom/PloomProcessor.h"

#include "kelvo/params/ParameterFactories.h"

namespace ploom
{

juce::AudioProcessorValueTreeState::ParameterLayout PloomProcessor::createLayout()
{
    namespace kp = kelvo::params;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Zero in the middle is the resting value: the hit screen shows its start hint only while
    // attack and sustain are both exactly 0.
    layout.add (kp::percent ("attack", "Attack", -100.0f, 100.0f, 0.0f));
    layout.add (kp::percent ("sustain", "Sustain", -100.0f, 100.0f, 0.0f));
    layout.add (kp::timeMs ("speed", "Speed", 2.0f, 60.0f, 15.0f));
    layout.add (kp::timeMs ("length", "Length", 40.0f, 1500.0f, 250.0f));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "clip", 1 }, "Soft Clip", false));
    layout.add (kp::percent ("mix", "Mix", 0.0f, 100.0f, 100.0f));
    layout.add (kp::decibels ("output", "Output", -24.0f, 24.0f, 0.0f, 0.0f));

    // Lookahead changes the latency, so hosts must not automate it.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "lookahead", 1 }, "Lookahead", juce::NormalisableRange<float> (0.0f, 5.0f), 0.0f,
        juce::AudioParameterFloatAttributes()
            .withAutomatable (false)
            .withStringFromValueFunction ([] (float v, int) { return kp::timeText (v); })
            .withValueFromStringFunction (kp::timeFromText)));

    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "clipGuard", 1 }, "Clip Guard", false));

    return layout;
}

} // namespace ploom
