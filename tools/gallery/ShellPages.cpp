/*
 * Builds the pages for the header bar, the preset browser and the whole shell around live
 * processors and editors. A shared sheet type saves the processor's state and forces the current
 * skin when it is made, then undoes both when it is destroyed. Presets are written only while its
 * temporary home is active. What needs a visible window, such as menus, hovering and keyboard
 * focus, is queued in the sheet's callbacks and runs after the page has been built.
 */
#include "ShellPages.h"
#include "TemporaryHome.h"

#include "kelvo/ui/look/LookAndFeel.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/shell/ForcedSkin.h"
#include "kelvo/ui/shell/HeaderBar.h"
#include "kelvo/ui/shell/KelvoEditor.h"
#include "kelvo/ui/shell/PresetBrowser.h"

#include "ploom/plugin/PloomProcessor.h"
#include "tools/headless/EmptyShellEditor.h"
#include "tools/headless/HeadlessDisplay.h"


namespace gallery
{

namespace
{
    using EmptyEditor = headless::EmptyShellEditor;

    // A page whose editors show the gallery's current skin, in a home of its own; closing it
    // gives the processor its state (and the gallery its default look) back.
    class ShellSheet : public Sheet
    {
    public:
        ShellSheet (const juce::String& pageTitle, ploom::PloomProcessor& processorIn, int width = 1100)
            : Sheet (pageTitle, width), processor (processorIn)
        {
            processor.getStateInformation (savedState);
            // Editors made from here on take the skin the palette has now. This has to be set
            // before the first addEditor call.
            kelvo::forcedSkin = static_cast<kelvo::Skin> (kelvo::palette().skin);
        }

        ~ShellSheet() override
        {
            // The editors go first, while the processor, the forced skin and their parent cells
            // still exist. The state is put back before the temporary home is destroyed, because
            // members outlive the destructor's body.
            editors.clear();
            kelvo::forcedSkin.reset();
            processor.setStateInformation (savedState.getData(), (int) savedState.getSize());
            // The last editor to close clears JUCE's default look; the gallery's pages rely on it.
            juce::LookAndFeel::setDefaultLookAndFeel (kelvo::LookAndFeel::getShared().get());
        }

        template <typename EditorType>
        EditorType& addEditor (const juce::String& caption, float scale)
        {
            // The scale has to be set before the editor is made, because the cell takes its size
            // from the new editor. At 0.6 the 820 x 560 shell measures 492 x 336.
            processor.setUiScale (scale);
            auto editor = std::make_unique<EditorType> (processor);
            // The sheet owns this plain cell, while the editor inside it belongs to the editors
            // list. That split lets the destructor close the editors ahead of the sheet's own
            // widgets.
            auto& cell = add (caption, std::make_unique<juce::Component>(), editor->getWidth(), editor->getHeight());
            cell.addAndMakeVisible (*editor);
            auto& result = *editor;
            editors.push_back (std::move (editor));
            return result;
        }

        ploom::PloomProcessor& processor;
        TemporaryHome home;

    private:
        juce::MemoryBlock savedState;
        std::vector<std::unique_ptr<juce::Component>> editors;
    };

    // A header of the given width on a background like the shell's, with a processor of its own
    // (so each picture can show its own preset state).
    class HeaderStage : public juce::Component
    {
    public:
        explicit HeaderStage (int width)
        {
            addAndMakeVisible (header);
            setSize (width, 52);
        }

        void resized() override { header.setBounds (getLocalBounds()); }

        void paint (juce::Graphics& g) override
        {
            const auto& p = kelvo::palette();
            g.fillAll (p.isNight() ? juce::Colour (0xff050506) : p.isInstrument() ? p.widget : p.window);
        }

        // Must stay declared before the header, which is constructed with it and has to be
        // destroyed before it.
        ploom::PloomProcessor processor;
        kelvo::HeaderBar header { processor };
    };

    // Makes a mouse event by hand, with no buttons, no clicks and no drag, so a hover can be shown
    // without moving the real pointer. The position is relative to the given component.
    juce::MouseEvent mouseOver (juce::Component& c, juce::Point<float> position)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                 position, now, 0, false };
    }

    bool haveDisplay()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    // Pictures of popup menus, taken once the page is on screen and drawn at the page's scale.
    struct MenuPictures
    {
        juce::Image images[2]; // at scale 1 and 2

        void take (juce::Component& menu)
        {
            images[0] = menu.createComponentSnapshot (menu.getLocalBounds(), true, 1.0f);
            images[1] = menu.createComponentSnapshot (menu.getLocalBounds(), true, 2.0f);
        }

        void draw (juce::Graphics& g, juce::Rectangle<float> area) const
        {
            // A drawing scale of 2 picks the double-size picture and a scale of 1 the plain one,
            // with the switch at 1.5.
            const bool sharp = g.getInternalContext().getPhysicalPixelScaleFactor() > 1.5f;
            const auto& image = images[sharp ? 1 : 0];

            // The pictures are empty until take has run, and stay so without a display; the cell
            // is then left blank.
            if (! image.isValid())
                return;

            // The size always comes from the scale 1 picture, so both cover the same area: a 200 x
            // 300 menu has a 400 x 600 second picture, squeezed back into 200 x 300 units.
            const auto size = images[0].getBounds().toFloat();
            g.drawImage (image, area.withSize (size.getWidth(), size.getHeight()), juce::RectanglePlacement::stretchToFit);
        }
    };

    // Menus open asynchronously, so the loop runs for 150 ms before the modal component is looked
    // up. The result is null if nothing is modal by then.
    juce::Component* openMenu()
    {
        headless::pumpMessages (150);
        return juce::Component::getCurrentlyModalComponent();
    }
} // namespace

//==============================================================================
std::unique_ptr<Sheet> makeHeaderPage (ploom::PloomProcessor& processor)
{
    auto sheet = std::make_unique<ShellSheet> ("Header bar", processor);
    const auto& p = kelvo::palette();
    const auto width = p.isInstrument() ? 768 : 820; // the light skin's header sits inside its panel

    const auto addHeader = [&] (const juce::String& heading) -> HeaderStage&
    {
        sheet->section (heading);
        // The sheet owns the stage and add returns it as a plain component, so the cast only
        // recovers its type. The reference stays valid as long as the sheet does.
        return dynamic_cast<HeaderStage&> (
            sheet->add ("header " + juce::String (width) + " x 52", std::make_unique<HeaderStage> (width), width, 52));
    };

    auto& edited = addHeader ("At the shell's width: a long user preset name, edited");

    if (sheet->home.active)
    {
        edited.processor.getPresetManager().saveUserPreset ("Acoustic Pluck (Room Mic, Long Evening Take)");
        // The change comes after the save, so the parameter differs from the stored preset and the
        // header has an edit to show.
        edited.processor.getParameterTree().getParameter ("attack")->setValueNotifyingHost (0.8f);
    }

    auto& clean = addHeader ("A factory preset as loaded; the preset field hovered, slot B active, undo available");
    clean.processor.getPresetManager().loadPreset (1); // "Snare Crack"
    clean.processor.getABCompare().switchTo (1);       // the first switch copies A: nothing changes

    sheet->onShown.push_back ([&clean]
    {
        auto& field = clean.header.getPresetField();
        field.mouseEnter (mouseOver (field, { 20.0f, 10.0f }));
    });

    return sheet;
}

std::unique_ptr<Sheet> makeBrowserPage (ploom::PloomProcessor& processor)
{
    auto sheet = std::make_unique<ShellSheet> ("Preset browser", processor);
    auto& presets = processor.getPresetManager();

    if (sheet->home.active)
    {
        presets.saveAsDefault();
        presets.saveUserPreset ("My Kick Room");
        presets.saveUserPreset ("Vocal Bus Gentle");
        presets.setFavourite (5, true);  // "Tom Boom"
        presets.setFavourite (10, true); // "Bass Sustain Lift"
        // Loaded last and found by name, so the page does not depend on the index a saved preset
        // gets in the list.
        presets.loadPreset (presets.findFirstEntry ("My Kick Room"));
    }

    sheet->section ("Sections and favourites; loaded preset in the accent, another row selected, a row hovered");
    auto& sections = sheet->addEditor<EmptyEditor> ("shell 820 x 560, browser open", 1.0f);
    sheet->section ("Search results: \"bass\", favourites first, categories on the right");
    auto& search = sheet->addEditor<EmptyEditor> ("shell 820 x 560, search", 1.0f);

    // The drawing cells and the onShown callback share these holders: the callback fills them
    // after the page is built, and the cells read them at paint time. Shared pointers keep them
    // alive after this function returns and keep the callbacks copyable, as std::function
    // requires.
    auto more = std::make_shared<MenuPictures>();
    auto settings = std::make_shared<MenuPictures>();
    auto sizes = std::make_shared<MenuPictures>();
    sheet->section ("Menus: \"More...\" (for the loaded user preset), settings, interface size");
    sheet->addDrawing ("More...", 330, 260, [more] (juce::Graphics& g, juce::Rectangle<float> r) { more->draw (g, r); });
    sheet->addDrawing ("settings", 300, 200, [settings] (juce::Graphics& g, juce::Rectangle<float> r) { settings->draw (g, r); });
    sheet->addDrawing ("interface size", 160, 220, [sizes] (juce::Graphics& g, juce::Rectangle<float> r) { sizes->draw (g, r); });

    // The captured editors belong to the sheet and the preset manager to the processor, so this
    // callback must not run after either is gone.
    sheet->onShown.push_back ([&sections, &search, presets = &presets, more, settings, sizes]
    {
        auto& header = sections.getHeader();
        header.getActions().showPresetBrowser();
        auto* browser = header.getActions().getBrowser();

        if (browser == nullptr)
            return;

        // The menus first, while a user preset is loaded (so the menu has all its items).
        if (haveDisplay())
        {
            browser->showActionsMenu();

            if (auto* menu = openMenu())
                more->take (*menu);

            // The old menu has to be gone before the next one opens, since openMenu takes
            // whichever component is modal. Dismissal needs the message loop too, hence the wait.
            juce::PopupMenu::dismissAllActiveMenus();
            headless::pumpMessages (100);

            header.getActions().showSettingsMenu();

            if (auto* menu = openMenu())
            {
                settings->take (*menu);
                // The down key highlights an item and the right key opens its submenu, which
                // openMenu then finds as the modal component.
                menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
                menu->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));

                if (auto* sub = openMenu())
                    sizes->take (*sub);
            }

            juce::PopupMenu::dismissAllActiveMenus();
            headless::pumpMessages (100);
        }

        // Then a favourite loaded, another row selected and a third hovered, at the top.
        presets->loadPreset (5); // "Tom Boom"
        search.getHeader().getActions().showPresetBrowser ("bass");
        headless::pumpMessages (200); // the lists refresh on the manager's messages

        browser->getList().scrollToEnsureRowIsOnscreen (0);
        // The large step back comes first so that the step of 2 counts from the top of the list
        // and not from the row selected before.
        browser->moveSelection (-100);
        browser->moveSelection (2);
        auto& list = browser->getList();
        // The row below the selected one gets the hover, so both states show side by side. Passing
        // true gives the row's position relative to the list, which is what the event needs.
        browser->mouseMove (mouseOver (list, list.getRowPosition (browser->getSelectedRow() + 1, true).getCentre().toFloat()));
    });

    // The menus' windows took the keyboard on the way: the search that was typed last has it.
    sheet->onPhotograph.push_back ([&search]
    {
        // The browser is null if it was never opened, and the focus is then left alone.
        if (auto* browser = search.getHeader().getActions().getBrowser())
            browser->getSearchBox().grabKeyboardFocus();
    });


    return sheet;
}

std::unique_ptr<Sheet> makeShellPage (ploom::PloomProcessor& processor)
{
    // The widest editor sets the page width: 20 + 1640 = 1660 fits the limit of 1680. In the first
    // row the second editor starts at 530 and ends at 1350, so both small sizes stand side by
    // side.
    auto sheet = std::make_unique<ShellSheet> ("Editor shell", processor, 1700);

    sheet->section ("Empty body at interface sizes 0.6 and 1");
    sheet->addEditor<EmptyEditor> ("0.6: 492 x 336", 0.6f);
    sheet->addEditor<EmptyEditor> ("1: 820 x 560", 1.0f);
    sheet->section ("Interface size 2");
    sheet->addEditor<EmptyEditor> ("2: 1640 x 1120", 2.0f);

    return sheet;
}

} // namespace gallery
