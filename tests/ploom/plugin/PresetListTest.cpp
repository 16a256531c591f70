/*
 * Checks how the manager's list, its current name and its current index move together when presets
 * are loaded, stepped, reverted or restored by a host, and then how the list is turned into rows
 * for display. The name is kept in the processor's state, whereas the index is a position in the
 * list and is -1 when no entry is current, as with Init and Default. The two can therefore
 * disagree until a lookup or rescan() brings them together. Expected values are mostly tables of
 * cases run in turn on one processor, so a case starts from what the previous one left.
 */
#include "ProductPresetHome.h"

#include "kelvo/presets/PresetList.h"

// The preset list, loading, reverting, stepping, the edited check, search and rows.
using PresetList = ProductPresetHome;

namespace
{
    // Positions matter as much as names: tests use bare indices such as 4 for "Hi-Hat Tighten",
    // and favourites and sections follow this order.
    const juce::StringArray factoryNames { "Punchier Kick", "Snare Crack", "Tighter Room", "Fat Sustain",
                                           "Hi-Hat Tighten", "Tom Boom", "Soften Picking", "Bass Definition",
                                           "Soften Plosives", "Acoustic Pluck", "Bass Sustain Lift",
                                           "Mix Bus Punch", "Swell Pad", "Snare Without Hats", "Kick-Led Bus",
                                           "Hi-Hat Focus" };

    // Flattens the rows for a single comparison. The "# " prefix keeps a header from passing for a
    // preset with the same text.
    juce::StringArray rowTexts (const std::vector<kelvo::PresetRow>& rows)
    {
        juce::StringArray texts;
        for (const auto& r : rows)
            texts.add ((r.isHeader ? "# " : "") + r.text);
        return texts;
    }
} // namespace

TEST_F (PresetList, WithoutUserFolderListsFactoryPresetsInTableOrder)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();

    EXPECT_EQ (names (presets), factoryNames);
    EXPECT_EQ (presets.getCurrentName(), "Default");
    EXPECT_EQ (presets.getCurrentIndex(), -1);
    EXPECT_EQ (presets.favouriteKey (0), "F:Punchier Kick");
    // With no user presets firstUser is one past the end, and an index outside the list gives an
    // empty key.
    EXPECT_EQ (presets.favouriteKey (firstUser), "");
    EXPECT_FALSE (presets.isEdited());
    EXPECT_FALSE (productFolder().exists()); // nothing is created at start

    setPlain (processor, "mix", 50.0f);
    EXPECT_TRUE (presets.isEdited());
}

TEST_F (PresetList, EveryFactoryPresetLoadsCleanlyOverAnything)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();

    for (int i = 0; i < firstUser; ++i)
    {
        // Puts a foreign value in everything a preset may set, so a parameter the load forgets
        // stays visibly wrong.
        for (auto id : { "attack", "sustain", "speed", "length", "clip", "mix", "output", "lookahead", "clipGuard" })
            setPlain (processor, id, 3.0f);

        presets.loadPreset (i);
        EXPECT_EQ (presets.getCurrentIndex(), i);
        EXPECT_EQ (presets.getCurrentName(), factoryNames[i]);
        EXPECT_FALSE (presets.isEdited()) << factoryNames[i];

        // Never stored by any preset: always back to their defaults.
        EXPECT_FLOAT_EQ (plainOf (processor, "mix"), 100.0f) << factoryNames[i];
        EXPECT_FLOAT_EQ (plainOf (processor, "lookahead"), 0.0f) << factoryNames[i];
        EXPECT_FLOAT_EQ (plainOf (processor, "clipGuard"), 0.0f) << factoryNames[i];
    }
}

TEST_F (PresetList, FactoryValuesReachTheParameters)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();
    setPlain (processor, "attack", 80.0f);
    setPlain (processor, "speed", 50.0f);
    setPlain (processor, "clip", 1.0f);
    setPlain (processor, "output", 5.0f);
    // Switched on before the loads and checked after the first one: a preset must leave bypass as
    // the user set it.
    setPlain (processor, "bypass", 1.0f);

    presets.loadPreset (presets.findFirstEntry ("Tighter Room"));
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "sustain"), -60.0f);
    // Speed and length are compared with a tolerance because converting to the normalised value
    // and back is not exact for them.
    EXPECT_NEAR (plainOf (processor, "speed"), 15.0f, 1.0e-3f);
    EXPECT_NEAR (plainOf (processor, "length"), 300.0f, 1.0e-2f);
    EXPECT_FLOAT_EQ (plainOf (processor, "clip"), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "output"), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "bypass"), 1.0f);

    presets.loadPreset (presets.findFirstEntry ("Swell Pad"));
    EXPECT_NEAR (plainOf (processor, "length"), 800.0f, 1.0e-2f);
    EXPECT_FLOAT_EQ (plainOf (processor, "output"), 3.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), -70.0f);
    EXPECT_FALSE (presets.isEdited());

    // The preset before this one left output at 3 and attack at -70, so loading has to replace
    // values, not add to them.
    presets.loadPreset (presets.findFirstEntry ("Snare Crack"));
    EXPECT_FLOAT_EQ (plainOf (processor, "output"), -2.5f);
    EXPECT_NEAR (plainOf (processor, "speed"), 6.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (plainOf (processor, "clip"), 1.0f);
}

TEST_F (PresetList, EditedCheckUsesHalfAThousandthOfTheRange)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();
    presets.loadPreset (presets.findFirstEntry ("Tom Boom"));

    auto& sustain = param (processor, "sustain");
    const auto loaded = sustain.getValue();

    struct Case { float offset; bool edited; };
    // Offsets are in normalised units, where the full range is 1, so the limit is 0.0005. The
    // cases lie on both sides of it, 0.00045 passing and 0.0006 not, and in both directions.
    for (auto c : { Case { 4.0e-4f, false }, Case { -4.5e-4f, false }, Case { 6.0e-4f, true }, Case { -1.0e-3f, true } })
    {
        sustain.setValueNotifyingHost (loaded + c.offset);
        EXPECT_EQ (presets.isEdited(), c.edited) << c.offset;
    }

    // Back to the exact loaded value first, so that only bypass could cause a difference.
    sustain.setValueNotifyingHost (loaded);
    setPlain (processor, "bypass", 1.0f);
    EXPECT_FALSE (presets.isEdited()); // bypass never counts

    presets.loadInit();
    EXPECT_EQ (presets.getCurrentName(), "Init");
    EXPECT_FALSE (presets.isEdited());
    setPlain (processor, "lookahead", 2.0f);
    EXPECT_TRUE (presets.isEdited());
}

TEST_F (PresetList, StepWrapsInListOrder)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();
    // One user preset makes the wrap run over the whole list and not just the factory part: 17
    // entries, the last at 16.
    writePreset ("Mine", "<SNAPSHOT/>");
    presets.rescan();
    const auto last = (int) presets.getEntries().size() - 1;
    ASSERT_EQ (last, firstUser);

    struct Case { int from; int delta; int expected; };
    const auto count = last + 1;
    // With no current preset a positive step goes to the first entry and a zero or negative one to
    // the last. Otherwise the sum wraps however large it is: with 17 entries, 3 + 35 = 38 gives 4,
    // and 3 - 37 = -34 gives 0.
    const Case cases[] = {
        { -1, -1, last }, { -1, 1, 0 }, { -1, 0, last },
        { last, 1, 0 }, { 0, -1, last }, { 5, 1, 6 }, { 5, -1, 4 },
        { 3, 2 * count + 1, 4 }, { 3, -(2 * count + 3), 0 },
    };

    for (const auto& c : cases)
    {
        // Init is not in the list, so loading it is the way to get back to index -1 between cases.
        if (c.from < 0)
            presets.loadInit();
        else
            presets.loadPreset (c.from);

        presets.step (c.delta);
        EXPECT_EQ (presets.getCurrentIndex(), c.expected) << c.from << " " << c.delta;
        EXPECT_EQ (presets.getCurrentName(), presets.getEntries()[(size_t) c.expected].name);
    }
}

TEST_F (PresetList, HostRestoreLeavesCurrentIndexUntilRescan)
{
    ploom::PloomProcessor source;
    source.getPresetManager().loadPreset (4);
    juce::MemoryBlock state;
    source.getStateInformation (state);

    ploom::PloomProcessor target;
    auto& presets = target.getPresetManager();
    target.setStateInformation (state.getData(), (int) state.getSize());

    // The name comes with the restored state, but the index is not looked up at that moment.
    EXPECT_EQ (presets.getCurrentName(), "Hi-Hat Tighten");
    EXPECT_EQ (presets.getCurrentIndex(), -1);
    EXPECT_FALSE (presets.isEdited());

    presets.step (1); // from no current preset: the first entry
    EXPECT_EQ (presets.getCurrentIndex(), 0);

    // The step left the index at 0. Restoring brings the name back, and the rescan then has to
    // find it at 4.
    target.setStateInformation (state.getData(), (int) state.getSize());
    presets.rescan();
    EXPECT_EQ (presets.getCurrentIndex(), 4);
}

TEST_F (PresetList, RevertReloadsWhatTheNameNames)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();

    struct Case { const char* name; float attack; int index; };
    const Case cases[] = {
        { "Punchier Kick", 50.0f, 0 },
        { "Init", 0.0f, -1 },
        { "Default", 0.0f, -1 },
        { "Gone Away", 0.0f, -1 }, // no such preset: the Default preset
    };

    for (const auto& c : cases)
    {
        // Writes the name alone, without loading, so revert has nothing but the name to go by.
        // Attack at -99 matches none of the expected results.
        processor.getParameterTree().state.setProperty ("presetName", c.name, nullptr);
        setPlain (processor, "attack", -99.0f);
        presets.revert();
        EXPECT_FLOAT_EQ (plainOf (processor, "attack"), c.attack) << c.name;
        EXPECT_EQ (presets.getCurrentIndex(), c.index) << c.name;
    }

    // The last case named a preset that does not exist, so revert must also replace that name, not
    // only the values.
    EXPECT_EQ (presets.getCurrentName(), "Default");
}

TEST_F (PresetList, LoadByNameFollowsRevertAndRefusesUnknownNames)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();
    // Same name as a factory preset but attack -5 instead of 60, which tells the two apart after
    // the load.
    writePreset ("Snare Crack", R"(<SNAPSHOT><PARAM id="attack" value="-5"/></SNAPSHOT>)");
    presets.rescan();

    EXPECT_TRUE (presets.loadPresetByName ("Snare Crack")); // the factory one: first match
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 60.0f);
    EXPECT_EQ (presets.getCurrentIndex(), 1);

    // A value that neither preset has, to show that a refused name leaves the parameters alone.
    setPlain (processor, "attack", 12.0f);
    EXPECT_FALSE (presets.loadPresetByName ("No Such Preset"));
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 12.0f);
    EXPECT_EQ (presets.getCurrentName(), "Snare Crack");

    EXPECT_TRUE (presets.loadPresetByName ("Init"));
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 0.0f);
}

TEST_F (PresetList, SearchMatchesEveryWordInNameCategoryOrDescription)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();

    struct Case { const char* query; juce::StringArray expected; };
    // Each word may be found in a different field. "kick" finds "Hi-Hat Focus" through its
    // description, since neither its name nor "Drums" contains it; "drums attack" takes one word
    // from the category and the other from the description.
    const Case cases[] = {
        { "kick", { "# 3 presets", "Punchier Kick", "Kick-Led Bus", "Hi-Hat Focus" } },
        { "drums attack", { "# 2 presets", "Hi-Hat Tighten", "Tom Boom" } },
        { "  BASS  ", { "# 2 presets", "Bass Definition", "Bass Sustain Lift" } },
        { "zzz", { "# No presets match" } },
        { "\"mix bus\"", { "# No presets match" } }, // quotes stay part of the word
    };

    for (const auto& c : cases)
        EXPECT_EQ (rowTexts (kelvo::PresetList::buildRows (presets, c.query)), c.expected) << c.query;

    // Favourites come first among the matches.
    presets.setFavourite (presets.findFirstEntry ("Bass Sustain Lift"), true);
    // In a search a favourite moves to the front and is not repeated, so the count stays at 2.
    EXPECT_EQ (rowTexts (kelvo::PresetList::buildRows (presets, "bass")),
               juce::StringArray ({ "# 2 presets", "Bass Sustain Lift", "Bass Definition" }));
}

TEST_F (PresetList, RowsWithoutQueryListFavouritesThenSections)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();
    writePreset ("Zed", "<SNAPSHOT/>");
    writePreset ("alpha", "<SNAPSHOT/>");
    presets.rescan();

    // Marked in the opposite order to the expected rows: the Favourites section follows the list,
    // not the order of marking.
    presets.setFavourite (presets.findFirstEntry ("Zed"), true);
    presets.setFavourite (presets.findFirstEntry ("Tom Boom"), true);

    // Without a query a favourite appears twice, at the top and again in its own section. Sections
    // come in the order of their first preset in the table, Guitar at 6 before Bass at 7, and
    // gather later members such as "Acoustic Pluck" at 9.
    const juce::StringArray expected {
        "# Favourites", "Tom Boom", "Zed",
        "# Drums", "Punchier Kick", "Snare Crack", "Tighter Room", "Fat Sustain", "Hi-Hat Tighten", "Tom Boom",
        "Snare Without Hats", "Kick-Led Bus", "Hi-Hat Focus",
        "# Guitar", "Soften Picking", "Acoustic Pluck",
        "# Bass", "Bass Definition", "Bass Sustain Lift",
        "# Vocals", "Soften Plosives",
        "# Mastering", "Mix Bus Punch",
        "# Creative", "Swell Pad",
        "# User", "alpha", "Zed", // sorted ignoring case
    };

    const auto rows = kelvo::PresetList::buildRows (presets, "");
    EXPECT_EQ (rowTexts (rows), expected);

    // A click on a row depends on this index, and both rows of a favourite must lead to the same
    // entry. Headers name no preset and are skipped.
    for (const auto& row : rows)
        if (! row.isHeader)
            EXPECT_EQ (presets.getEntries()[(size_t) row.presetIndex].name, row.text);
}
