/*
 * Checks where one wheel notch leads from a given value, both for the step functions
 * wheel::defaultFor picks for a parameter and for the one wheel::linear builds. Tests pass a
 * function and a table of steps to expectSteps, which calls it directly, so no widget or mouse
 * event takes part. Parameters come from the processor fixture or, where a test needs its own
 * range and text, from floatParameter.
 */
#include "support/UiTestSupport.h"

#include "kelvo/ui/widgets/Wheel.h"

namespace kelvo::test
{

namespace
{
    struct Step
    {
        float from;
        int direction;
        bool fine;
        float expected;
    };

    void expectSteps (const wheel::StepFunction& f, std::initializer_list<Step> steps, const char* what)
    {
        // Stops before the loop can call an empty function. ASSERT_TRUE returns from this helper
        // only, so the calling test goes on to its next check.
        ASSERT_TRUE (f) << what;

        for (const auto& s : steps)
            EXPECT_NEAR (f (s.from, s.direction, s.fine), s.expected, 1e-4f)
                << what << ": from " << s.from << (s.direction > 0 ? " up" : " down") << (s.fine ? " fine" : "");
    }

    // The parameter starts at range.start and gets no label, so its unit shows only in what the
    // text function returns.
    std::unique_ptr<juce::AudioParameterFloat> floatParameter (juce::NormalisableRange<float> range,
                                                               std::function<juce::String (float)> text)
    {
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { "p", 1 }, "P", range, range.start,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction ([text] (float v, int) { return text (v); }));
    }

    juce::String ratioText (float v)
    {
        return juce::String (v, 1) + " : 1";
    }
} // namespace

class UiWheelStep : public ProcessorFixture
{
};

TEST_F (UiWheelStep, DecibelsStepOnTheirGrid)
{
    // Output spans 48 dB: whole decibels, a fifth of one with Shift.
    expectSteps (wheel::defaultFor (param ("output")),
                 { { 1.3f, 1, false, 2.0f }, { 1.3f, 1, true, 1.4f }, { 1.3f, -1, false, 1.0f }, { 2.0f, 1, false, 3.0f },
                   { -0.5f, -1, false, -1.0f } },
                 "output");

    // A narrow dB range steps in halves.
    auto narrow = floatParameter ({ -5.0f, 5.0f }, [] (float v) { return juce::String (v, 1) + " dB"; });
    // A notch goes to the next grid value instead of adding a step: 1.3 gives 1.5, not 1.8, while
    // 1.5 is on the grid and moves on to 2.0.
    expectSteps (wheel::defaultFor (*narrow), { { 1.3f, 1, false, 1.5f }, { 1.5f, 1, false, 2.0f } }, "narrow dB");
}

TEST_F (UiWheelStep, MillisecondsStepOnAWideningGrid)
{
    // Speed and Length are millisecond parameters of the product.
    for (auto* id : { "speed", "length" })
        expectSteps (wheel::defaultFor (param (id)),
                     { { 37.0f, 1, false, 38.0f }, { 37.0f, -1, false, 36.0f }, { 200.0f, 1, false, 220.0f },
                       { 200.0f, -1, false, 190.0f }, { 0.05f, 1, false, 0.06f }, { 1000.0f, 1, false, 1100.0f },
                       { 1000.0f, -1, false, 950.0f }, { 37.0f, 1, true, 37.2f } },
                     id);
}

TEST_F (UiWheelStep, SecondsParameterShowingMillisecondsUsesTheMillisecondGrid)
{
    auto seconds = floatParameter ({ 0.001f, 2.0f }, [] (float v) { return juce::String (v * 1000.0f, 1) + " ms"; });
    // 0.2 reads as 200.0 ms, so up gives 220 ms, returned as 0.22, and down gives 190 ms, returned
    // as 0.19.
    expectSteps (wheel::defaultFor (*seconds),
                 { { 0.037f, 1, false, 0.038f }, { 0.2f, 1, false, 0.22f }, { 0.2f, -1, false, 0.19f } }, "seconds");
}

TEST_F (UiWheelStep, RatiosWalkTheirList)
{
    auto wide = floatParameter ({ 1.0f, 20.0f }, ratioText);
    // 5 is no stop in this range: 4 and 5 both go up to 6, and 6 goes down to 4. At either end the
    // value stays put.
    expectSteps (wheel::defaultFor (*wide),
                 { { 1.0f, 1, false, 2.0f }, { 4.0f, 1, false, 6.0f }, { 5.0f, 1, false, 6.0f }, { 6.0f, -1, false, 4.0f },
                   { 18.0f, 1, false, 20.0f }, { 20.0f, 1, false, 20.0f }, { 1.0f, -1, false, 1.0f } },
                 "ratio to 20");

    auto narrow = floatParameter ({ 1.0f, 5.0f }, ratioText);
    // The range's end is a stop here: 4 goes to 5, not on to 6 as above.
    expectSteps (wheel::defaultFor (*narrow), { { 4.0f, 1, false, 5.0f }, { 5.0f, 1, false, 5.0f }, { 5.0f, -1, false, 4.0f } },
                 "ratio to 5");
}

TEST_F (UiWheelStep, PercentagesChoicesAndUnknownUnits)
{
    expectSteps (wheel::defaultFor (param ("attack")), { { 12.0f, 1, false, 15.0f }, { 12.0f, -1, false, 10.0f } }, "attack");
    expectSteps (wheel::defaultFor (param ("mix")), { { 70.0f, 1, false, 75.0f } }, "mix");

    auto small = floatParameter ({ 0.0f, 40.0f }, [] (float v) { return juce::String (juce::roundToInt (v)) + "%"; });
    expectSteps (wheel::defaultFor (*small), { { 12.0f, 1, false, 13.0f } }, "40% range");

    expectSteps (wheel::defaultFor (param ("clip")), { { 0.0f, 1, false, 1.0f }, { 1.0f, -1, false, 0.0f } }, "bool");

    auto hertz = floatParameter ({ 20.0f, 20000.0f }, [] (float v) { return juce::String (v, 0) + " Hz"; });
    // No grid for this unit means an empty function, so test the result before calling it.
    EXPECT_FALSE (wheel::defaultFor (*hertz));
}

TEST_F (UiWheelStep, LinearTenthForLookahead)
{
    // 2.05 goes to 2.1, not 2.15, and a fine step is a fifth of the given one: 2.0 to 2.02.
    expectSteps (wheel::linear (0.1f),
                 { { 0.0f, 1, false, 0.1f }, { 2.0f, 1, false, 2.1f }, { 2.0f, -1, false, 1.9f }, { 2.05f, 1, false, 2.1f },
                   { 2.0f, 1, true, 2.02f } },
                 "linear 0.1");
}

} // namespace kelvo::test
