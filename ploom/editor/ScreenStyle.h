#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ploom::screen
{

// The hit screen's look: its three inks and how it writes numbers and labels. Negative numbers
// use the minus sign (U+2212), except the literal "-INF".
inline const juce::Colour pearl { 0xffeeeef1 }; // labels and traces
inline const juce::Colour core { 0xfff4f4f7 };  // the gain line
inline const juce::Colour ink { 0xff050506 };   // the backdrop and the tags' pills

extern const juce::String minusSign;

juce::String withMinusSign (const juce::String& text);
// "250 ms", "1.05 s".
juce::String timeText (float ms);
// "-12.5" with the minus sign, "-INF" at or below -119 dB.
juce::String levelText (float db);
// "+40 %", "−15 %", "0 %".
juce::String percentText (float value);

// A label in the screen's font and pearl ink.
void drawLabel (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area, float size, int weight, float alpha,
                juce::Justification);

} // namespace ploom::screen
