#include "kelvo/params/PlainValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using kelvo::PlainValue;

namespace
{
    // Same double bit for bit, or both NaN.
    bool identical (double a, double b)
    {
        if (std::isnan (a) || std::isnan (b))
            return std::isnan (a) && std::isnan (b);

        return std::memcmp (&a, &b, sizeof (double)) == 0 || (a == 0.0 && b == 0.0);
    }
} // namespace

TEST (PlainValue, ReadsTheTextsJuceReadsTheSame)
{
    juce::StringArray texts { "0", "1", "-1", "+2.5", "  42", "\t-7.25", "3.25e2", "1E-3", "6.02e+23", "007", ".5", "5.",
                              "-.75", "12abc", "12 ms", "1e", "1e+", "2e-", "-0.0001", "nan", "-NaN", "inf", "-inf", "INF",
                              "abc", "", "-", "+", ".", "e5", "1.7976931348623157e308", "2.2250738585072014e-308",
                              "123456789012345678", "0.1", "0.30000000000000004", "-24", "1500", "0x10", "1,5" };

    // And numbers with a few decimals, as hand-edited files and the value texts have them.
    juce::Random random (3);
    for (int i = 0; i < 1000; ++i)
        texts.add (juce::String ((random.nextFloat() * 2.0f - 1.0f) * 2000.0f, random.nextInt (7)));

    for (const auto& text : texts)
    {
        const auto expected = text.getDoubleValue();
        EXPECT_TRUE (identical (PlainValue::parse (text), expected)) << "\"" << text << "\" reads as " << PlainValue::parse (text)
                                                                      << ", JUCE reads " << expected;
    }
}

TEST (PlainValue, EveryNumberJuceWritesLoadsAsTheSameParameterValue)
{
    // States and presets hold doubles written by juce::var and floats written by juce::String.
    // Parameters are floats: whatever JUCE's reader made of them, this one makes the same.
    juce::Random random (5);
    for (int i = 0; i < 5000; ++i)
    {
        const auto magnitude = std::pow (10.0, random.nextDouble() * 70.0 - 35.0);
        const auto value = (random.nextBool() ? -1.0 : 1.0) * magnitude * random.nextDouble();

        for (const auto& text : { juce::var (value).toString(), juce::String ((float) value) })
            EXPECT_EQ ((float) PlainValue::parse (text), (float) text.getDoubleValue()) << text;
    }
}

TEST (PlainValue, ReadsEveryDigitExactly)
{
    // The compiler's reading of the same literal is the reference. JUCE's reader gets the last
    // digits of the first three wrong and reads the last as 0.
    struct Case { const char* text; double expected; };
    const Case cases[] = {
        { "0.0003199901821925779", 0.0003199901821925779 },
        { "0.00005248284453246135", 0.00005248284453246135 },
        { "0.000000000000000000000012345", 0.000000000000000000000012345 },
        { "4.9406564584124654e-324", 4.9406564584124654e-324 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PlainValue::parse (c.text), c.expected) << c.text;
}

TEST (PlainValue, LongRunsOfDigitsHaveAWellDefinedValue)
{
    const auto inf = std::numeric_limits<double>::infinity();
    const auto digits = [] (char digit, int count) { return juce::String::repeatedString (juce::String::charToString (digit), count); };

    struct Case { juce::String text; double expected; };
    const Case cases[] = {
        { "1e" + digits ('9', 40), inf },
        { "-1e" + digits ('9', 40), -inf },
        { "1e2147483648", inf },
        { "1e-" + digits ('9', 40), 0.0 },
        { "7e-2147483649", 0.0 },
        { "1" + digits ('0', 400), inf },
        { "0." + digits ('0', 400) + "1", 0.0 },
        { "25." + digits ('0', 300) + "1", 25.0 },
        { digits ('0', 100000) + "12.5", 12.5 },
        { "1" + digits ('0', 20) + "e-20", 1.0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (PlainValue::parse (c.text), c.expected) << c.text.substring (0, 60);
}

TEST (PlainValue, StoredValuesReadAsNumbersWhateverTheirType)
{
    EXPECT_EQ (PlainValue::read (juce::var (2.5)), 2.5);
    EXPECT_EQ (PlainValue::read (juce::var (7)), 7.0);
    EXPECT_EQ (PlainValue::read (juce::var (true)), 1.0);
    EXPECT_EQ (PlainValue::read (juce::var ("-3.5e1")), -35.0);
    EXPECT_EQ (PlainValue::read (juce::var ("1e99999999999")), std::numeric_limits<double>::infinity());
    EXPECT_EQ (PlainValue::read (juce::var()), 0.0);
}
