#pragma once

#include "kelvo/ui/look/Skin.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelvo
{

class KelvoProcessor;
class PresetBrowser;

// What the header's controls open: the preset browser dropped under the preset navigation, the
// save and rename prompts, and the settings menu (interface size, skin, the product's own
// items, the Default preset). The browser lives in the header's parent (the editor's content),
// a prompt in the plug-in's window. Message thread only.
class HeaderActions
{
public:
    // `header` places and hosts what opens; `presetField` is the browser's anchor (a click on it
    // toggles the browser) and `settingsButton` the menu's.
    HeaderActions (KelvoProcessor&, juce::Component& header, juce::Component& presetField, juce::Component& settingsButton);
    ~HeaderActions();

    std::function<void (float)> onInterfaceSize;
    // Optional: the product's own items for the settings menu.
    std::function<void (juce::PopupMenu&)> extraSettingsItems;
    std::function<void (Skin)> onSkin;
    // The preset navigation's area in the header, under which the browser is centred.
    std::function<juce::Rectangle<float>()> navigationArea;

    // Opens the browser (with a search text, when given) or, when it is open, closes it.
    void showPresetBrowser (const juce::String& filterText = {});
    void closeBrowser();
    void showSaveDialog();
    // A modal prompt with one line of text; onOk gets the trimmed text unless it is blank.
    void showTextPrompt (const juce::String& title, const juce::String& initialText, const juce::String& okLabel,
                         std::function<void (const juce::String&)> onOk);
    void showSettingsMenu();
    // The settings menu as showSettingsMenu() shows it.
    juce::PopupMenu createSettingsMenu();

    PresetBrowser* getBrowser() const noexcept { return browser.get(); }
    juce::AlertWindow* getPrompt() const noexcept { return promptWindow.get(); }

private:
    KelvoProcessor& processor;
    juce::Component& header;
    juce::Component& presetField;
    juce::Component& settingsButton;
    std::unique_ptr<PresetBrowser> browser;
    std::unique_ptr<juce::AlertWindow> promptWindow;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HeaderActions)
    JUCE_DECLARE_NON_COPYABLE (HeaderActions)
};

} // namespace kelvo
