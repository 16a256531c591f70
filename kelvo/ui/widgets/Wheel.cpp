/*
 * Builds the functions that turn one wheel step into a new parameter value. linear() and time()
 * snap to a grid through nextMultiple(), while list() walks given values. defaultFor() picks among
 * them from the parameter's class and its mid-range text. The grid functions do not clamp, so
 * keeping a result inside the parameter's range is up to the caller.
 */
#include "kelvo/ui/widgets/Wheel.h"

#include <algorithm>
#include <cmath>

namespace kelvo::wheel
{

namespace
{
    // Off-grid values land on the grid first: with s = 0.1, 0.34 goes up to 0.4 and down to 0.3.
    // The 0.001 tolerance, in steps, treats a value a rounding error off a multiple as being on
    // it, so a step neither stalls nor skips. s must not be zero.
    float nextMultiple (float value, float s, int direction)
    {
        if (direction > 0)
            return (std::floor (value / s + 0.001f) + 1.0f) * s;

        return (std::ceil (value / s - 0.001f) - 1.0f) * s;
    }

    float timeStepFor (float c)
    {
        static constexpr std::pair<float, float> table[] = { { 0.1f, 0.01f }, { 1.0f, 0.1f },    { 5.0f, 0.5f },
                                                             { 20.0f, 1.0f }, { 50.0f, 2.0f },   { 100.0f, 5.0f },
                                                             { 200.0f, 10.0f }, { 500.0f, 20.0f }, { 1000.0f, 50.0f },
                                                             { 2000.0f, 100.0f }, { 5000.0f, 200.0f } };

        // The first bound above c wins, so the table must stay ascending; exactly 1000 falls in
        // the next row and steps by 100.
        for (auto [below, step] : table)
            if (c < below)
                return step;

        return 500.0f;
    }

    std::vector<float> ratioList (float end)
    {
        std::vector<float> values;

        for (float r : { 1.0f, 2.0f, 3.0f, 4.0f })
            values.push_back (r);

        for (float r = 6.0f; r <= 24.0f; r += 2.0f)
            values.push_back (r);

        // Cuts the list at the range's end, then adds the end itself if it is missing: 10 gives 1,
        // 2, 3, 4, 6, 8, 10, and 5 gives 1, 2, 3, 4, 5.
        values.erase (std::remove_if (values.begin(), values.end(), [end] (float v) { return v > end + 0.001f; }),
                      values.end());

        if (values.empty() || values.back() < end - 0.001f)
            values.push_back (end);

        return values;
    }
} // namespace

StepFunction linear (float step)
{
    return [step] (float value, int direction, bool fine)
    {
        return nextMultiple (value, fine ? step * 0.2f : step, direction);
    };
}

StepFunction time()
{
    return [] (float value, int direction, bool fine)
    {
        // Nudged in the direction of travel, so a value on a table bound uses the grid it is
        // entering: 100 goes up by 10 to 110 but down by 5 to 95.
        const auto probe = value * (direction > 0 ? 1.0001f : 0.9999f);
        const auto s = timeStepFor (probe) * (fine ? 0.2f : 1.0f);
        return nextMultiple (value, s, direction);
    };
}

StepFunction list (std::vector<float> values)
{
    return [values = std::move (values)] (float value, int direction, bool) -> float
    {
        if (values.empty())
            return value;

        // Within 0.1 % of an entry (at least 0.001) the value counts as being on it, so rounding
        // does not return the same entry again.
        const auto t = std::max (std::abs (value), 1.0f) * 0.001f;

        if (direction > 0)
        {
            for (auto v : values)
                if (v > value + t)
                    return v;

            return values.back();
        }

        for (auto it = values.rbegin(); it != values.rend(); ++it)
            if (*it < value - t)
                return *it;

        return values.front();
    };
}

StepFunction defaultFor (const juce::RangedAudioParameter& parameter)
{
    // Tested before the text, because a choice's name could itself contain a unit such as " ms".
    if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr
        || dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr
        || dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return linear (1.0f);

    const auto& range = parameter.getNormalisableRange();
    const auto text = parameter.getText (0.5f, 32);
    const auto span = range.end - range.start;

    if (text.contains (" dB"))
        return linear (span < 12.0f ? 0.5f : 1.0f);

    if (text.contains (" ms") || (text.contains (" s") && ! text.contains (": 1")))
    {
        // A parameter that counts in seconds but shows milliseconds steps on the millisecond grid.
        const auto shownMs = text.retainCharacters ("0123456789.").getFloatValue() * (text.contains (" ms") ? 1.0f : 1000.0f);
        const auto mid = range.convertFrom0to1 (0.5f);

        // A ratio near 1000 means the parameter stores seconds: a midpoint of 0.25 shown as "250
        // ms" gives 1000. Going up, 0.25 then becomes 250, steps to 260 and returns as 0.26. The
        // test on mid also prevents a division by zero.
        if (mid > 0.0f && std::abs (shownMs / mid - 1000.0f) <= 50.0f)
        {
            return [ms = time()] (float value, int direction, bool fine)
            {
                return ms (value * 1000.0f, direction, fine) / 1000.0f;
            };
        }

        return time();
    }

    if (text.contains (": 1"))
        return list (ratioList (range.end));

    if (text.contains ("%"))
        return linear (span < 50.0f ? 1.0f : 5.0f);

    // Calling an empty std::function throws, so callers must test the result first.
    return {};
}

} // namespace kelvo::wheel
