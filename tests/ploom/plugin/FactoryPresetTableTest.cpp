/*
 * Holds the built-in presets to a hand-written table in two ways. The first test reads the list
 * from createFactoryPresets() without loading anything and compares names, texts and values, then
 * checks the values against the parameters they name. The second loads the presets one after
 * another through the preset manager and reads the parameters back. Both walk the table by index,
 * so the order of the rows is part of what is checked.
 */
#include "ProductPresetHome.h"

#include <cmath>
#include <vector>

// The factory presets (the thirteen of 1.0 and the three of 1.1) against the product's published table: every row, every stored
// value. A mistyped parameter ID or a value outside its parameter's range fails here instead of
// being skipped silently when the preset loads.
namespace
{
    // Values are in plain units (percent, ms, dB, Hz; 1 for a switch that is on), not the 0 to 1 a
    // host sees. They are compared pair by pair by position, so a row must list them in the same
    // order as the preset does.
    struct Row
    {
        const char* name;
        const char* category;
        std::vector<std::pair<const char*, float>> values;
        const char* description;
    };

    // The position of a row is also the number passed to loadPreset(), and the browser tests use
    // the same numbers (9 is "Acoustic Pluck", 12 is "Swell Pad"). A row inserted in the middle
    // shifts all that follow.
    const std::vector<Row> table {
        { "Punchier Kick", "Drums", { { "attack", 50 }, { "sustain", -15 }, { "speed", 10 }, { "clip", 1 }, { "output", -2 } }, "" },
        { "Snare Crack", "Drums", { { "attack", 60 }, { "speed", 6 }, { "clip", 1 }, { "output", -2.5f } }, "" },
        { "Tighter Room", "Drums", { { "sustain", -60 }, { "length", 300 } }, "" },
        { "Fat Sustain", "Drums", { { "attack", -10 }, { "sustain", 50 }, { "length", 400 }, { "clip", 1 } }, "" },
        { "Hi-Hat Tighten", "Drums", { { "attack", 10 }, { "sustain", -35 }, { "speed", 6 }, { "length", 150 } },
          "Shortens the ring of a hi-hat and keeps the stick click: more attack, less sustain." },
        { "Tom Boom", "Drums", { { "attack", 20 }, { "sustain", 40 }, { "length", 350 }, { "output", -1 } },
          "Longer, fuller toms: more attack, a lot more sustain (350 ms)." },
        { "Soften Picking", "Guitar", { { "attack", -45 }, { "speed", 20 } }, "" },
        { "Bass Definition", "Bass", { { "attack", 35 }, { "sustain", -10 }, { "speed", 20 }, { "clip", 1 } }, "" },
        { "Soften Plosives", "Vocals", { { "attack", -55 }, { "speed", 12 }, { "output", 1 } },
          "Rounds off the sudden start of every p, b and t on a vocal. Less pop, same words." },
        { "Acoustic Pluck", "Guitar",
          { { "attack", 35 }, { "sustain", -30 }, { "speed", 12 }, { "length", 200 }, { "clip", 1 }, { "output", -1 } },
          "More pick attack and a little less ring on a strummed or picked acoustic: it cuts through a mix and "
          "leaves room for other instruments." },
        { "Bass Sustain Lift", "Bass", { { "sustain", 50 }, { "speed", 25 }, { "length", 500 } },
          "Longer, fuller bass notes without touching their start: good for a short or plucked bass that dies "
          "away too fast." },
        { "Mix Bus Punch", "Mastering", { { "attack", 10 }, { "sustain", -3 }, { "speed", 20 }, { "length", 300 }, { "output", -0.5f } },
          "A small lift of the drums' impact on a whole mix. Gentle by design: meant for a final polish, not for "
          "fixing a mix." },
        { "Swell Pad", "Creative", { { "attack", -70 }, { "sustain", 60 }, { "speed", 40 }, { "length", 800 }, { "output", 3 } },
          "Turns hard hits into soft swells with a long bloom. Try it on plucks, chords or a drum loop for a "
          "reverse-like feel." },
        { "Snare Without Hats", "Drums",
          { { "attack", 50 }, { "sustain", -20 }, { "speed", 8 }, { "clip", 1 }, { "output", -2 }, { "focusLow", 150 }, { "focusHigh", 3000 } },
          "A harder snare crack on a snare mic that hears the hi-hat too: the detector listens only to the snare's "
          "body (150 Hz to 3 kHz), so the hats neither trigger nor get shaped." },
        { "Kick-Led Bus", "Drums",
          { { "attack", 35 }, { "sustain", -15 }, { "speed", 12 }, { "length", 300 }, { "output", -1 }, { "focusHigh", 150 } },
          "Punch for a whole drum bus, timed by the kick: the detector hears only what lies below 150 Hz." },
        { "Hi-Hat Focus", "Drums",
          { { "attack", 20 }, { "sustain", -40 }, { "speed", 4 }, { "length", 120 }, { "focusLow", 6000 } },
          "Tighter hats on an overhead or a loop: the detector hears only the cymbals above 6 kHz, so the kick "
          "and snare leave their ring alone." },
    };
} // namespace

using FactoryPresetTable = ProductPresetHome;

TEST_F (FactoryPresetTable, EveryPresetMatchesTheTableAndFitsItsParameters)
{
    ploom::PloomProcessor processor;
    const auto presets = ploom::PloomProcessor::createFactoryPresets();
    // Stops the test here on a mismatch, because the loop indexes `presets` by the table's size
    // and would read past the end of a shorter list.
    ASSERT_EQ (presets.size(), table.size());

    for (size_t i = 0; i < table.size(); ++i)
    {
        const auto& expected = table[i];
        const auto& preset = presets[i];
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (preset.name, expected.name);
        EXPECT_EQ (preset.category, expected.category);
        EXPECT_EQ (preset.description, expected.description);
        // Fatal for the same reason: the inner loop indexes preset.values by the table's count.
        ASSERT_EQ (preset.values.size(), expected.values.size());

        for (size_t k = 0; k < expected.values.size(); ++k)
        {
            const auto& [id, value] = preset.values[k];
            EXPECT_EQ (id, expected.values[k].first);
            // Compared without a tolerance, since both sides are stored numbers that have not been
            // through a parameter yet.
            EXPECT_EQ (value, expected.values[k].second) << id;

            auto* p = processor.getParameterTree().getParameter (id);
            // Must be fatal, as `p` is dereferenced just below. A mistyped ID ends the test with
            // that ID in the message.
            ASSERT_NE (p, nullptr) << "no parameter " << id;
            // A preset that stored "bypass" could switch the plugin off while browsing. The
            // loading test below leaves that parameter out.
            EXPECT_NE (id, "bypass");

            const auto& range = p->getNormalisableRange();
            EXPECT_GE (value, range.start) << id;
            EXPECT_LE (value, range.end) << id;

            // Stored exactly as the parameter will hold it: the table's value survives loading.
            EXPECT_NEAR (p->convertFrom0to1 (p->convertTo0to1 (value)), value, 1.0e-3f) << id;
        }
    }
}

// Loading each preset leaves exactly the table's values and every other parameter at its default.
TEST_F (FactoryPresetTable, LoadingEachPresetSetsItsValuesAndDefaultsTheRest)
{
    // One processor serves all the presets with no reset between them, so a value left over from
    // the preset before is caught. "Snare Crack" sets attack to 60, and "Tighter Room", which does
    // not mention attack, must bring it back to 0.
    ploom::PloomProcessor processor;
    auto& manager = processor.getPresetManager();

    for (size_t i = 0; i < table.size(); ++i)
    {
        SCOPED_TRACE (table[i].name);
        manager.loadPreset ((int) i);

        for (auto* base : processor.getParameters())
        {
            // getParameters() hands out JUCE's base class, which has neither the ID nor the plain
            // range; parameters of another kind are passed over.
            auto* p = dynamic_cast<juce::RangedAudioParameter*> (base);
            if (p == nullptr || p->paramID == "bypass")
                continue;

            // getDefaultValue() is normalised, so it is converted to plain units before it can be
            // compared with the table. A parameter the row names then takes the row's value
            // instead.
            auto expected = p->convertFrom0to1 (p->getDefaultValue());
            for (const auto& [id, value] : table[i].values)
                if (p->paramID == id)
                    expected = value;

            // The tolerance covers the rounding of a trip to the normalised value and back.
            EXPECT_NEAR (plainOf (processor, p->paramID), expected, 1.0e-3f) << p->paramID;
        }

        // Setting the parameters during a load must not itself count as an edit.
        EXPECT_FALSE (manager.isEdited());
    }
}
