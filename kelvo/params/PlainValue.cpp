/*
 * Turns stored numbers or text into plain parameter values. Text goes through parse(), which cuts
 * the decimal number off the front and converts just that piece under a fixed "C" locale. The
 * juce::var overload of sanitise() chains read() with the double overload, which does the
 * clamping, while defaultOf() and currentOf() turn the parameter's normalised 0 to 1 values into
 * its own unit.
 */
#include "kelvo/params/PlainValue.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#if JUCE_MAC || JUCE_IOS
 #include <xlocale.h>
#endif

namespace kelvo
{

namespace
{
    // Plain strtod follows whatever locale the host has set; the C locale's is exact for any
    // length and saturates to infinity or zero.
    double toDoubleInCLocale (const char* text)
    {
       #if JUCE_WINDOWS
        static const auto cLocale = _create_locale (LC_ALL, "C");
        return _strtod_l (text, nullptr, cLocale);
       #else
        static const auto cLocale = newlocale (LC_ALL_MASK, "C", (locale_t) nullptr);
        return strtod_l (text, nullptr, cLocale);
       #endif
    }

    bool isDigit (char c) { return c >= '0' && c <= '9'; }

    // Setting bit 0x20 lowers ASCII capitals ('N', 0x4E, becomes 'n', 0x6E), so word must be given
    // in lower case. It is a prefix test: "Infinity" matches "inf".
    bool startsWithIgnoringCase (const std::string& s, size_t at, const char* word)
    {
        for (size_t k = 0; word[k] != 0; ++k)
            if (at + k >= s.size() || (s[at + k] | 0x20) != word[k])
                return false;

        return true;
    }
} // namespace

float PlainValue::defaultOf (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getDefaultValue());
}

float PlainValue::currentOf (const juce::RangedAudioParameter& p)
{
    return p.convertFrom0to1 (p.getValue());
}

double PlainValue::parse (const juce::String& text)
{
    const auto s = text.trimStart().toStdString();
    size_t end = 0;
    const auto negative = ! s.empty() && s[0] == '-';

    if (! s.empty() && (s[0] == '-' || s[0] == '+'))
        ++end;

    if (startsWithIgnoringCase (s, end, "nan"))
        return std::numeric_limits<double>::quiet_NaN();

    if (startsWithIgnoringCase (s, end, "inf"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

    // Only the decimal form is handed on, so that strtod's hexadecimal and other forms never
    // read differently from what this plug-in has always read.
    size_t digits = 0;
    // Counts digits on both sides of the point in one total, so ".5" and "5." are numbers while
    // "-" and "." leave it at 0.
    const auto skipDigits = [&]
    {
        for (; end < s.size() && isDigit (s[end]); ++end)
            ++digits;
    };

    skipDigits();

    if (end < s.size() && s[end] == '.')
    {
        ++end;
        skipDigits();
    }

    if (digits == 0)
        return 0.0;

    if (end < s.size() && (s[end] == 'e' || s[end] == 'E'))
    {
        // Looks ahead without moving end, which advances only once a digit follows. "2e+" is
        // therefore cut to "2", and "1.5e-3 s" to "1.5e-3".
        auto exponent = end + 1;

        if (exponent < s.size() && (s[exponent] == '-' || s[exponent] == '+'))
            ++exponent;

        if (exponent < s.size() && isDigit (s[exponent]))
            for (end = exponent; end < s.size() && isDigit (s[end]); ++end) {}
    }

    return toDoubleInCLocale (s.substr (0, end).c_str());
}

double PlainValue::read (const juce::var& stored)
{
    return stored.isString() ? parse (stored.toString()) : (double) stored;
}

float PlainValue::sanitise (const juce::RangedAudioParameter& p, double stored)
{
    // Comparisons with NaN are false, so it would pass through jlimit unchanged. Infinity also
    // leaves here: "1e999" gives the default, not the top of the range.
    if (! std::isfinite (stored))
        return defaultOf (p);

    const auto& range = p.getNormalisableRange();
    return (float) juce::jlimit ((double) range.start, (double) range.end, stored);
}

float PlainValue::sanitise (const juce::RangedAudioParameter& p, const juce::var& stored)
{
    return sanitise (p, read (stored));
}

} // namespace kelvo
