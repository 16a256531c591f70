/*
 * Drives the preset manager of a real processor and compares what lands on disk, often byte for
 * byte, with what the manager then reports. The fixture supplies the paths (documents, product and
 * presets folders, favourites file, trash) and firstUser, the index just past the factory presets.
 * Files that a processor must find at start are written before it is built, and presets written
 * directly to the folder afterwards need rescan() before they are listed. The three helpers read
 * the disk independently of the manager, so a wrong report and a wrong file show up separately.
 */
#include "ProductPresetHome.h"

#include "kelvo/presets/PresetList.h"

// User preset files, the Default preset, favourites and the trash, checked on disk.
using PresetFiles = ProductPresetHome;

namespace
{
    // The result of the load is not checked: a file that does not exist gives an empty block,
    // which fails a comparison with saved contents.
    juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock block;
        f.loadFileAsData (block);
        return block;
    }

    // Decodes the raw bytes without touching line ends, so the CRLF pairs in the expected texts
    // are really compared.
    juce::String textOf (const juce::File& f)
    {
        const auto block = bytesOf (f);
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) block.getSize());
    }

    // Lists files and folders at every depth, relative to the folder. A directory scan has no
    // fixed order, so the result is sorted, with case counting; an expected list must be sorted
    // the same way.
    juce::StringArray fileNamesIn (const juce::File& folder)
    {
        juce::StringArray result;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
            result.add (f.getRelativePathFrom (folder));
        result.sort (false);
        return result;
    }
} // namespace

TEST_F (PresetFiles, SavedPresetIsExactXmlAndBecomesCurrent)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();
    setPlain (processor, "attack", 50.0f);
    setPlain (processor, "output", -2.5f);
    setPlain (processor, "clip", 1.0f);
    // Bypass is switched on although the expected file has no bypass entry: it must not be stored
    // in a preset.
    setPlain (processor, "bypass", 1.0f);

    // The question mark is dropped and the outer blanks are trimmed, so the file and the current
    // name both become "My Kick".
    ASSERT_TRUE (presets.saveUserPreset ("  My Kick?  ", "Tight low end"));

    const auto file = presetsFolder().getChildFile ("My Kick.kelvopreset");
    ASSERT_TRUE (file.existsAsFile());

    // Parameters the test never touched are written too, with their defaults, so the order and
    // number format of the whole set are fixed here. A new stored parameter or a changed default
    // has to be entered in this text as well.
    const juce::String expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<SNAPSHOT plugin=\"Ploom\" formatVersion=\"1\" description=\"Tight low end\"\r\n"
        "          savedBy=\"1.1.0\">\r\n"
        "  <PARAM id=\"attack\" value=\"50.0\"/>\r\n"
        "  <PARAM id=\"sustain\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"speed\" value=\"15.00000095367432\"/>\r\n"   // defaults after the log range's round trip
        "  <PARAM id=\"length\" value=\"249.9999847412109\"/>\r\n"
        "  <PARAM id=\"clip\" value=\"1.0\"/>\r\n"
        "  <PARAM id=\"mix\" value=\"100.0\"/>\r\n"
        "  <PARAM id=\"output\" value=\"-2.5\"/>\r\n"
        "  <PARAM id=\"lookahead\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"clipGuard\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"focusLow\" value=\"20.0\"/>\r\n"
        "  <PARAM id=\"focusHigh\" value=\"20000.0\"/>\r\n"
        "  <PARAM id=\"key\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"stereo\" value=\"0.0\"/>\r\n"
        "</SNAPSHOT>\r\n";

    EXPECT_EQ (textOf (file), expected);
    EXPECT_EQ (presets.getCurrentName(), "My Kick");
    EXPECT_EQ (presets.getCurrentIndex(), firstUser);
    EXPECT_EQ (presets.getEntries()[(size_t) firstUser].category, "User");
    EXPECT_EQ (presets.getEntries()[(size_t) firstUser].description, "Tight low end");
    EXPECT_FALSE (presets.isEdited());

    // Without a description there is no such attribute; saving again replaces the file.
    setPlain (processor, "attack", -10.0f);
    ASSERT_TRUE (presets.saveUserPreset ("My Kick", {}));
    EXPECT_FALSE (textOf (file).contains ("description"));
    EXPECT_TRUE (textOf (file).contains ("<PARAM id=\"attack\" value=\"-10.0\"/>"));
    // Saving under the same name overwrites the entry: the list still holds one user preset, not
    // two.
    EXPECT_EQ (presets.getEntries().size(), (size_t) firstUser + 1);
}

TEST_F (PresetFiles, NamesAreMadeLegalAndNeverLeaveThePresetsFolder)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();
    const auto longName = juce::String::repeatedString ("x", 200);

    struct Case { juce::String name; juce::String file; };
    // Illegal characters are removed, not replaced: "a/b\c:d*e" loses four and becomes "abcde",
    // while "../../evil" loses its slashes and keeps its four dots. The 200 letters are cut to 128
    // before the extension is added.
    const Case cases[] = {
        { "../../evil", "....evil.kelvopreset" },
        { "a/b\\c:d*e", "abcde.kelvopreset" },
        { "..", "...kelvopreset" },
        { "~", "~.kelvopreset" },       // not the home folder
        { "~root", "~root.kelvopreset" },
        { "line\nbreak\ttab", "linebreaktab.kelvopreset" },
        { longName, juce::String::repeatedString ("x", 128) + ".kelvopreset" },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (presets.saveUserPreset (c.name)) << c.name;
        // The path is joined as text because getChildFile takes a name starting with "~" for an
        // absolute path and would look somewhere else.
        EXPECT_TRUE (juce::File (presetsFolder().getFullPathName() + "/" + c.file).existsAsFile()) << c.name;
        // The manager must report the cleaned name, not the one typed, or later lookups by name
        // would miss the file.
        EXPECT_EQ (presets.getCurrentName() + ".kelvopreset", c.file) << c.name;
        EXPECT_FALSE (presets.isEdited()) << c.name;
    }

    // The whole tree is compared, not just the known files, so a stray file anywhere under
    // documents fails. One entry is added per case, which means no two cases may clean up to the
    // same file name. The three folders are listed because the first save creates them.
    juce::StringArray expected;
    for (const auto& c : cases)
        expected.add (juce::String ("Vantrel Engineering/Ploom/Presets/") + c.file);
    expected.addArray ({ "Vantrel Engineering", "Vantrel Engineering/Ploom", "Vantrel Engineering/Ploom/Presets" });
    expected.sort (false);

    EXPECT_EQ (fileNamesIn (documents), expected);
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("~.kelvopreset").exists());

    const auto namesBefore = names (presets);
    // Nothing legal is left of these names: " <> " loses both brackets and the remaining blanks
    // are trimmed away. The save has to be refused before the list changes.
    for (auto bad : { "", "   ", "???", " <> ", "\r\n" })
        EXPECT_FALSE (presets.saveUserPreset (bad)) << bad;
    EXPECT_EQ (names (presets), namesBefore);
}

// Two entries share one name here, and the lookups differ on purpose: the current index takes the
// last match, the user preset at firstUser, while the edited check and revert take the first
// match, the factory preset at 12.
TEST_F (PresetFiles, UserPresetWithFactoryNameIsCurrentButRevertUsesFactory)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();
    // Far enough from the factory length of 800 for the edited check to notice the difference.
    setPlain (processor, "length", 1000.0f);
    ASSERT_TRUE (presets.saveUserPreset ("Swell Pad"));

    EXPECT_EQ (presets.getEntries().size(), (size_t) firstUser + 1);
    EXPECT_EQ (presets.getCurrentIndex(), firstUser); // last match
    EXPECT_TRUE (presets.getEntries()[12].isFactory);

    // The edited check compares with the factory preset (first match): length differs.
    EXPECT_TRUE (presets.isEdited());
    presets.revert();
    EXPECT_EQ (presets.getCurrentIndex(), 12);
    EXPECT_NEAR (plainOf (processor, "length"), 800.0f, 1.0e-2f);

    // Loading by index involves no name lookup, so this reaches the user file that revert passes
    // over.
    presets.loadPreset (firstUser);
    EXPECT_NEAR (plainOf (processor, "length"), 1000.0f, 1.0e-1f);
}

TEST_F (PresetFiles, UserPresetsLoadOverDefaultsAndSurviveDamage)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();

    // Neither the plugin nor the formatVersion attribute is present; such a file must load all the
    // same.
    writePreset ("Partial", R"(<SNAPSHOT description="Only attack"><PARAM id="attack" value="-40"/></SNAPSHOT>)");
    writePreset ("Broken", "<SNAPSHOT><PARAM id=\"attack\"");
    writePreset ("Empty", "");
    writePreset ("Trap", R"(<SNAPSHOT><PARAM id="attack" value="10"/><?x?>text</SNAPSHOT>)"); // hangs JUCE's own parser
    // Well-formed XML with a foreign root tag and bad values. It has to load, each value being
    // repaired or skipped by itself, so one bad entry does not cost the good ones, such as attack.
    writePreset ("Damaged", R"(<OTHER><PARAM id="speed" value="nan"/><PARAM id="length" value="1e300"/>)"
                            R"(<PARAM id="output" value="-inf"/><PARAM id="bypass" value="1"/><PARAM id="unknown" value="5"/>)"
                            R"(<PARAM id="mix"/><param id="clip" value="1"/><PARAM id="sustain" value="-1e2147483648"/>)"
                            R"(<PARAM id="attack" value="33.000000000000000000000000000000000000000000000000001"/></OTHER>)");
    {
        // Valid XML just over 2 MiB, so its size is the only reason to refuse it. The loop
        // overshoots by at most 30 bytes and the closing tag adds 11, which fits in the 64 spare
        // bytes reserved.
        std::string huge = R"(<SNAPSHOT description="big">)";
        huge.reserve (2 * 1024 * 1024 + 64);
        while (huge.size() < 2 * 1024 * 1024)
            huge += R"(<PARAM id="attack" value="77"/>)";
        huge += "</SNAPSHOT>";
        presetsFolder().getChildFile ("Huge.kelvopreset").replaceWithData (huge.data(), huge.size());
    }
    presets.rescan();

    // Joining starts at firstUser, which leaves out the factory names. The sorted order puts Huge
    // at offset 3 and Partial at offset 4 for the two checks below.
    EXPECT_EQ (names (presets).joinIntoString (",", firstUser), "Broken,Damaged,Empty,Huge,Partial,Trap");
    EXPECT_EQ (presets.getEntries()[(size_t) firstUser + 4].description, "Only attack");
    EXPECT_EQ (presets.getEntries()[(size_t) firstUser + 3].description, ""); // too large to be one of ours

    // Moved off its default so that the load has something to reset.
    setPlain (processor, "sustain", 30.0f);
    presets.loadPreset (presets.findFirstEntry ("Partial"));
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), -40.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "sustain"), 0.0f); // not stored: default
    EXPECT_FALSE (presets.isEdited());

    // Files that do not parse change nothing but still become current.
    for (auto name : { "Broken", "Empty", "Huge", "Trap" })
    {
        presets.loadPreset (presets.findFirstEntry (name));
        EXPECT_FLOAT_EQ (plainOf (processor, "attack"), -40.0f) << name;
        EXPECT_EQ (presets.getCurrentName(), name);
        EXPECT_FALSE (presets.isEdited()) << name; // no usable reference
    }

    // Bypass starts at 0 and mix away from its default, so that a bypass taken from the file or a
    // mix left alone would show.
    setPlain (processor, "bypass", 0.0f);
    setPlain (processor, "mix", 40.0f);
    presets.loadPreset (presets.findFirstEntry ("Damaged"));
    // A value that is not finite gives the default: nan becomes 15 here and -inf becomes 0 for
    // output, not the low end of the range. The finite 1e300 is limited to the top instead, 1500.
    EXPECT_NEAR (plainOf (processor, "speed"), 15.0f, 1.0e-3f);
    EXPECT_NEAR (plainOf (processor, "length"), 1500.0f, 1.0e-1f);
    EXPECT_FLOAT_EQ (plainOf (processor, "output"), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "bypass"), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "mix"), 100.0f); // a child without a value is left out
    EXPECT_FLOAT_EQ (plainOf (processor, "clip"), 0.0f);  // only "PARAM" children count
    // The exponent is one more than a 32-bit int can hold; the parameter must still end at a
    // sensible value.
    EXPECT_FLOAT_EQ (plainOf (processor, "sustain"), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 33.0f);
    // The reference for the check comes from the same damaged file, so it needs the same repairs
    // as the load or the preset would look edited at once.
    EXPECT_FALSE (presets.isEdited());
}

TEST_F (PresetFiles, DefaultPresetSavesStartsNewInstancesAndGoesToTrash)
{
    {
        ploom::PloomProcessor processor;
        auto& presets = processor.getPresetManager();
        EXPECT_FALSE (presets.hasDefaultPreset());

        setPlain (processor, "attack", 22.0f);
        // The current name lives in the state tree as this property. A distinct name shows that
        // saving the default does not rename what is loaded.
        processor.getParameterTree().state.setProperty ("presetName", "Something", nullptr);
        ASSERT_TRUE (presets.saveAsDefault());
        EXPECT_TRUE (presets.hasDefaultPreset());
        EXPECT_EQ (presets.getCurrentName(), "Something");
        EXPECT_FALSE (textOf (productFolder().getChildFile ("Default.kelvopreset")).contains ("description"));

        presets.loadDefault();
        EXPECT_EQ (presets.getCurrentName(), "Default");
        EXPECT_FALSE (presets.isEdited());
        setPlain (processor, "attack", 0.0f);
        EXPECT_TRUE (presets.isEdited());
    }

    {
        // A second instance, built after the first is gone, must pick up the file by itself. That
        // first load leaves no undo step, so a user cannot undo back past the start.
        ploom::PloomProcessor processor;
        EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 22.0f);
        EXPECT_EQ (processor.getPresetManager().getCurrentName(), "Default");
        EXPECT_FALSE (processor.getUndoManager().canUndo());
        EXPECT_FALSE (processor.getPresetManager().isEdited());

        const auto saved = juce::MemoryBlock (bytesOf (productFolder().getChildFile ("Default.kelvopreset")));
        ASSERT_TRUE (processor.getPresetManager().resetDefaultToInit());
        EXPECT_FALSE (processor.getPresetManager().hasDefaultPreset());
        EXPECT_EQ (bytesOf (trashFiles().getChildFile ("Default.kelvopreset")), saved);

        // The name is still "Default" and attack is still 22, but with the file gone the reference
        // has attack at 0.
        EXPECT_TRUE (processor.getPresetManager().isEdited()); // Default now means Init
        processor.getPresetManager().loadDefault();
        EXPECT_FLOAT_EQ (plainOf (processor, "attack"), 0.0f);
        EXPECT_TRUE (processor.getPresetManager().resetDefaultToInit()); // nothing left to move
    }
}

TEST_F (PresetFiles, RenameKeepsFavouritePositionAndFollowsCurrentName)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();
    ASSERT_TRUE (presets.saveUserPreset ("Old Name"));
    ASSERT_TRUE (presets.saveUserPreset ("Other"));

    // The user preset is marked between two factory ones, so a rename that removed its key and
    // added the new one at the end would change the order checked below.
    presets.setFavourite (0, true);
    presets.setFavourite (presets.findFirstEntry ("Old Name"), true);
    presets.setFavourite (5, true);
    presets.loadPreset (presets.findFirstEntry ("Old Name"));

    // The slash and the outer blanks go, which turns the name into "NewName".
    ASSERT_TRUE (presets.renameUserPreset (presets.findFirstEntry ("Old Name"), " New/Name "));

    EXPECT_EQ (textOf (favouritesFile()), "F:Punchier Kick\r\nU:NewName\r\nF:Tom Boom\r\n");
    EXPECT_EQ (presets.getCurrentName(), "NewName");
    EXPECT_EQ (presets.getCurrentIndex(), presets.findFirstEntry ("NewName"));
    EXPECT_TRUE (presets.isFavourite (presets.findFirstEntry ("NewName")));
    EXPECT_FALSE (presetsFolder().getChildFile ("Old Name.kelvopreset").exists());
    EXPECT_TRUE (presetsFolder().getChildFile ("NewName.kelvopreset").existsAsFile());

    const auto other = presets.findFirstEntry ("Other");
    const auto otherBytes = bytesOf (presets.getEntries()[(size_t) other].file);
    // The target was created by the rename above, so accepting this would overwrite another
    // preset.
    EXPECT_FALSE (presets.renameUserPreset (other, "NewName")); // exists
    EXPECT_FALSE (presets.renameUserPreset (other, " ? "));     // empty once legal
    EXPECT_FALSE (presets.renameUserPreset (0, "Factory Rename"));
    // The list has 18 entries here, 16 factory and 2 user, so 99 is past the end.
    EXPECT_FALSE (presets.renameUserPreset (99, "Nothing"));
    EXPECT_EQ (bytesOf (presetsFolder().getChildFile ("Other.kelvopreset")), otherBytes);
    EXPECT_EQ (presets.getEntries().size(), (size_t) firstUser + 2);
}

TEST_F (PresetFiles, DeleteMovesFileToTrashAndDropsFavourite)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();
    ASSERT_TRUE (presets.saveUserPreset ("Doomed"));
    // Read before the delete, since afterwards the contents can be compared only with the copy in
    // the trash.
    const auto saved = bytesOf (presetsFolder().getChildFile ("Doomed.kelvopreset"));
    presets.setFavourite (presets.findFirstEntry ("Doomed"), true);
    presets.setFavourite (2, true);

    EXPECT_FALSE (presets.deleteUserPreset (2)); // factory
    ASSERT_TRUE (presets.deleteUserPreset (presets.findFirstEntry ("Doomed")));

    EXPECT_FALSE (presetsFolder().getChildFile ("Doomed.kelvopreset").exists());
    EXPECT_EQ (bytesOf (trashFiles().getChildFile ("Doomed.kelvopreset")), saved);
    EXPECT_EQ (textOf (favouritesFile()), "F:Tighter Room\r\n");
    EXPECT_EQ (presets.getEntries().size(), (size_t) firstUser);
    EXPECT_EQ (presets.getCurrentName(), "Doomed"); // kept until something else loads
    EXPECT_EQ (presets.getCurrentIndex(), -1);
}

TEST_F (PresetFiles, DeleteOnAnAccountWithoutATrashCreatesIt)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();
    ASSERT_TRUE (presets.saveUserPreset ("Gone"));
    const auto saved = bytesOf (presetsFolder().getChildFile ("Gone.kelvopreset"));
    // Removed after the save, so the delete itself has to build the folders again.
    home.getChildFile (".local/share/Trash").deleteRecursively();

    ASSERT_TRUE (presets.deleteUserPreset (firstUser));
    EXPECT_FALSE (presetsFolder().getChildFile ("Gone.kelvopreset").exists());
    EXPECT_EQ (bytesOf (trashFiles().getChildFile ("Gone.kelvopreset")), saved);
    // The freedesktop.org trash keeps a .trashinfo file beside each item, recording where it came
    // from; without it a desktop could not restore the preset.
    EXPECT_TRUE (home.getChildFile (".local/share/Trash/info/Gone.kelvopreset.trashinfo").existsAsFile());
}

TEST_F (PresetFiles, DeleteThatTheSystemRefusesKeepsTheFileAndFavourite)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();
    ASSERT_TRUE (presets.saveUserPreset ("Kept"));
    presets.setFavourite (firstUser, true);

    // A data folder that is a file: no trash can be made there.
    const auto blocker = home.getChildFile ("not-a-folder");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // The environment belongs to the whole process, so the old value is put back straight after
    // the delete. Keep ASSERT out of the lines between: it would return early and leave later
    // tests with the blocked folder.
    setenv ("XDG_DATA_HOME", blocker.getFullPathName().toRawUTF8(), 1);

    EXPECT_FALSE (presets.deleteUserPreset (firstUser));
    setenv ("XDG_DATA_HOME", dataHome.toRawUTF8(), 1);

    EXPECT_TRUE (presetsFolder().getChildFile ("Kept.kelvopreset").existsAsFile());
    // The favourite may be dropped only once the file has really moved, otherwise a refused delete
    // would lose it.
    EXPECT_TRUE (presets.isFavourite (firstUser));
}

TEST_F (PresetFiles, FavouritesFileHasExactBytes)
{
    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();

    presets.setFavourite (12, true);
    presets.setFavourite (0, true);
    presets.setFavourite (0, true); // already held: no change
    // Keys are kept in the order they were marked, not in list order. The size is 13 + 17 = 30
    // bytes, given explicitly so that the literal's closing zero is not compared.
    EXPECT_EQ (bytesOf (favouritesFile()), juce::MemoryBlock ("F:Swell Pad\r\nF:Punchier Kick\r\n", 30));

    presets.setFavourite (12, false);
    presets.setFavourite (0, false);
    // An empty list is still written, as a single line end of two bytes.
    EXPECT_EQ (bytesOf (favouritesFile()), juce::MemoryBlock ("\r\n", 2));
    // An index outside the list has no key and must not add a blank line.
    presets.setFavourite (-1, true);
    EXPECT_EQ (bytesOf (favouritesFile()), juce::MemoryBlock ("\r\n", 2));
}

TEST_F (PresetFiles, FavouritesFileIsReadTolerantlyAndUnknownKeysSurvive)
{
    productFolder().createDirectory();
    // Mixes a byte order mark, blank lines and all three line ends: CRLF, LF and a lone CR. The
    // literal is split after the mark because the "F" that follows would otherwise be read as part
    // of the hex escape. The size passed below leaves out the closing zero.
    const char text[] = "\xEF\xBB\xBF" "F:Tom Boom\r\n\r\n   \nU:Ghost\rF:Swell Pad\nX:unknown\r\n";
    favouritesFile().replaceWithData (text, sizeof (text) - 1);

    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();

    EXPECT_EQ (presets.getFavourites(), juce::StringArray ({ "F:Tom Boom", "U:Ghost", "F:Swell Pad", "X:unknown" }));
    EXPECT_TRUE (presets.isFavourite (presets.findFirstEntry ("Tom Boom")));
    EXPECT_TRUE (presets.isFavourite (presets.findFirstEntry ("Swell Pad")));
    // Rows 0 to 2 are the Favourites header, Tom Boom and Swell Pad, so the next header must be at
    // 3; a row for an unknown key would push it down.
    EXPECT_EQ (kelvo::PresetList::buildRows (presets, "")[3].text, "Drums"); // Ghost and X:unknown show nowhere

    // Keys that name no preset stay in the rewritten file and count again once the preset exists.
    presets.setFavourite (0, true);
    // The rewrite drops the mark and the blank lines, settles on CRLF and adds the new key at the
    // end.
    EXPECT_EQ (textOf (favouritesFile()), "F:Tom Boom\r\nU:Ghost\r\nF:Swell Pad\r\nX:unknown\r\nF:Punchier Kick\r\n");

    ASSERT_TRUE (presets.saveUserPreset ("Ghost"));
    EXPECT_TRUE (presets.isFavourite (presets.findFirstEntry ("Ghost")));
}

TEST_F (PresetFiles, FileSystemFailuresReturnFalseAndChangeNothing)
{
    // A plain file where the folders should be: nothing can be created below it.
    ASSERT_TRUE (documents.createDirectory());
    ASSERT_TRUE (documents.getChildFile ("Vantrel Engineering").replaceWithText ("in the way"));

    ploom::PloomProcessor processor;
    auto& presets = processor.getPresetManager();
    // Gives a known current preset, so a failed save that changed the name or index would be seen.
    presets.loadPreset (3);
    const auto before = names (presets);

    EXPECT_FALSE (presets.saveUserPreset ("Nowhere"));
    EXPECT_FALSE (presets.saveAsDefault());
    EXPECT_EQ (presets.getCurrentName(), "Fat Sustain");
    EXPECT_EQ (presets.getCurrentIndex(), 3);
    EXPECT_EQ (names (presets), before);
    EXPECT_FALSE (presets.hasDefaultPreset());

    // Favourites stay in memory for this instance.
    presets.setFavourite (1, true);
    EXPECT_TRUE (presets.isFavourite (1));
    EXPECT_EQ (textOf (documents.getChildFile ("Vantrel Engineering")), "in the way");
}
