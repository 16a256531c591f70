#pragma once

#include "kelvo/ui/IconButton.h"
#include "kelvo/ui/Skin.h"
#include "kelvo/ui/ToggleChip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelvo
{

class KelvoProcessor;
class PresetBrowser;

// The 52-pixel strip at the top of every editor: the product's brand on the left, the preset
// navigation (previous, name, next, save) in the centre, and undo, redo, A/B, copy and the
// settings menu on the right. It opens the preset browser, the save and rename prompts and the
// settings menu.
class HeaderBar : public juce::Component,
                  private juce::ChangeListener,
                  private juce::Timer
{
public:
    HeaderBar (KelvoProcessor& processor, const juce::String& title);
    ~HeaderBar() override;

    // The preset name, with its edited mark, shortened to fit; a click opens the browser.
    class PresetField : public juce::Component
    {
    public:
        PresetField();

        std::function<void()> onClick;

        // Shows a name and whether the settings differ from it; repaints only on a change.
        void show (const juce::String& name, bool isEdited);
        const juce::String& getText() const noexcept { return text; }
        bool isEdited() const noexcept { return edited; }

        // The name as drawn: shortened with "..." so that it (and the edited mark) fits.
        juce::String getShownName() const;
        // Where the name is centred; the mark follows it.
        juce::Rectangle<float> getTextArea() const;

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        bool keyPressed (const juce::KeyPress&) override;
        void focusGained (FocusChangeType) override;
        void focusLost (FocusChangeType) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        void click();

        juce::String text;
        bool edited = false;
        bool hovered = false;
    };

    std::function<void (float)> onInterfaceSize;
    // Optional: the product's own items for the settings menu.
    std::function<void (juce::PopupMenu&)> extraSettingsItems;
    std::function<void (Skin)> onSkin;

    // The category shown for a product title ("Ploom" -> "Transient Shaper"); unknown titles
    // show themselves.
    static juce::String categoryFor (const juce::String& title);

    void refresh();

    // Opens the browser (with a search text, when given) or, when it is open, closes it.
    void showPresetBrowser (const juce::String& filterText = {});
    void showSaveDialog();
    // A modal prompt with one line of text; onOk gets the trimmed text unless it is blank.
    void showTextPrompt (const juce::String& title, const juce::String& initialText, const juce::String& okLabel,
                         std::function<void (const juce::String&)> onOk);
    void showSettingsMenu();
    // The settings menu as showSettingsMenu() shows it.
    juce::PopupMenu createSettingsMenu();

    PresetField& getPresetField() noexcept { return *presetField; }
    PresetBrowser* getBrowser() const noexcept { return browser.get(); }
    juce::AlertWindow* getPrompt() const noexcept { return promptWindow.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    void closeBrowser();
    juce::Rectangle<float> navigationArea() const;
    void paintInstrument (juce::Graphics&);
    void paintStudio (juce::Graphics&);
    void paintNight (juce::Graphics&);

    KelvoProcessor& processor;
    const juce::String title;
    std::unique_ptr<PresetField> presetField;
    IconButton prevButton, nextButton, saveButton, undoButton, redoButton;
    ToggleChip chipA, chipB;
    IconButton copyButton, settingsButton;
    std::unique_ptr<PresetBrowser> browser;
    std::unique_ptr<juce::AlertWindow> promptWindow;
    juce::Rectangle<int> brandArea;
    juce::Image logo;
    bool logoLoaded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};

} // namespace kelvo
