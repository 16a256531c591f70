/*
 * Checks PlainValue against two references. parse must agree with JUCE's own getDoubleValue on
 * fixed edge cases and on seeded random numbers, and must give listed results for digit runs and
 * exponents too long for ordinary counters. The last test passes juce::var values of several types
 * through read.
 */
#include "kelvo/processor/PlainValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using kelvo::PlainValue;

namespace
{
    // Same double bit for bit, or both NaN.
    bool identical (double a, double b)
    {
        // NaN is unequal even to itself, and its bits can vary, so two NaNs count as the same
        // reading whatever their payload.
        if (std::isnan (a) || std::isnan (b))
            return std::isnan (a) && std::isnan (b);

        // The second half lets 0.0 match -0.0, which differ in the sign bit.
        return std::memcmp (&a, &b, sizeof (double)) == 0 || (a == 0.0 && b == 0.0);
    }
} // namespace

TEST (PlainValue, ReadsEveryNumberAsJuceDoes)
{
    juce::StringArray texts { "0", "1", "-1", "+2.5", "  42", "\t-7.25", "3.25e2", "1E-3", "6.02e+23", "007", ".5", "5.",
                              "-.75", "12abc", "12 ms", "1e", "1e+", "2e-", "-0.0001", "nan", "-NaN", "inf", "-inf", "INF",
                              "abc", "", "-", "+", ".", "e5", "1.7976931348623157e308", "2.2250738585072014e-308",
                              "4.9406564584124654e-324", "123456789012345678", "0.1", "0.30000000000000004",
                              "-24", "1500", "0x10", "1,5" };

    // And numbers as JUCE itself writes them into states and presets.
    juce::Random random (3);
    for (int i = 0; i < 2000; ++i)
    {
        // The exponent runs from -40 to 40, so the texts cover both plain decimals and scientific
        // notation.
        const auto magnitude = std::pow (10.0, random.nextDouble() * 80.0 - 40.0);
        const auto value = (random.nextBool() ? -1.0 : 1.0) * magnitude * random.nextDouble();
        texts.add (juce::var (value).toString());
        texts.add (juce::String ((float) value));
        texts.add (juce::String (random.nextFloat() * 100.0f, random.nextInt (7)));
    }

    for (const auto& text : texts)
    {
        const auto expected = text.getDoubleValue();
        EXPECT_TRUE (identical (PlainValue::parse (text), expected)) << "\"" << text << "\" reads as " << PlainValue::parse (text)
                                                                      << ", JUCE reads " << expected;
    }
}

TEST (PlainValue, LongRunsOfDigitsHaveAWellDefinedValue)
{
    const auto inf = std::numeric_limits<double>::infinity();
    const auto digits = [] (char digit, int count) { return juce::String::repeatedString (juce::String::charToString (digit), count); };

    struct Case { juce::String text; double expected; };
    // 2147483648 is one more than a 32-bit int holds, so such exponents must end in infinity or
    // zero instead of wrapping round. In the last case twenty zeros and e-20 cancel: 1e20 * 1e-20
    // = 1.
    const Case cases[] = {
        { "1e" + digits ('9', 40), inf },
        { "-1e" + digits ('9', 40), -inf },
        { "1e2147483648", inf },
        { "1e-" + digits ('9', 40), 0.0 },
        { "7e-2147483649", 0.0 },
        { "1" + digits ('0', 400), inf },
        { "0." + digits ('0', 400) + "1", 0.0 },
        { "25." + digits ('0', 300) + "1", 25.0 },
        { "0.000000000000000000000012345", 1.2345e-23 },
        { digits ('0', 100000) + "12.5", 12.5 },
        { "1" + digits ('0', 20) + "e-20", 1.0 },
    };

    // One text has over 100000 characters, so a failure prints only the first 60.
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
