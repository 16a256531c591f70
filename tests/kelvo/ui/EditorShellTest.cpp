/*
 * Opens the shell editor on the fixture's processor and checks its size, skin, settings menu,
 * footer chips and repainting. The design is a fixed 820 by 560, and one scale, also stored in the
 * processor, maps it to the window. Tests that need real input or painting put the editor in a
 * HostWindow and pump messages, because menus, resize correction and chip refresh come later than
 * the call that causes them.
 */
#include "support/ShellTestSupport.h"

#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/shell/EditorSettings.h"
#include "kelvo/ui/shell/ForcedSkin.h"

namespace kelvo::test
{

class UiShell : public ProcessorFixture
{
protected:
    // Google Test builds the fixture anew for each test, so each one starts with the instrument
    // skin stored. Coordinates expected below depend on it.
    UiShell() { EditorSettings::getInstance()->setSkin (Skin::instrument); }

    ScopedSkinChoice skins;

    // Where the content's corners land in the editor: the design is scaled and letterboxed.
    static juce::Rectangle<int> contentArea (ShellEditor& editor)
    {
        const auto topLeft = editor.getLocalPoint (&editor.getContent(), juce::Point<int> (0, 0));
        const auto bottomRight = editor.getLocalPoint (&editor.getContent(), juce::Point<int> (820, 560));
        return { topLeft, bottomRight };
    }
};

TEST_F (UiShell, OpensAtTheStoredScaleWithinItsLimits)
{
    // The scale is held between 0.6 and 3: a stored 5 opens at 3 x 820 = 2460 wide and a stored
    // 0.1 at 0.6 x 820 = 492.
    const struct
    {
        float stored;
        int width, height;
    } cases[] = { { 1.0f, 820, 560 }, { 5.0f, 2460, 1680 }, { 0.1f, 492, 336 }, { 1.25f, 1025, 700 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        processor.setUiScale (c.stored);
        ShellEditor editor (processor);

        EXPECT_EQ (editor.getWidth(), c.width);
        EXPECT_EQ (editor.getHeight(), c.height);
        EXPECT_EQ (contentArea (editor), editor.getLocalBounds());
        // The limited scale is written back, so after a stored 5 the processor holds 3.
        EXPECT_NEAR (processor.getUiScale(), c.width / 820.0f, 1e-6f);
        EXPECT_EQ (editor.bodyArea, juce::Rectangle<int> (26, 66, 768, 442)) << "in the panel, between header and footer";
    }
}

TEST_F (UiShell, InterfaceSizeMenuResizesTheWindow)
{
    KELVO_REQUIRE_DISPLAY();
    ShellEditor editor (processor);
    HostWindow host (editor);

    clickCentre (*findByTitle (editor, "Settings"));
    // The menu opens from the message loop, so it is not there until messages have been pumped.
    pumpMessages (100);
    ASSERT_TRUE (isMenuOpen());

    // "Interface size", into its sub-menu (75 %), down to 150 %.
    pressInMenu ({ juce::KeyPress::downKey, juce::KeyPress::rightKey, juce::KeyPress::downKey, juce::KeyPress::downKey,
                   juce::KeyPress::downKey, juce::KeyPress::returnKey });
    pumpMessages (200);

    EXPECT_FALSE (isMenuOpen());
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 1230, 840));
    EXPECT_EQ (host.getBounds().withZeroOrigin(), editor.getBounds());
    EXPECT_FLOAT_EQ (processor.getUiScale(), 1.5f);
    EXPECT_EQ (contentArea (editor), editor.getLocalBounds());
}

TEST_F (UiShell, HostResizeIsCorrectedAlongTheDimensionThatChangedMore)
{
    KELVO_REQUIRE_DISPLAY();

    const struct
    {
        int width, height;
        // The smaller of the two ratios sets the scale. For 1000 x 600 it is 600 / 560 = 1.071, so
        // the content is 878.6 wide and starts at (1000 - 878.6) / 2 = 60.7, both cut to whole
        // pixels.
        juce::Rectangle<int> letterboxed; // the content right after the host's resize
        // The dimension that changed more is kept and the other derived from it: 1000 x 560 / 820
        // = 683 high, or 800 x 820 / 560 = 1171 wide.
        int settledWidth, settledHeight;
    } cases[] = {
        { 1000, 600, { 60, 0, 878, 600 }, 1000, 683 }, // width changed by 22 %, height by 7 %
        { 900, 800, { 0, 92, 900, 614 }, 1171, 800 },  // height changed more
        { 821, 560, { 0, 0, 820, 560 }, 821, 560 },    // aspect error 0.0012: left alone
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        // Reset each time, because the editor of the previous case stored its own scale in the
        // processor.
        processor.setUiScale (1.0f);
        ShellEditor editor (processor);
        HostWindow host (editor);
        editor.getRenderScale().setCurrent (1.0f); // as after the faceplate's first render

        editor.setBoundsConstrained ({ 0, 0, c.width, c.height });
        EXPECT_EQ (editor.getWidth(), c.width) << "a host's size is taken as it comes";
        EXPECT_EQ (editor.getHeight(), c.height);
        EXPECT_TRUE (editor.getRenderScale().isLiveResize());
        EXPECT_EQ (contentArea (editor), c.letterboxed);

        // The correction waits until the live resize is over, so the settled sizes can be checked
        // only after this.
        EXPECT_TRUE (pumpUntil ([&] { return ! editor.getRenderScale().isLiveResize(); }));
        EXPECT_EQ (editor.getWidth(), c.settledWidth);
        EXPECT_EQ (editor.getHeight(), c.settledHeight);
        EXPECT_FALSE (editor.getRenderScale().isLiveResize());
    }
}

TEST_F (UiShell, CornerDragKeepsTheAspect)
{
    KELVO_REQUIRE_DISPLAY();
    ShellEditor editor (processor);
    HostWindow host (editor);

    // Pulls the bottom right corner 200 to the right but only 20 down, which would distort the
    // window if taken as it is.
    drag (host, { 815.0f, 555.0f }, { 1015.0f, 575.0f });

    const auto aspect = (double) editor.getWidth() / editor.getHeight();
    EXPECT_GT (editor.getWidth(), 900);
    // One pixel of height changes the ratio by about 0.002 at this size, so the tolerance allows
    // for rounding.
    EXPECT_NEAR (aspect, 820.0 / 560.0, 0.004);
}

TEST_F (UiShell, SkinComesFromTheForcedSkinsThenTheSettingsFile)
{
    // Differs from both forced skins used below, so the skin shown tells which source won.
    EditorSettings::getInstance()->setSkin (Skin::studio);
    ASSERT_TRUE (EditorSettings::getInstance()->getFile().existsAsFile());
   #if JUCE_LINUX
    // Kept with the desktop's other settings, not loose in the home folder.
    EXPECT_EQ (EditorSettings::getInstance()->getFile(),
               juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {}))
                   .getChildFile ("Vantrel Engineering/settings.xml"));
   #endif

    const struct
    {
        // Empty means not forced. Product goes before framework, and framework before the stored
        // skin.
        std::optional<Skin> product, framework;
        Skin shown;
    } cases[] = {
        { {}, {}, Skin::studio },
        { {}, Skin::instrument, Skin::instrument },
        { Skin::night, Skin::instrument, Skin::night },
        { Skin::night, {}, Skin::night },
    };

    for (const auto& c : cases)
    {
        forcedSkin = c.product;
        frameworkForcedSkin = c.framework;
        ShellEditor editor (processor);
        const auto menu = editor.getHeader().getActions().createSettingsMenu();

        EXPECT_TRUE (palette().is (c.shown)) << (int) c.shown;
        EXPECT_EQ (findSubMenu (menu, "Skin") != nullptr, ! c.product && ! c.framework) << "a forced skin offers no choice";
    }
}

TEST_F (UiShell, ChosenSkinIsStoredAndRelaysTheEditor)
{
    ShellEditor editor (processor);
    ASSERT_TRUE (palette().isInstrument());
    EXPECT_EQ (editor.getHeader().getBounds(), juce::Rectangle<int> (26, 14, 768, 52)) << "inside the raised panel";
    EXPECT_EQ (editor.getContent().panelBounds, juce::Rectangle<float> (12, 10, 796, 534));

    const auto menu = editor.getHeader().getActions().createSettingsMenu();
    const auto* skinMenu = findSubMenu (menu, "Skin");
    ASSERT_NE (skinMenu, nullptr);
    EXPECT_EQ (describeMenu (*skinMenu), juce::StringArray ("[x] Instrument (light)", "Studio (dark)"));

    // Runs the entry's action directly, so no menu window has to be opened.
    for (juce::PopupMenu::MenuItemIterator it (*skinMenu); it.next();)
        if (it.getItem().text == "Studio (dark)")
            it.getItem().action();

    EXPECT_TRUE (palette().is (Skin::studio));
    EXPECT_EQ (editor.getHeader().getBounds(), juce::Rectangle<int> (0, 0, 820, 52));
    EXPECT_TRUE (editor.getContent().panelBounds.isEmpty());

    // Read back from disk, which shows the choice was written at once and not just held in memory.
    const auto stored = juce::parseXML (EditorSettings::getInstance()->getFile());
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->toString().contains ("name=\"skin\" val=\"dark\"")) << stored->toString();
}

TEST_F (UiShell, DefaultLookAndFeelLivesWhileAnyEditorIsOpen)
{
    auto first = std::make_unique<ShellEditor> (processor);
    auto second = std::make_unique<ShellEditor> (processor);
    // The cast gives null unless the default is of this class, which is how the test tells whether
    // it is installed.
    auto* shared = dynamic_cast<LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
    ASSERT_NE (shared, nullptr);
    EXPECT_EQ (KelvoEditor::getOpenEditorCount(), 2);

    first.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    EXPECT_EQ (&second->getLookAndFeel(), shared);

    second.reset();
    EXPECT_EQ (KelvoEditor::getOpenEditorCount(), 0);
    EXPECT_EQ (dynamic_cast<LookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST_F (UiShell, MatchLabelShowsTheGainToHalfADecibel)
{
    // The gain is rounded to the nearest 0.5: 1.26 x 2 = 2.52 rounds to 3, giving 1.5, and 0.25 x
    // 2 = 0.5 rounds up to 1, giving 0.5. Zero has no sign, so -0.2 shows as 0.0, and so does NaN.
    const struct
    {
        bool on;
        float gain;
        const char* label;
    } cases[] = { { false, 3.0f, "Match" },        { true, 1.26f, "Match +1.5" },  { true, -0.2f, "Match 0.0" },
                  { true, 0.0f, "Match 0.0" },     { true, -1.3f, "Match -1.5" },  { true, 0.25f, "Match +0.5" },
                  { true, 12.0f, "Match +12.0" },  { true, std::numeric_limits<float>::quiet_NaN(), "Match 0.0" } };

    for (const auto& c : cases)
        EXPECT_EQ (KelvoEditor::matchLabel (c.on, c.gain), c.label) << c.gain;
}

TEST_F (UiShell, ChipsDriveTheOutputStage)
{
    KELVO_REQUIRE_DISPLAY();
    setPlain ("bypass", 0.0f);
    ShellEditor editor (processor);
    HostWindow host (editor);
    auto& bypass = editor.chip ("Bypass");
    auto& delta = editor.chip ("Delta");
    auto& match = editor.chip ("Match");

    // The footer holds them right to left: Bypass, Delta, Match.
    EXPECT_GT (bypass.getX(), delta.getX());
    EXPECT_GT (delta.getX(), match.getX());

    clickCentre (delta);
    EXPECT_TRUE (processor.deltaOn.load());
    clickCentre (delta);
    EXPECT_FALSE (processor.deltaOn.load());

    clickCentre (match);
    EXPECT_TRUE (processor.matchOn.load());
    EXPECT_EQ (match.getTitle(), "Match 0.0");
    clickCentre (match);
    EXPECT_FALSE (processor.matchOn.load());
    EXPECT_EQ (match.getTitle(), "Match");

    // Alt-click: bypass at equal loudness, and back.
    clickCentre (bypass, juce::ModifierKeys::altModifier);
    EXPECT_EQ (plain ("bypass"), 1.0f);
    EXPECT_TRUE (bypass.isOn());
    EXPECT_TRUE (match.isOn());
    // The second Alt-click takes back both changes of the first, Match included.
    clickCentre (bypass, juce::ModifierKeys::altModifier);
    EXPECT_EQ (plain ("bypass"), 0.0f);
    EXPECT_FALSE (match.isOn());

    clickCentre (bypass);
    EXPECT_EQ (plain ("bypass"), 1.0f);

    // Match switched elsewhere shows within a refresh.
    processor.setMatchOn (true);
    // Nothing clicks the chip here, so it learns of the change only from a later refresh.
    EXPECT_TRUE (pumpUntil ([&] { return match.isOn(); }));
    EXPECT_EQ (match.getTitle(), "Match 0.0");
}

TEST_F (UiShell, NothingRepaintsWhileIdle)
{
    KELVO_REQUIRE_DISPLAY();
    processor.getPresetManager().loadPreset (3);
    ShellEditor editor (processor, true);
    HostWindow host (editor);
    juce::Desktop::setMousePosition ({ 1900, 1060 });

    ASSERT_TRUE (pumpUntil ([&] { return host.frames > 0; })); // the first frame
    pumpMessages (800);                                         // anything animating settles
    // Counting starts only after the first frame and the settling time, so any frame from here on
    // is an unwanted one.
    host.frames = 0;
    pumpMessages (3000);
    EXPECT_EQ (host.frames, 0) << "timers and animations repaint only on a change";

    // The same count does see a change.
    setPlain ("attack", 70.0f);
    // Waits for the field's state first and then pumps on, as the paint it causes arrives later.
    EXPECT_TRUE (pumpUntil ([&] { return editor.getHeader().getPresetField().isEdited(); }));
    pumpMessages (100);
    EXPECT_GT (host.frames, 0) << "the edited mark appearing is counted";
}

} // namespace kelvo::test
