/*
 * Opens and closes what the header's controls lead to: one preset browser and one text prompt at a
 * time, each owned here through a unique_ptr, and a settings menu built afresh on request. Both
 * the browser and the menu hand their results back through callbacks, which either act on the
 * preset manager or forward to the hooks the owner has set. Those callbacks can run after this
 * object or the window they belong to is gone, so they hold weak references and test them first.
 * Windows are deleted on a later message-loop turn when the request comes from their own callback.
 */
#include "kelvo/ui/shell/HeaderActions.h"

#include "kelvo/processor/KelvoProcessor.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/shell/ForcedSkin.h"
#include "kelvo/ui/shell/PresetBrowser.h"

#include <cmath>

namespace kelvo
{

HeaderActions::HeaderActions (KelvoProcessor& processorIn, juce::Component& headerIn, juce::Component& presetFieldIn,
                              juce::Component& settingsButtonIn)
    : processor (processorIn), header (headerIn), presetField (presetFieldIn), settingsButton (settingsButtonIn)
{
}

// Defined here because PresetBrowser is only forward declared in the header, and unique_ptr needs
// the complete type to delete it.
HeaderActions::~HeaderActions()
{
    closeBrowser();
    promptWindow.reset();
}

void HeaderActions::closeBrowser()
{
    browser.reset();
}

void HeaderActions::showPresetBrowser (const juce::String& filterText)
{
    // The second click on the anchor ends here, so a filter text passed while the browser is open
    // is not applied.
    if (browser != nullptr)
    {
        closeBrowser();
        return;
    }

    auto* parent = header.getParentComponent();

    if (parent == nullptr)
        return;

    browser = std::make_unique<PresetBrowser> (processor.getPresetManager(), presetField);
    const juce::WeakReference<HeaderActions> safe (this);

    // Deleted on the next message-loop turn: the panel closes itself from its own callbacks.
    browser->onClose = [safe, panel = juce::Component::SafePointer<PresetBrowser> (browser.get())]
    {
        juce::MessageManager::callAsync ([safe, panel]
        {
            // The pointer comparison keeps a late message from closing the wrong browser: if this
            // panel was closed and another opened meanwhile, the new one stays.
            if (safe != nullptr && panel != nullptr && safe->browser.get() == panel.getComponent())
                safe->closeBrowser();
        });
    };
    browser->onSave = [safe]
    {
        if (safe != nullptr)
            safe->showSaveDialog();
    };
    browser->onRename = [safe] (int index)
    {
        if (safe == nullptr)
            return;

        // The index is captured when the prompt opens and is used once a name has been confirmed.
        safe->showTextPrompt ("Rename preset", safe->processor.getPresetManager().getCurrentName(), "Rename",
                              [safe, index] (const juce::String& name)
                              {
                                  if (safe != nullptr)
                                      safe->processor.getPresetManager().renameUserPreset (index, name);
                              });
    };

    // The area is in the header's coordinates while the browser is a child of the header's parent,
    // hence the added header position.
    const auto navigation = (navigationArea ? navigationArea() : presetField.getBounds().toFloat()).toNearestInt()
                            + header.getPosition();
    // Keeps 8 pixels free on both sides. In a parent 820 wide the browser is 400 wide; in one 300
    // wide it is 284 and x comes out as 8.
    const auto width = juce::jmin (parent->getWidth() - 16, 400);
    const auto x = juce::jmax (8, juce::jmin (navigation.getCentreX() - width / 2, parent->getWidth() - 8 - width));
    const auto top = header.getBottom() - 4;
    const auto height = juce::jlimit (220, 430, parent->getHeight() - top - 48);

    // With the header's bottom at 52 and a parent 520 high, top is 48 and the height is 520 - 48 -
    // 48 = 424, within the 220 to 430 range.
    browser->setBounds (x, top, width, height);
    parent->addAndMakeVisible (*browser);
    browser->toFront (false);

    if (filterText.isNotEmpty())
        browser->getSearchBox().setText (filterText, true);

    // Focus only lands in a window that is on screen (an editor being built off screen has none).
    if (browser->isShowing())
        browser->getSearchBox().grabKeyboardFocus();
}

void HeaderActions::showSaveDialog()
{
    const juce::WeakReference<HeaderActions> safe (this);

    showTextPrompt ("Save preset", processor.getPresetManager().getCurrentName(), "Save", [safe] (const juce::String& name)
    {
        if (safe != nullptr)
            safe->processor.getPresetManager().saveUserPreset (name, {});
    });
}

void HeaderActions::showTextPrompt (const juce::String& promptTitle, const juce::String& initialText,
                                    const juce::String& okLabel, std::function<void (const juce::String&)> onOk)
{
    // The prompt lives in the plug-in's window; without one there is nowhere to show it.
    if (header.getParentComponent() == nullptr)
        return;

    auto* top = header.getTopLevelComponent();
    // There is one prompt at a time: an earlier one is destroyed before its successor is built,
    // and its callback then finds a null pointer.
    promptWindow.reset();
    promptWindow = std::make_unique<juce::AlertWindow> (promptTitle, juce::String(), juce::MessageBoxIconType::NoIcon);
    auto& window = *promptWindow;

    window.addTextEditor ("text", initialText);
    // The numbers are the modal results the callback receives; only 1 counts as confirmation.
    window.addButton (okLabel, 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    top->addAndMakeVisible (window);
    // Centred last, since adding the text editor and the buttons changes the window's size.
    window.setCentrePosition (top->getLocalBounds().getCentre());

    if (auto* editor = window.getTextEditor ("text"))
    {
        editor->selectAll();

        if (editor->isShowing())
            editor->grabKeyboardFocus();
    }

    const juce::WeakReference<HeaderActions> safe (this);
    const juce::Component::SafePointer<juce::AlertWindow> shown (&window);

    // The final false leaves deletion to promptWindow; with true, JUCE would delete the window as
    // well.
    window.enterModalState (true, juce::ModalCallbackFunction::create ([safe, shown, onOk] (int result)
    {
        if (safe == nullptr || shown == nullptr)
            return;

        // Read now, because the window holding the text is about to be deleted.
        const auto text = shown->getTextEditorContents ("text").trim();

        // Deletion waits for the next turn because this callback belongs to the window being
        // dismissed.
        juce::MessageManager::callAsync ([safe, shown]
        {
            if (safe != nullptr && shown != nullptr && safe->promptWindow.get() == shown.getComponent())
                safe->promptWindow.reset();
        });

        if (result == 1 && text.isNotEmpty() && onOk)
            onOk (text);
    }), false);
}

juce::PopupMenu HeaderActions::createSettingsMenu()
{
    const juce::WeakReference<HeaderActions> safe (this);
    juce::PopupMenu menu;
    const auto& product = processor.getProductInfo();
    menu.addSectionHeader (product.categoryOrName() + "  v" + product.version);

    juce::PopupMenu sizes;
    const auto current = (double) processor.getUiScale();

    // The tick needs a tolerance because the editor derives its scale from whole-pixel sizes. A
    // scale of 1.26 still ticks 125%, while 1.1 ticks nothing.
    for (auto scale : { 0.75, 1.0, 1.25, 1.5, 1.75, 2.0 })
        sizes.addItem (juce::String (juce::roundToInt (scale * 100.0)) + "%", true, std::abs (scale - current) <= 0.02 + 1e-9,
                       [safe, scale]
                       {
                           if (safe != nullptr && safe->onInterfaceSize)
                               safe->onInterfaceSize ((float) scale);
                       });

    menu.addSubMenu ("Interface size", sizes);

    if (! isSkinForced())
    {
        // Builds one menu action per skin, each with its own copy of the skin value.
        const auto choose = [safe] (Skin skin)
        {
            return [safe, skin]
            {
                if (safe != nullptr && safe->onSkin)
                    safe->onSkin (skin);
            };
        };

        const bool light = palette().isInstrument();
        juce::PopupMenu skins;
        skins.addItem ("Instrument (light)", true, light, choose (Skin::instrument));
        skins.addItem ("Studio (dark)", true, ! light, choose (Skin::studio));
        menu.addSubMenu ("Skin", skins);
    }

    if (extraSettingsItems)
        extraSettingsItems (menu);

    menu.addItem ("Load Default preset", [safe]
    {
        if (safe != nullptr)
            safe->processor.getPresetManager().loadDefault();
    });

    return menu;
}

// Returns before anything is chosen, which is why the items hold weak references.
void HeaderActions::showSettingsMenu()
{
    createSettingsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&settingsButton));
}

} // namespace kelvo
