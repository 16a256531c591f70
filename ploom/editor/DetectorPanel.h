#pragma once

#include "kelvo/ui/widgets/Knob.h"
#include "kelvo/ui/widgets/TimedCallback.h"
#include "kelvo/ui/widgets/ToggleChip.h"
#include "kelvo/ui/widgets/quarn/PlateComponent.h"
#include "kelvo/ui/widgets/quarn/SegmentSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ploom
{

class PloomProcessor;

// The Detector panel, dropped under the hit screen's DETECTOR chip: on a faceplate, the focus
// filters (Low Cut and High Cut), the Key switch (INT / EXT), Listen (hear what the detector
// hears) and the Stereo switch (LINK / DUAL / M-S), which is faded while the input is mono. Like the preset browser it asks to close (through onClose) on a click
// elsewhere in the plug-in window or on Escape; a click on its anchor, the chip, is the
// chip's, which toggles the panel.
//
// The component covers the editor's left area so that the plate's shadows have room; only the
// plate takes the mouse. Without a key input offered (the standalone application) the Key
// switch stays at INT, disabled; with Key External but no key input, "NO KEY INPUT" shows
// under it, and "NO KEY SIGNAL" while the key input has carried only digital silence since
// playback started (an LV2 host feeds a key input with nothing routed to it so). None of these
// is a parameter, so the panel polls them, four times a second while open.
class DetectorPanel : public kelvo::quarn::PlateComponent
{
public:
    // The plate's size. Its columns: Low Cut, High Cut, Key over Listen, then Stereo.
    static constexpr int columns = 4;
    static constexpr int columnWidth = 112;
    static constexpr int plateWidth = 12 + columns * columnWidth;
    static constexpr int plateHeight = 150;

    DetectorPanel (PloomProcessor&, juce::Component& anchor);
    ~DetectorPanel() override;

    std::function<void()> onClose;

    // The plate in panel coordinates; the editor sets it, then calls layout().
    juce::Rectangle<int> plateBounds;
    void layout();

    // Reads Listen and whether the key input is missing; repaints only what changed.
    void refresh();

    kelvo::Knob& getLowCutKnob() noexcept { return lowCutKnob; }
    kelvo::Knob& getHighCutKnob() noexcept { return highCutKnob; }
    kelvo::ToggleChip& getListenChip() noexcept { return listenChip; }
    kelvo::quarn::SegmentSwitch& getKeySwitch() noexcept { return keySwitch; }
    kelvo::quarn::SegmentSwitch& getStereoSwitch() noexcept { return stereoSwitch; }
    bool showsNoKeyInput() const noexcept { return keyWarning == KeyWarning::noInput; }
    bool showsNoKeySignal() const noexcept { return keyWarning == KeyWarning::noSignal; }
    // Where "NO KEY INPUT" or "NO KEY SIGNAL" is drawn, in panel coordinates.
    juce::Rectangle<int> getNoKeyInputArea() const;
    // Where the Stereo switch's readout is drawn ("LEFT · RIGHT"), in panel coordinates.
    juce::Rectangle<int> getStereoReadoutArea() const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    juce::Rectangle<int> getPlateArea() const override { return plateBounds; }
    void showKey();
    void showStereo();
    void close();

    PloomProcessor& processor;
    juce::Component& anchor;
    const bool keyOffered;
    kelvo::Knob lowCutKnob, highCutKnob;
    kelvo::ToggleChip listenChip;
    kelvo::quarn::SegmentSwitch keySwitch;
    juce::ParameterAttachment keyAttachment;
    kelvo::quarn::SegmentSwitch stereoSwitch;
    juce::ParameterAttachment stereoAttachment;
    enum class KeyWarning { none, noInput, noSignal };
    KeyWarning keyWarning = KeyWarning::none;
    KeyWarning currentKeyWarning() const;
    kelvo::TimedCallback poll;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetectorPanel)
};

} // namespace ploom
