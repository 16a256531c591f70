#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kelvo::params
{

// Range whose position maps geometrically between two positive limits.
juce::NormalisableRange<float> logRange (float start, float end);

std::unique_ptr<juce::AudioParameterFloat> decibels (const juce::String& id, const juce::String& name,
                                                     float min, float max, float defaultValue, float interval);

std::unique_ptr<juce::AudioParameterFloat> percent (const juce::String& id, const juce::String& name,
                                                    float min, float max, float defaultValue);

std::unique_ptr<juce::AudioParameterFloat> timeMs (const juce::String& id, const juce::String& name,
                                                   float min, float max, float defaultValue);

// The text functions behind the factories, shared with parameters built by hand.
juce::String decibelText (float x, bool withPlusSign);
juce::String percentText (float x);
juce::String timeText (float milliseconds);
float numberFromText (const juce::String& text);
float timeFromText (const juce::String& text);

} // namespace kelvo::params
