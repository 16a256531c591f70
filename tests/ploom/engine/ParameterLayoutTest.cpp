/*
 * Pins the parameter set a host sees, in list order with ids, names, default texts and version
 * hints, then checks how texts and normalised positions convert to values. Each test builds its
 * own processor and never prepares it or runs audio.
 */
#include "ploom/engine/PloomProcessor.h"

#include <gtest/gtest.h>

TEST (ParameterLayout, ListsTenParametersInOrderWithDefaultTexts)
{
    ploom::PloomProcessor processor;
    const auto& params = processor.getParameters();

    struct Expected { const char* id; const char* name; const char* text; };
    const Expected expected[] = {
        { "attack", "Attack", "0%" },          { "sustain", "Sustain", "0%" },   { "speed", "Speed", "15.0 ms" },
        { "length", "Length", "250 ms" },      { "clip", "Soft Clip", "Off" },   { "mix", "Mix", "100%" },
        { "output", "Output", "0.0 dB" },      { "lookahead", "Lookahead", "0.00 ms" },
        { "clipGuard", "Clip Guard", "Off" },  { "bypass", "Bypass", "Off" },
    };

    // Stops the test on a wrong count, because the loop runs to params.size() and would otherwise
    // index past the ten expected rows.
    ASSERT_EQ (params.size(), 10);

    for (int i = 0; i < params.size(); ++i)
    {
        auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->paramID, expected[i].id);
        EXPECT_EQ (p->getName (100), expected[i].name);
        EXPECT_EQ (p->getCurrentValueAsText(), expected[i].text) << expected[i].id;
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->isAutomatable(), juce::String (expected[i].id) != "lookahead") << expected[i].id;
    }

    EXPECT_EQ (processor.getBypassParameter(), params.getLast());
}

TEST (ParameterLayout, LookaheadAndLogTimesReadAsDocumented)
{
    ploom::PloomProcessor processor;
    auto& tree = processor.getParameterTree();

    auto* lookahead = tree.getParameter ("lookahead");
    EXPECT_EQ (lookahead->getText (1.0f, 0), "5.00 ms");
    // getValueForText gives a normalised position, so convertFrom0to1 is needed to get back to
    // milliseconds.
    EXPECT_NEAR (tree.getParameterRange ("lookahead").convertFrom0to1 (lookahead->getValueForText ("2.5")), 2.5f, 1e-5f);

    // On a logarithmic range the midpoint is the geometric mean of the ends, so their product must
    // be about 60000 here (244.95 squared) and 120 for speed.
    EXPECT_NEAR (tree.getParameterRange ("length").convertFrom0to1 (0.5f), 244.95f, 0.01f);
    EXPECT_NEAR (tree.getParameterRange ("speed").convertFrom0to1 (0.5f), 10.954f, 0.001f);
}
