/*
 * Formats times, levels and percentages as the screen's short strings and draws its labels in
 * pearl.
 */
#include "ploom/editor/ScreenStyle.h"

#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/TextDrawing.h"

#include <cmath>

namespace ploom::screen
{

const juce::String minusSign = juce::String::charToString ((juce::juce_wchar) 0x2212);

juce::String withMinusSign (const juce::String& text)
{
    return text.replace ("-", minusSign);
}

juce::String timeText (float ms)
{
    // The unit is chosen before rounding, so 999.6 still prints as "1000 ms" while 1000 becomes
    // "1.00 s".
    if (ms >= 1000.0f)
        return juce::String (ms / 1000.0f, 2) + " s";

    return juce::String (juce::roundToInt (ms)) + " ms";
}

juce::String levelText (float db)
{
    return db <= -119.0f ? juce::String ("-INF") : withMinusSign (juce::String (db, 1));
}

juce::String percentText (float value)
{
    // The sign comes from the rounded number, not from the value, so -0.4 reads "0 %" without a
    // sign.
    const auto rounded = juce::roundToInt (value);
    const juce::String sign = rounded > 0 ? "+" : rounded < 0 ? minusSign : "";
    return sign + juce::String (std::abs (rounded)) + " %";
}

void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float size, int weight,
                float alpha, juce::Justification justification)
{
    g.setFont (kelvo::screenLabelFont (size, weight));
    g.setColour (pearl.withAlpha (alpha));
    kelvo::drawText (g, text, area, justification, false);
}

} // namespace ploom::screen
