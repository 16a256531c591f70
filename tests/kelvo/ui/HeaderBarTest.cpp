/*
 * Tests the header bar's preset field, control layout, settings menu, preset browser, save prompt
 * and undo and A/B buttons. Menus and geometry are read straight from the objects, while tests of
 * clicks and focus put a ShellEditor in a host window and pump messages before looking at the
 * result. The header's actions object owns the flow between them: a click on the field or on Save
 * leads to a browser or prompt that is then fetched from it. The skin choice and the user's files
 * are shared state, so the fixture holds a scoped object for each.
 */
#include "support/ShellTestSupport.h"

#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/shell/EditorSettings.h"
#include "kelvo/ui/shell/ForcedSkin.h"
#include "kelvo/ui/shell/PresetBrowser.h"

namespace kelvo::test
{

class UiHeader : public ProcessorFixture
{
protected:
    // The body runs after both scoped members are constructed, so they are already in place when
    // the skin is changed.
    UiHeader() { EditorSettings::getInstance()->setSkin (Skin::studio); }

    ScopedSkinChoice skins;
    ScopedUserFiles userFiles;

    // Lists the top level of the presets folder only. The order of the files is not fixed, so
    // compare the result with at most one name.
    juce::StringArray presetFiles()
    {
        juce::StringArray names;

        for (const auto& f : processor.getPresetManager().getPresetsFolder().findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());

        return names;
    }
};

TEST_F (UiHeader, PresetFieldShortensLongNamesToFitWithTheEditedMark)
{
    PresetField field;
    field.setBounds (0, 0, 238, 34);
    const auto area = field.getTextArea();
    EXPECT_EQ (area, juce::Rectangle<float> (10.0f, 0.0f, 202.0f, 34.0f)) << "less the chevron and its gap";

    const auto nameFont = textFont (14.0f, 1);
    // The mark has its own font size and weight, so its width cannot be taken from the name's
    // font.
    const auto markSpace = textFont (15.0f, 3).getStringWidthFloat ("*") + 3.0f;
    const auto width = [&] (const juce::String& s) { return nameFont.getStringWidthFloat (s); };

    // The names cover one that is short, some that are near or over the limit, one with double
    // spaces where the cut may land, and one without any space.
    for (const juce::String name : { "Punchier Kick", "Bass Sustain Lift for Sunday", "Bass Sustain Lift for the Sunday Session",
                                     "Take  two  of  a  very  long  and  spacious  name", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW" })
    {
        for (const bool edited : { false, true })
        {
            SCOPED_TRACE (name + (edited ? " *" : ""));
            field.show (name, edited);
            const auto shown = field.getShownName();
            // An edited name gives up the mark's space twice, so a name that fits untouched may
            // still be shortened once it is edited.
            const auto available = area.getWidth() - (edited ? 2.0f * markSpace : 0.0f);

            if (width (name) <= available)
            {
                EXPECT_EQ (shown, name);
                continue;
            }

            ASSERT_TRUE (shown.endsWith ("..."));
            const auto kept = shown.dropLastCharacters (3);
            EXPECT_TRUE (name.startsWith (kept));
            EXPECT_FALSE (kept.endsWithChar (' ')) << "trailing spaces go before the dots";
            EXPECT_LE (width (shown), available) << "the name and the mark fit";

            // No more than necessary was cut: one more (non-space) character would not fit.
            auto next = kept.length();
            // Spaces are skipped because the field drops them before the dots. With "Take" kept
            // from "Take  two", next moves from 4 to 6 and the width tested is that of "Take
            // t...".
            while (next < name.length() && name[next] == ' ')
                ++next;
            EXPECT_GT (width (name.substring (0, next + 1) + "..."), available);
        }
    }
}

TEST_F (UiHeader, ControlsDoNotOverlapOnAnySkin)
{
    for (const auto skin : { Skin::instrument, Skin::studio, Skin::night })
    {
        // Set before the editor is built, so that its header is laid out under this skin.
        forcedSkin = skin;
        ShellEditor editor (processor);
        const auto& controls = editor.getHeader().getChildren();
        // Stops the test if the number of controls changes, so the pair loop cannot pass on an
        // empty header. Ten controls make 45 pairs, each compared once.
        ASSERT_EQ (controls.size(), 10);

        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE (controls[i]->getBounds().intersects (controls[j]->getBounds()))
                    << (int) skin << ": " << controls[i]->getTitle() << " and " << controls[j]->getTitle();
    }
}

TEST_F (UiHeader, SettingsMenuTicksTheNearestSizeAndOffersASkinOnlyWhenNoneIsForced)
{
    HeaderBar header (processor);

    // A tick needs a close match, not just the nearest entry: 1.49 is 0.01 from 150% and ticks it,
    // while 1.47 is 0.03 away and ticks nothing.
    const struct
    {
        float scale;
        const char* ticked;
    } sizes[] = { { 1.49f, "150%" }, { 1.47f, nullptr }, { 1.0f, "100%" }, { 0.6f, nullptr }, { 2.01f, "200%" } };

    for (const auto& c : sizes)
    {
        SCOPED_TRACE (c.scale);
        processor.setUiScale (c.scale);
        // Built anew for each scale, since the tick is set when the menu is created.
        const auto menu = header.getActions().createSettingsMenu();
        const auto* sizeMenu = findSubMenu (menu, "Interface size");
        ASSERT_NE (sizeMenu, nullptr);

        juce::StringArray expected { "75%", "100%", "125%", "150%", "175%", "200%" };

        if (c.ticked != nullptr)
            expected.set (expected.indexOf (c.ticked), juce::String ("[x] ") + c.ticked);

        EXPECT_EQ (describeMenu (*sizeMenu), expected);
    }

    EXPECT_EQ (describeMenu (header.getActions().createSettingsMenu()),
               juce::StringArray ("Transient Shaper  v1.1.0", "Interface size>", "Skin>", "Load Default preset"));

    // The hook's items land between the sizes and the preset entry, and forcing a skin removes the
    // "Skin" submenu in the same menu.
    header.getActions().extraSettingsItems = [] (juce::PopupMenu& menu) { menu.addSubMenu ("Colour", juce::PopupMenu()); };
    forcedSkin = Skin::night;
    EXPECT_EQ (describeMenu (header.getActions().createSettingsMenu()),
               juce::StringArray ("Transient Shaper  v1.1.0", "Interface size>", "Colour>", "Load Default preset"));

    ProductInfo uncategorised;
    uncategorised.name = "Some Plug-in";
    EXPECT_EQ (uncategorised.categoryOrName(), "Some Plug-in") << "a product without a category shows its name";
}

TEST_F (UiHeader, PresetFieldTogglesTheBrowserUnderTheNavigation)
{
    KELVO_REQUIRE_DISPLAY();
    ShellEditor editor (processor);
    HostWindow host (editor);
    auto& header = editor.getHeader();

    clickCentre (header.getPresetField());
    ASSERT_NE (header.getActions().getBrowser(), nullptr);
    EXPECT_EQ (header.getActions().getBrowser()->getParentComponent(), &editor.getContent());
    // 400 pixels wide and centred in 820: (820 - 400) / 2 = 210.
    EXPECT_EQ (header.getActions().getBrowser()->getBounds(), juce::Rectangle<int> (210, 48, 400, 430));
    EXPECT_TRUE (header.getActions().getBrowser()->getSearchBox().hasKeyboardFocus (false));

    // The second click must close the browser and not open a new one. Pumping messages afterwards
    // would reveal a reopening that was merely queued.
    clickCentre (header.getPresetField());
    EXPECT_EQ (header.getActions().getBrowser(), nullptr);
    pumpMessages (50);
    EXPECT_EQ (header.getActions().getBrowser(), nullptr);
}

TEST_F (UiHeader, BrowserFitsSmallWindows)
{
    // A width of 300 leaves 8 pixels on either side, hence 284. At a height of 250 only 202 pixels
    // remain below y = 48, yet 220 are expected, so the height does not shrink below that.
    const struct
    {
        int width, height;
        juce::Rectangle<int> bounds;
    } cases[] = { { 300, 560, { 8, 48, 284, 430 } }, { 300, 250, { 8, 48, 284, 220 } }, { 820, 600, { 210, 48, 400, 430 } } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        juce::Component parent;
        parent.setSize (c.width, c.height);
        HeaderBar header (processor);
        parent.addAndMakeVisible (header);
        header.setBounds (0, 0, c.width, 52);

        // The header needs its parent and its bounds by now, because the browser becomes placed
        // according to the window's size.
        header.getActions().showPresetBrowser();
        ASSERT_NE (header.getActions().getBrowser(), nullptr);
        EXPECT_EQ (header.getActions().getBrowser()->getBounds(), c.bounds);
    }
}

TEST_F (UiHeader, OnlyAConfirmedNonBlankNameIsSaved)
{
    KELVO_REQUIRE_DISPLAY();

    // The one case that saves comes last: the folder is shared by all cases and its whole content
    // is compared, so a file saved earlier would spoil the following ones. Its result also shows
    // that outer spaces and the question mark are removed from the name.
    const struct
    {
        const char* typed;
        int key;
        const char* saved;
    } cases[] = { { "My Kick", juce::KeyPress::escapeKey, nullptr },
                  { "   ", juce::KeyPress::returnKey, nullptr },
                  { "", juce::KeyPress::returnKey, nullptr },
                  { "  My Kick? ", juce::KeyPress::returnKey, "My Kick.kelvopreset" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        ShellEditor editor (processor);
        HostWindow host (editor);

        clickCentre (*findByTitle (editor.getHeader(), "Save"));
        auto* prompt = editor.getHeader().getActions().getPrompt();
        ASSERT_NE (prompt, nullptr);
        EXPECT_EQ (prompt->getTextEditorContents ("text"), "Default") << "starts from the current name";

        prompt->getTextEditor ("text")->setText (c.typed);
        // Called through juce::Component, where keyPressed is public.
        static_cast<juce::Component*> (prompt)->keyPressed (juce::KeyPress (c.key));
        // The prompt closes through the message queue, so neither its absence nor the saved file
        // can be checked before this.
        pumpMessages (100);

        EXPECT_EQ (editor.getHeader().getActions().getPrompt(), nullptr);
        EXPECT_EQ (presetFiles(), c.saved != nullptr ? juce::StringArray (c.saved) : juce::StringArray());
    }

    EXPECT_EQ (processor.getPresetManager().getCurrentName(), "My Kick");
}

TEST_F (UiHeader, ButtonsDriveUndoAndTheABComparison)
{
    KELVO_REQUIRE_DISPLAY();
    ShellEditor editor (processor);
    HostWindow host (editor);
    auto& header = editor.getHeader();
    auto& undo = *dynamic_cast<IconButton*> (findByTitle (header, "Undo"));
    auto& redo = *dynamic_cast<IconButton*> (findByTitle (header, "Redo"));
    auto& chipA = *dynamic_cast<ToggleChip*> (findByTitle (header, "A"));
    auto& chipB = *dynamic_cast<ToggleChip*> (findByTitle (header, "B"));

    EXPECT_FALSE (undo.isClickable());
    EXPECT_TRUE (chipA.isOn());

    // The gesture around the change makes it a complete edit, which undo can take back in one
    // click.
    auto& attack = param ("attack");
    attack.beginChangeGesture();
    attack.setValueNotifyingHost (0.9f);
    attack.endChangeGesture();
    pumpMessages (50);
    EXPECT_TRUE (undo.isClickable());
    EXPECT_FALSE (redo.isClickable());

    clickCentre (undo);
    pumpMessages (50);
    // The parameter started at its default, so undoing the single edit returns there.
    EXPECT_NEAR (attack.getValue(), attack.getDefaultValue(), 1e-6f);
    EXPECT_TRUE (redo.isClickable());

    clickCentre (chipB);
    pumpMessages (50);
    // Slots count from zero: A is 0 and B is 1.
    EXPECT_EQ (processor.getABCompare().getActive(), 1);
    EXPECT_TRUE (chipB.isOn());
    EXPECT_FALSE (chipA.isOn());

    // A click on the chip already on keeps it on.
    clickCentre (chipB);
    pumpMessages (50);
    EXPECT_EQ (processor.getABCompare().getActive(), 1);
    EXPECT_TRUE (chipB.isOn());
}

} // namespace kelvo::test
