// What the built LV2 bundle tells hosts before they run it: the parameters' description in
// dsp.ttl, which hosts such as Carla and Ardour's enumeration editor turn into labelled
// choices. Each stepped parameter's scale points must be its plain values, in the units of its
// lv2:minimum and lv2:maximum, with the plug-in's own labels.

#include "tools/pluginhost/BuiltBundle.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
    struct Point
    {
        juce::String label;
        float value;
    };

    struct Described
    {
        float minimum = 0.0f, maximum = 0.0f;
        std::vector<Point> points;
    };

    float numberAfter (const juce::String& block, const juce::String& key)
    {
        return block.fromFirstOccurrenceOf (key, false, false).upToFirstOccurrenceOf (" ;", false, false).trim().getFloatValue();
    }

    // The parameters JUCE's description writer put into dsp.ttl, by parameter ID: one block
    // each, "plug:<id>" then "a lv2:Parameter", up to the blank line after it.
    std::map<juce::String, Described> describedParameters()
    {
        const auto ttl = pluginhost::bundleUnderTest (pluginhost::Format::lv2).getChildFile ("dsp.ttl").loadFileAsString();
        std::map<juce::String, Described> result;

        for (const auto& block : juce::StringArray::fromTokens (ttl.replace ("\n\n", "\x01"), "\x01", ""))
        {
            if (! block.startsWith ("plug:") || ! block.contains ("a lv2:Parameter"))
                continue;

            Described d;
            d.minimum = numberAfter (block, "lv2:minimum ");
            d.maximum = numberAfter (block, "lv2:maximum ");

            for (auto rest = block.fromFirstOccurrenceOf ("lv2:scalePoint", false, false); rest.contains ("rdfs:label \"");)
            {
                rest = rest.fromFirstOccurrenceOf ("rdfs:label \"", false, false);
                const auto label = rest.upToFirstOccurrenceOf ("\"", false, false);
                d.points.push_back ({ label, numberAfter (rest, "rdf:value ") });
            }

            result[block.fromFirstOccurrenceOf ("plug:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim()] = d;
        }

        return result;
    }
} // namespace

TEST (Lv2Description, EveryChoiceAndSwitchOffersItsPlainValuesWithItsLabels)
{
    const auto described = describedParameters();
    ASSERT_GE (described.size(), 14u) << "dsp.ttl describes too few parameters";

    const std::map<juce::String, std::vector<Point>> expected {
        { "clip", { { "Off", 0.0f }, { "On", 1.0f } } },
        { "clipGuard", { { "Off", 0.0f }, { "On", 1.0f } } },
        { "bypass", { { "Off", 0.0f }, { "On", 1.0f } } },
        { "key", { { "Internal", 0.0f }, { "External", 1.0f } } },
        { "stereo", { { "Linked", 0.0f }, { "Dual", 1.0f }, { "Mid/Side", 2.0f } } },
    };

    for (const auto& [id, d] : described)
    {
        SCOPED_TRACE (id);
        const auto it = expected.find (id);

        if (it == expected.end())
        {
            EXPECT_TRUE (d.points.empty()) << "a stepped parameter this table does not know";
            continue;
        }

        ASSERT_EQ (d.points.size(), it->second.size());

        for (size_t i = 0; i < d.points.size(); ++i)
        {
            EXPECT_EQ (d.points[i].label, it->second[i].label);
            EXPECT_EQ (d.points[i].value, it->second[i].value) << d.points[i].label;
        }

        EXPECT_EQ (d.points.front().value, d.minimum) << "the first choice is the range's start";
        EXPECT_EQ (d.points.back().value, d.maximum) << "the last choice is the range's end";
    }

    for (const auto& [id, points] : expected)
        EXPECT_EQ (described.count (id), 1u) << id << " is not described";
}
