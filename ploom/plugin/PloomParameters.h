#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ploom/engine/ParameterTable.h"

namespace ploom
{

// The product's parameter objects, typed, as the layout creates them. The parameter tree
// owns them; the processor reads them on the audio thread without any look-up.
struct PloomParameters
{
    juce::AudioParameterFloat* attack = nullptr;
    juce::AudioParameterFloat* sustain = nullptr;
    juce::AudioParameterFloat* speed = nullptr;
    juce::AudioParameterFloat* length = nullptr;
    juce::AudioParameterBool* clip = nullptr;
    juce::AudioParameterFloat* mix = nullptr;
    juce::AudioParameterFloat* output = nullptr;
    juce::AudioParameterFloat* lookahead = nullptr;
    juce::AudioParameterBool* clipGuard = nullptr;
    juce::AudioParameterFloat* focusLow = nullptr;
    juce::AudioParameterFloat* focusHigh = nullptr;
    juce::AudioParameterChoice* key = nullptr;
    juce::AudioParameterChoice* stereo = nullptr;
};

} // namespace ploom
