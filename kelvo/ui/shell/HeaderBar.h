#pragma once

#include "kelvo/ui/shell/HeaderActions.h"
#include "kelvo/ui/shell/PresetField.h"
#include "kelvo/ui/widgets/IconButton.h"
#include "kelvo/ui/widgets/ToggleChip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kelvo
{

class KelvoProcessor;

// The 52-pixel strip at the top of every editor: the product's brand on the left (its mark and
// category from the product description), the preset navigation (previous, name, next, save)
// in the centre, and undo, redo, A/B, copy and the settings menu on the right. It lays out and
// paints them per skin and keeps them in step with the presets, the undo history and A/B;
// what they open is its HeaderActions'.
class HeaderBar : public juce::Component,
                  private juce::ChangeListener,
                  private juce::Timer
{
public:
    explicit HeaderBar (KelvoProcessor& processor);
    ~HeaderBar() override;

    void refresh();

    PresetField& getPresetField() noexcept { return *presetField; }
    HeaderActions& getActions() noexcept { return actions; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    juce::Rectangle<float> navigationArea() const;
    void paintInstrument (juce::Graphics&);
    void paintStudio (juce::Graphics&);
    void paintNight (juce::Graphics&);

    KelvoProcessor& processor;
    std::unique_ptr<PresetField> presetField;
    IconButton prevButton, nextButton, saveButton, undoButton, redoButton;
    ToggleChip chipA, chipB;
    IconButton copyButton, settingsButton;
    HeaderActions actions;
    juce::Rectangle<int> brandArea;
    juce::Image logo;
    bool logoLoaded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};

} // namespace kelvo
