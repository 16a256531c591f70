/*
 * Works the preset browser with mouse clicks and key presses on an editor in a real window, then
 * checks the panel, the preset manager and the parameters. A test usually prepares the presets,
 * opens the panel from the header's field, sends input through the fixture's helpers and lets the
 * message loop run before it looks at the result. The panel can disappear in between, so it is
 * looked up afresh through browser(). Numbers given to the preset manager are positions in its
 * list of entries, while row numbers count section headers too.
 */
#include "ploom/plugin/PloomProcessor.h"
#include "support/ShellTestSupport.h"

#include "kelvo/presets/DesktopTrash.h"
#include "kelvo/ui/shell/EditorSettings.h"
#include "kelvo/ui/shell/PresetBrowser.h"

namespace kelvo::test
{

// The browser as the user meets it: opened from the preset field of an editor on screen.
class UiBrowser : public ProcessorFixtureOf<ploom::PloomProcessor>
{
protected:
    // Runs before SetUp(), so the skin is already chosen when the editor is built. `userFiles` is
    // a member and therefore constructed before this body.
    UiBrowser() { EditorSettings::getInstance()->setSkin (Skin::studio); }

    void SetUp() override
    {
        KELVO_REQUIRE_DISPLAY();
        editor = std::make_unique<ShellEditor> (processor, true);
        host = std::make_unique<HostWindow> (*editor);
    }

    void TearDown() override
    {
        // The window was given a reference to the editor, so it has to go first.
        host.reset();
        editor.reset();
    }

    PresetManager& presets() { return processor.getPresetManager(); }
    HeaderBar& header() { return editor->getHeader(); }
    // Null while no panel is open. Ask again after anything that may close it instead of keeping
    // the pointer.
    PresetBrowser* browser() { return header().getActions().getBrowser(); }

    // Opens the "More..." menu. The screen's pointer rests beside the window (HostWindow), away
    // from the menu, which would highlight the item under it: only the keys choose.
    void openMoreMenu()
    {
        // The keys at the panel's foot go by position: 0 "Default", 1 "Init", 2 "Revert", 3
        // "Save...", 4 "More...".
        clickCentre (browser()->getKey (4));
        pumpMessages (50);
    }

    PresetBrowser& open()
    {
        // Expects a closed panel, because a click on the field while the panel is open closes it.
        clickCentre (header().getPresetField());

        // GoogleTest's ASSERT macros need a function that returns void. The exception fails the
        // test just the same, before a null pointer is dereferenced.
        if (browser() == nullptr)
            throw std::runtime_error ("the browser did not open");

        return *browser();
    }

    void type (const juce::String& text)
    {
        // Keys go straight to the search box, whatever has the focus. The third argument is the
        // character the text editor inserts; the text is added to what the box already holds.
        for (auto c : text)
            browser()->getSearchBox().keyPressed (juce::KeyPress (c, {}, c));

        pumpMessages (50); // the text editor reports changes asynchronously
    }

    void press (int keyCode, int times = 1)
    {
        // Does not run the message loop, so a caller that expects the panel to close or a preset
        // to load pumps messages afterwards.
        for (int i = 0; i < times; ++i)
            browser()->getSearchBox().keyPressed (juce::KeyPress (keyCode));
    }

    // The rows as text: "# " before section headers.
    juce::StringArray rows()
    {
        juce::StringArray texts;

        for (const auto& row : browser()->getRows())
            texts.add ((row.isHeader ? "# " : "") + row.text);

        return texts;
    }

    juce::String selectedName()
    {
        // The selected entry, or -1 for none. A favourite has two rows with the same entry, so
        // tests that must tell them apart compare getSelectedRow() instead.
        const auto entry = browser()->getSelected();
        return entry >= 0 ? presets().getEntries()[(size_t) entry].name : juce::String ("(none)");
    }

    // Clicks a row of the list, on its name or on its star.
    void clickRow (int row, bool onStar)
    {
        auto& list = browser()->getList();
        // A row outside the visible part would be clicked outside the list, so it is scrolled into
        // view before its position is read.
        list.scrollToEnsureRowIsOnscreen (row);
        const auto area = list.getRowPosition (row, true).toFloat();
        // The star sits at the right end of the row, so 15 pixels in from that edge hits it; 40
        // pixels from the left lands on the name.
        click (list, { onStar ? area.getRight() - 15.0f : area.getX() + 40.0f, area.getCentreY() });
        pumpMessages (50);
    }

    // Declared ahead of the editor and the window, so it is destroyed after them.
    ScopedUserFiles userFiles;
    std::unique_ptr<ShellEditor> editor;
    std::unique_ptr<HostWindow> host;
};

TEST_F (UiBrowser, OpensOnTheLoadedPreset)
{
    const struct
    {
        int loaded; // -1: Init
        const char* selected;
    } cases[] = { { 9, "Acoustic Pluck" }, { 12, "Swell Pad" }, { -1, "Punchier Kick" } };

    // Init has no row of its own, so the last case falls back to the first preset row.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.selected);

        if (c.loaded >= 0)
            presets().loadPreset (c.loaded);
        else
            presets().loadInit();

        open();
        EXPECT_EQ (selectedName(), c.selected);

        auto& list = browser()->getList();
        // The position is relative to the list's top left corner with scrolling counted in, so a
        // row scrolled out of sight lies outside the local bounds.
        const auto row = list.getRowPosition (browser()->getSelectedRow(), true);
        EXPECT_TRUE (list.getLocalBounds().contains (row)) << "scrolled into view";

        // Closes the panel again, so that the next open() finds it closed.
        clickCentre (header().getPresetField());
    }
}

TEST_F (UiBrowser, SearchListsMatchesWithFavouritesFirst)
{
    open();
    EXPECT_EQ (rows()[0], "# Drums");

    type ("bass");
    // While searching, one header with the number of matches replaces the section headers.
    EXPECT_EQ (rows(), juce::StringArray ("# 2 presets", "Bass Definition", "Bass Sustain Lift"));
    EXPECT_EQ (selectedName(), "Bass Definition");

    // Marking a favourite while the search is on reorders the matches at once; the preset still
    // appears once and the count stays 2.
    presets().setFavourite (10, true); // "Bass Sustain Lift"
    pumpMessages (50);
    EXPECT_EQ (rows(), juce::StringArray ("# 2 presets", "Bass Sustain Lift", "Bass Definition"));

    // Added to the text already there, so the search is now "bass zzz".
    type (" zzz");
    EXPECT_EQ (rows(), juce::StringArray ("# No presets match"));
    EXPECT_EQ (browser()->getSelected(), -1);
    press (juce::KeyPress::downKey);
    // The header is the sole row left, and the down key must not select it.
    EXPECT_EQ (browser()->getSelected(), -1);

    // Return with nothing selected loads nothing and closes.
    press (juce::KeyPress::returnKey);
    pumpMessages (50);
    EXPECT_EQ (browser(), nullptr);
    EXPECT_EQ (presets().getCurrentName(), "Default");
}

TEST_F (UiBrowser, KeysMoveTheSelectionAndStopAtTheEnds)
{
    presets().loadPreset (1); // "Snare Crack", the second preset row
    open();
    // Taken after the panel has opened, so the comparison below covers the key presses alone.
    const auto before = processor.captureSettings().toXmlString();

    // Steps count presets, not rows. In list order "Drums" holds presets 0 to 8, so 9 down from
    // "Punchier Kick" is 9, "Soften Picking". A page is 8 presets: 9 + 8 = 17 stops at the last,
    // 15, "Swell Pad", and 15 - 8 = 7 is "Kick-Led Bus".
    const struct
    {
        int key, times;
        const char* selected;
    } steps[] = {
        { juce::KeyPress::upKey, 1, "Punchier Kick" },
        { juce::KeyPress::upKey, 1, "Punchier Kick" },     // the first stays
        { juce::KeyPress::pageUpKey, 1, "Punchier Kick" },
        { juce::KeyPress::downKey, 9, "Soften Picking" },   // over the "Guitar" header
        { juce::KeyPress::pageDownKey, 1, "Swell Pad" },    // 8 presets on would pass the last
        { juce::KeyPress::downKey, 1, "Swell Pad" },        // the last stays
        { juce::KeyPress::pageDownKey, 1, "Swell Pad" },
        { juce::KeyPress::pageUpKey, 1, "Kick-Led Bus" },   // 8 back
    };

    for (const auto& s : steps)
    {
        press (s.key, s.times);
        EXPECT_EQ (selectedName(), s.selected);
    }

    // Gives a load that was merely posted the chance to happen before the settings are compared.
    pumpMessages (50);
    EXPECT_EQ (processor.captureSettings().toXmlString(), before) << "moving loads nothing";
    EXPECT_EQ (presets().getCurrentName(), "Snare Crack");

    press (juce::KeyPress::returnKey);
    pumpMessages (50);
    EXPECT_EQ (presets().getCurrentName(), "Kick-Led Bus");
    EXPECT_EQ (browser(), nullptr);
}

TEST_F (UiBrowser, FavouriteMovesThroughBothOfItsRows)
{
    presets().setFavourite (0, true); // "Punchier Kick", listed under "Favourites" and "Drums"
    open();
    EXPECT_EQ (rows()[0], "# Favourites");
    EXPECT_EQ (rows()[3], "Punchier Kick");

    ASSERT_EQ (browser()->getSelectedRow(), 1) << "nothing loaded: the first preset row";

    // The rows are 0 "# Favourites", 1 "Punchier Kick", 2 "# Drums", 3 "Punchier Kick", 4 "Snare
    // Crack". Down from 1 skips the header to 3, the same preset again. A selection remembered by
    // preset instead of by row would get stuck between 1 and 3.
    const std::pair<int, int> steps[] = { { juce::KeyPress::downKey, 3 }, { juce::KeyPress::downKey, 4 },
                                          { juce::KeyPress::upKey, 3 }, { juce::KeyPress::upKey, 1 },
                                          { juce::KeyPress::upKey, 1 } };

    for (const auto& [key, row] : steps)
    {
        press (key);
        EXPECT_EQ (browser()->getSelectedRow(), row);
    }
}

TEST_F (UiBrowser, StarTogglesAFavouriteAndANameClickLoads)
{
    open();
    const auto tom = browser()->rowOf (5); // "Tom Boom"
    // Row 0 is a section header, so a preset's row is at least 1.
    ASSERT_GT (tom, 0);

    auto& list = browser()->getList();
    moveMouse (list, list.getRowPosition (tom, true).getCentre().toFloat());
    // Hovering reports the preset's number, not its row.
    EXPECT_EQ (browser()->getHovered(), 5);
    moveMouse (list, list.getRowPosition (0, true).getCentre().toFloat());
    EXPECT_EQ (browser()->getHovered(), -1) << "a section header is not hovered";
    moveMouse (*editor, { 5.0f, 300.0f });
    EXPECT_EQ (browser()->getHovered(), -1);

    clickRow (tom, true);
    EXPECT_TRUE (presets().isFavourite (5));
    EXPECT_EQ (presets().getCurrentIndex(), -1) << "the star loads nothing";
    EXPECT_EQ (rows()[0], "# Favourites");
    EXPECT_EQ (rows()[1], "Tom Boom");
    EXPECT_EQ (selectedName(), "Tom Boom");
    // rowOf() gives the first row of a preset, now row 1 under "Favourites". "# Drums" follows at
    // 2 and its presets start at 3, which puts "Tom Boom", the sixth of them, at 8 = 1 + 7.
    EXPECT_EQ (browser()->getSelectedRow(), browser()->rowOf (5) + 7) << "the selection stays in its section";

    clickRow (browser()->getSelectedRow(), false);
    EXPECT_EQ (presets().getCurrentName(), "Tom Boom");
    EXPECT_NE (browser(), nullptr) << "loading leaves the panel open";

    // This time the star is clicked in the "Favourites" row. With its last preset gone, that
    // section disappears and "# Drums" is on top again.
    clickRow (browser()->rowOf (5), true);
    EXPECT_FALSE (presets().isFavourite (5));
    EXPECT_EQ (rows()[0], "# Drums");
}

TEST_F (UiBrowser, RevertIsActiveOnlyWhileEdited)
{
    presets().loadPreset (6); // "Soften Picking": attack -45 %
    // Changed after the load, which is what makes the preset count as edited.
    setPlain ("attack", 20.0f);
    open();
    auto& revert = browser()->getKey (2);
    // Checks that position 2 is still the key meant here, as the keys are picked by number.
    ASSERT_EQ (revert.getTitle(), "Revert");
    EXPECT_TRUE (revert.isActive());

    clickCentre (revert);
    pumpMessages (50);
    // Back to the preset's own -45, not to the parameter's default of 0.
    EXPECT_FLOAT_EQ (plain ("attack"), -45.0f);
    EXPECT_FALSE (revert.isActive());
    EXPECT_EQ (revert.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_NE (browser(), nullptr);
}

TEST_F (UiBrowser, FootKeysLoadOrCloseThePanel)
{
    setPlain ("sustain", 30.0f);
    open();

    clickCentre (browser()->getKey (1)); // "Init"
    pumpMessages (50);
    EXPECT_EQ (presets().getCurrentName(), "Init");
    EXPECT_FLOAT_EQ (plain ("sustain"), 0.0f);

    clickCentre (browser()->getKey (0)); // "Default"
    pumpMessages (50);
    EXPECT_EQ (presets().getCurrentName(), "Default");
    ASSERT_NE (browser(), nullptr) << "loading leaves the panel open";

    clickCentre (browser()->getKey (3)); // "Save..."
    pumpMessages (50);
    EXPECT_EQ (browser(), nullptr);
    ASSERT_NE (header().getActions().getPrompt(), nullptr);
    EXPECT_EQ (header().getActions().getPrompt()->getName(), "Save preset");
    // Called through juce::Component, where keyPressed() is public; being virtual, it still
    // reaches the prompt's own handler.
    static_cast<juce::Component*> (header().getActions().getPrompt())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessages (50);

    open();
    press (juce::KeyPress::escapeKey);
    pumpMessages (50);
    EXPECT_EQ (browser(), nullptr);
}

TEST_F (UiBrowser, MoreMenuActsOnTheLoadedPreset)
{
    ASSERT_TRUE (presets().saveUserPreset ("Alpha"));
    ASSERT_TRUE (presets().saveUserPreset ("Beta"));
    const auto alpha = presets().getPresetsFolder().getChildFile ("Alpha.kelvopreset");
    // Read before the file is deleted, to compare with the copy in the trash.
    const auto alphaText = alpha.loadFileAsString();
    presets().loadPreset (presets().findFirstEntry ("Alpha"));

    open();
    // Separates the selected preset from the loaded one: the menu must name "Alpha" although
    // "Beta" is highlighted.
    press (juce::KeyPress::downKey);
    ASSERT_EQ (selectedName(), "Beta") << "another row is selected";

    const auto trashWord = "(to " + DesktopTrash::getName() + ")";
    EXPECT_EQ (describeMenu (browser()->createActionsMenu()),
               juce::StringArray ("Add \"Alpha\" to favourites", "Rename \"Alpha\"...", "Delete \"Alpha\" " + trashWord, "---",
                                  "Use current settings as Default", "Show presets folder"));

   #if ! (JUCE_WINDOWS || JUCE_MAC)
    const auto trash = DesktopTrash::getHomeTrash();
    ASSERT_FALSE (trash.exists()) << "a fresh account has no trash folder yet";
   #endif

    openMoreMenu();
    ASSERT_TRUE (isMenuOpen());
    // The first down key highlights the first item, so three of them reach the third, "Delete",
    // and Return chooses it.
    pressInMenu ({ juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey });
    pumpMessages (100);

    EXPECT_FALSE (alpha.exists());
    EXPECT_TRUE (presets().getPresetsFolder().getChildFile ("Beta.kelvopreset").existsAsFile());
    ASSERT_NE (browser(), nullptr) << "deleting leaves the panel open";
    EXPECT_FALSE (rows().contains ("Alpha"));
    EXPECT_TRUE (rows().contains ("Beta"));

   #if ! (JUCE_WINDOWS || JUCE_MAC)
    // In the desktop's trash, with what a file manager needs to put it back.
    EXPECT_EQ (trash.getChildFile ("files/Alpha.kelvopreset").loadFileAsString(), alphaText);
    const auto info = trash.getChildFile ("info/Alpha.kelvopreset.trashinfo").loadFileAsString();
    // Compares the start of the text alone, since the date that follows changes from run to run.
    EXPECT_TRUE (info.startsWith ("[Trash Info]\nPath=" + DesktopTrash::escapePath (alpha.getFullPathName()) + "\nDeletionDate="))
        << info;
   #endif
}

TEST_F (UiBrowser, ResetDefaultToInitIsOfferedOnlyWithADefaultFile)
{
    setPlain ("attack", 40.0f);
    open();
    // No saved or factory preset is loaded, so the items that act on one are missing.
    EXPECT_EQ (describeMenu (browser()->createActionsMenu()),
               juce::StringArray ("Use current settings as Default", "Show presets folder"));

    openMoreMenu();
    pressInMenu ({ juce::KeyPress::downKey, juce::KeyPress::returnKey }); // "Use current settings as Default"
    pumpMessages (100);
    EXPECT_TRUE (presets().hasDefaultPreset());
    EXPECT_EQ (presets().getCurrentName(), "Default");
    // Saving the current settings as the default must leave them as they are.
    EXPECT_FLOAT_EQ (plain ("attack"), 40.0f);
    EXPECT_TRUE (describeMenu (browser()->createActionsMenu()).contains ("Reset Default to Init"));

    openMoreMenu();
    // The reset item now stands second, between the two that were there before.
    pressInMenu ({ juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey });
    pumpMessages (100);
    EXPECT_FALSE (presets().hasDefaultPreset());

    // With the file gone, loading the default gives Init's values, so attack drops from 40 to 0.
    presets().loadDefault();
    EXPECT_FLOAT_EQ (plain ("attack"), 0.0f);
}

TEST_F (UiBrowser, ClicksElsewhereInThePluginWindowClose)
{
    juce::Component hostsOwnWindow;
    hostsOwnWindow.setBounds (900, 100, 200, 200);
    // Makes the component a desktop window of its own, outside the editor's window though in the
    // same process.
    hostsOwnWindow.addToDesktop (0);
    hostsOwnWindow.setVisible (true);

    open();
    clickCentre (hostsOwnWindow);
    // A point near the panel's own left edge.
    click (*browser(), { 4.0f, 20.0f });
    pumpMessages (50);
    EXPECT_NE (browser(), nullptr) << "clicks in another window or on the panel leave it open";

    // A control of the editor outside the panel: this click has to close it.
    clickCentre (*editor->knob);
    pumpMessages (50);
    EXPECT_EQ (browser(), nullptr);

    open();
    clickCentre (*findByTitle (header(), "Next preset"));
    pumpMessages (50);
    EXPECT_EQ (browser(), nullptr) << "the header's other controls count as outside";
}

} // namespace kelvo::test
