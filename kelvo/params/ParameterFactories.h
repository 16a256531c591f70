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

// A frequency in Hz on a logarithmic range. When offAt is one of the range's ends, that end
// reads "Off" (the product takes the stage out there) and typing "off" selects it.
std::unique_ptr<juce::AudioParameterFloat> frequencyHz (const juce::String& id, const juce::String& name,
                                                        float min, float max, float defaultValue, float offAt);

// Whether a frequency sits at the "Off" end of such a range.
bool isAtOff (float hz, float offAt);

// The text functions behind the factories, shared with parameters built by hand.
juce::String decibelText (float x, bool withPlusSign);
juce::String percentText (float x);
juce::String timeText (float milliseconds);
float numberFromText (const juce::String& text);
float timeFromText (const juce::String& text);
juce::String frequencyText (float hz);   // "120 Hz", "6.0 kHz", "12.5 kHz"
float frequencyFromText (const juce::String& text); // "6k", "6 kHz" and "6000" are all 6000

} // namespace kelvo::params
