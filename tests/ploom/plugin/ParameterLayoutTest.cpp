/*
 * Pins down what hosts and users see of the parameters: IDs, order, names and default texts, then
 * the conversions between typed text, normalised value, plain value and shown text. The tests
 * build their own processor and change no parameter, so nothing carries over between them.
 */
#include "ploom/plugin/PloomProcessor.h"

#include <gtest/gtest.h>

TEST (ParameterLayout, ListsTheReleasedTenThenTheLaterOnesWithDefaultTexts)
{
    ploom::PloomProcessor processor;
    const auto& params = processor.getParameters();

    struct Expected { const char* id; const char* name; const char* text; };
    const Expected expected[] = {
        { "attack", "Attack", "0%" },          { "sustain", "Sustain", "0%" },   { "speed", "Speed", "15.0 ms" },
        { "length", "Length", "250 ms" },      { "clip", "Soft Clip", "Off" },   { "mix", "Mix", "100%" },
        { "output", "Output", "0.0 dB" },      { "lookahead", "Lookahead", "0.00 ms" },
        { "clipGuard", "Clip Guard", "Off" },  { "bypass", "Bypass", "Off" },
        // Added in 1.1, after "bypass": no released parameter moves.
        { "focusLow", "Low Cut", "Off" },      { "focusHigh", "High Cut", "Off" }, { "key", "Key", "Internal" },
        { "stereo", "Stereo", "Linked" },
    };

    // Fatal, since the loop below indexes `expected` by the processor's count.
    ASSERT_EQ (params.size(), 14);

    for (int i = 0; i < params.size(); ++i)
    {
        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->paramID, expected[i].id);
        EXPECT_EQ (p->getName (100), expected[i].name);
        EXPECT_EQ (p->getCurrentValueAsText(), expected[i].text) << expected[i].id;
        EXPECT_EQ (p->getVersionHint(), 1);
        // "lookahead" is the one parameter that must not be automatable.
        EXPECT_EQ (p->isAutomatable(), juce::String (expected[i].id) != "lookahead") << expected[i].id;
    }

    // Position 9 is "bypass", the last of the first ten; the host must get that very object.
    EXPECT_EQ (processor.getBypassParameter(), params[9]);
}

TEST (ParameterLayout, FocusFrequenciesReadAndParseAsShown)
{
    ploom::PloomProcessor processor;
    auto& tree = processor.getParameterTree();
    auto* low = tree.getParameter ("focusLow");
    auto* high = tree.getParameter ("focusHigh");
    const auto lowRange = tree.getParameterRange ("focusLow");
    const auto highRange = tree.getParameterRange ("focusHigh");

    struct Case { juce::RangedAudioParameter* parameter; juce::NormalisableRange<float> range; const char* typed; float hz; const char* shown; };
    // "Off" is an end of the range, not a separate state: 20 Hz for the low cut, 20000 Hz for the
    // high cut. "99999" is therefore clamped to 20000 and reads "Off", and "6k" counts as 6000.
    const Case cases[] = {
        { low, lowRange, "120", 120.0f, "120 Hz" },        { low, lowRange, "6k", 6000.0f, "6.0 kHz" },
        { low, lowRange, "off", 20.0f, "Off" },            { low, lowRange, "10 kHz", 10000.0f, "10.0 kHz" },
        { high, highRange, "6.5 kHz", 6500.0f, "6.5 kHz" }, { high, highRange, "Off", 20000.0f, "Off" },
        { high, highRange, "99999", 20000.0f, "Off" },     { high, highRange, "300 Hz", 300.0f, "300 Hz" },
    };

    for (const auto& c : cases)
    {
        const auto normalised = c.parameter->getValueForText (c.typed);
        // The tolerance grows with the frequency: 0.012 Hz at 120 Hz, 2 Hz at 20 kHz.
        EXPECT_NEAR (c.range.convertFrom0to1 (normalised), c.hz, c.hz * 1.0e-4f) << c.typed;
        EXPECT_EQ (c.parameter->getText (normalised, 0), c.shown) << c.typed;
    }

    // The ends of the knob's travel are "Off" exactly.
    EXPECT_EQ (low->getText (0.0f, 0), "Off");
    EXPECT_EQ (high->getText (1.0f, 0), "Off");
}

TEST (ParameterLayout, LookaheadAndLogTimesReadAsDocumented)
{
    ploom::PloomProcessor processor;
    auto& tree = processor.getParameterTree();

    auto* lookahead = tree.getParameter ("lookahead");
    EXPECT_EQ (lookahead->getText (1.0f, 0), "5.00 ms");
    EXPECT_NEAR (tree.getParameterRange ("lookahead").convertFrom0to1 (lookahead->getValueForText ("2.5")), 2.5f, 1e-5f);

    // Half the travel on a logarithmic scale is the geometric mean of the two ends, the square
    // root of their product: about 60000 for the length (244.95 squared) and 120 for the speed
    // (10.954 squared). Changing either end of a range moves these values.
    EXPECT_NEAR (tree.getParameterRange ("length").convertFrom0to1 (0.5f), 244.95f, 0.01f);
    EXPECT_NEAR (tree.getParameterRange ("speed").convertFrom0to1 (0.5f), 10.954f, 0.001f);
}
