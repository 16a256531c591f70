#include "kelvo/params/ParameterFactories.h"

#include <gtest/gtest.h>

namespace kp = kelvo::params;

namespace
{
    struct TextCase
    {
        float value;
        const char* text;
    };

    // Parses the text through the parameter itself, as a host or the editor does.
    float typed (juce::AudioParameterFloat& p, const juce::String& text)
    {
        return p.convertFrom0to1 (static_cast<juce::AudioProcessorParameter&> (p).getValueForText (text));
    }

    // The text a host shows for a typed value.
    juce::String shownFor (juce::AudioParameterFloat& p, const juce::String& text)
    {
        auto& base = static_cast<juce::AudioProcessorParameter&> (p);
        return base.getText (base.getValueForText (text), 0);
    }
} // namespace

TEST (DecibelText, FormatsWithSignAndOneDecimal)
{
    for (auto [value, text] : std::initializer_list<TextCase> { { 0.0f, "0.0 dB" }, { 3.0f, "+3.0 dB" }, { -24.0f, "-24.0 dB" },
                                                                { 0.04f, "0.0 dB" }, { -0.04f, "0.0 dB" }, { 12.34f, "+12.3 dB" } })
        EXPECT_EQ (kp::decibelText (value, true), text) << value;
}

TEST (PercentText, RoundsToNearestInteger)
{
    for (auto [value, text] : std::initializer_list<TextCase> { { 0.0f, "0%" }, { -37.6f, "-38%" }, { 100.0f, "100%" }, { 50.4f, "50%" } })
        EXPECT_EQ (kp::percentText (value), text) << value;
}

TEST (TimeText, SwitchesUnitsAndDecimalsAtDecades)
{
    for (auto [value, text] : std::initializer_list<TextCase> {
             { 0.0f, "0.00 ms" }, { 2.0f, "2.00 ms" }, { 15.0f, "15.0 ms" }, { 99.9f, "99.9 ms" }, { 100.0f, "100 ms" },
             { 250.0f, "250 ms" }, { 999.0f, "999 ms" }, { 1000.0f, "1.00 s" }, { 1500.0f, "1.50 s" } })
        EXPECT_EQ (kp::timeText (value), text) << value;
}

TEST (TextToValue, PlainNumbersIgnoreUnitsAndAcceptDecimalComma)
{
    auto db = kp::decibels ("out", "Out", -24.0f, 24.0f, 0.0f, 0.0f);
    auto pc = kp::percent ("mix", "Mix", 0.0f, 100.0f, 100.0f);

    EXPECT_FLOAT_EQ (typed (*db, "12 dB"), 12.0f);
    EXPECT_FLOAT_EQ (typed (*db, "+12"), 12.0f);
    EXPECT_FLOAT_EQ (typed (*db, "1e1"), 10.0f);
    EXPECT_FLOAT_EQ (typed (*db, "100"), 24.0f); // clamped by the range
    EXPECT_FLOAT_EQ (typed (*db, "1e99999999999 dB"), 24.0f);
    EXPECT_FLOAT_EQ (typed (*db, "-1e400"), -24.0f);
    EXPECT_EQ (shownFor (*db, "-0.03"), "0.0 dB");

    EXPECT_FLOAT_EQ (typed (*pc, "50%"), 50.0f);
    EXPECT_NEAR (typed (*pc, "50,4"), 50.4f, 1e-4f);
    EXPECT_EQ (shownFor (*pc, "50,4"), "50%");
    EXPECT_FLOAT_EQ (typed (*pc, "abc"), 0.0f);
}

TEST (TextToValue, TimesReadSecondsAndMilliseconds)
{
    struct Case { const char* text; float ms; };
    for (auto [text, ms] : std::initializer_list<Case> { { "1.5 s", 1500.0f }, { "250ms", 250.0f }, { "250", 250.0f },
                                                          { "0,5 S", 500.0f }, { "  2 MS ", 2.0f }, { "fast", 0.0f } })
        EXPECT_FLOAT_EQ (kp::timeFromText (text), ms) << text;

    auto speed = kp::timeMs ("speed", "Speed", 2.0f, 60.0f, 15.0f);
    EXPECT_FLOAT_EQ (typed (*speed, "fast"), 2.0f); // no digits: the range raises it to its minimum
}

TEST (LogRange, MapsGeometricallyAndClamps)
{
    auto length = kp::timeMs ("length", "Length", 40.0f, 1500.0f, 250.0f);
    EXPECT_NEAR (length->convertFrom0to1 (0.5f), std::sqrt (40.0f * 1500.0f), 1e-2f);
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter&> (*length).getText (0.5f, 0), "245 ms");

    const auto range = kp::logRange (2.0f, 60.0f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (1.0f), 0.0f);
    EXPECT_FLOAT_EQ (range.convertTo0to1 (100.0f), 1.0f);
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), std::sqrt (120.0f), 1e-4f);
    EXPECT_FLOAT_EQ (range.snapToLegalValue (0.5f), 2.0f);

    for (float p = 0.0f; p <= 1.0f; p += 0.125f)
        EXPECT_NEAR (range.convertTo0to1 (range.convertFrom0to1 (p)), p, 1e-5f);
}
