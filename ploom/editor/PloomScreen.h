#pragma once

#include "kelvo/ui/look/RenderScale.h"
#include "ploom/editor/DetectorChip.h"
#include "ploom/editor/PlotGeometry.h"
#include "ploom/editor/SweepOverlay.h"
#include "ploom/editor/SweepRecorder.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace ploom
{

class PloomProcessor;

// The hit screen: an oscilloscope triggered by hits. Every strong hit starts a 1.1 s sweep of
// input level, output level and the shaper's gain, one column per millisecond frame of the
// processor's display feed, with the hit at column 60 and the Sustain window shaded over it.
// Without a qualifying hit for 1000 frames it sweeps freely, without the overlay. The sweeps
// themselves come from its SweepRecorder; this component draws them, the overlay, the hint
// and the hover readout, and repaints only what a refresh changed. In its top right corner
// sits the DETECTOR chip and, while a focus filter is on, the focus range as a tag left of it.
//
// Everything here runs on the message thread.
class PloomScreen : public juce::Component
{
public:
    static constexpr int numColumns = SweepRecorder::numColumns;
    static constexpr int preRollFrames = SweepRecorder::preRollFrames;
    static constexpr int hitColumn = SweepRecorder::hitColumn;

    explicit PloomScreen (PloomProcessor&);
    ~PloomScreen() override;

    // The plot area in screen coordinates; the editor's layout sets it.
    void setPlotBounds (juce::Rectangle<int> bounds);
    juce::Rectangle<int> getPlotBounds() const noexcept { return plotBounds; }

    // The editor's render scale for the cached backdrop.
    void setRenderScale (kelvo::RenderScale* scale) noexcept { renderScale = scale; }

    // One display refresh at the given time in seconds: drains the feed, runs the trigger,
    // fades the hint, refreshes the readout and repaints what changed.
    void tick (double nowSeconds);

    // The overlay of a hit-triggered sweep, laid out for the current settings.
    using Overlay = SweepOverlay;
    Overlay layoutOverlay() const;

    // The plot's geometry now (its size and the recorder's range offset).
    PlotGeometry geometry() const noexcept;
    float columnX (int column) const noexcept { return geometry().columnX (column); }
    float levelY (float db) const noexcept { return geometry().levelY (db); }

    // The texts of the 0, -12, -24 and -36 dB lines as drawn, with the range offset applied.
    juce::StringArray getLevelLabels() const;
    // The hover readout for a pointer at x in plot coordinates.
    juce::String readoutAt (float plotX) const;

    // The DETECTOR chip; the editor opens the Detector panel from it.
    DetectorChip& getDetectorChip() noexcept { return detectorChip; }
    // The focus tag's text ("FOCUS 120 Hz – 6.0 kHz"), empty with both focus filters off.
    const juce::String& getFocusTagText() const noexcept { return focusTagText; }
    // The focus tag as drawn (its pill), in screen coordinates; empty when there is none.
    juce::Rectangle<float> getFocusTagBounds() const;

    const SweepRecorder& getRecorder() const noexcept { return recorder; }
    const juce::String& getReadoutText() const noexcept { return readoutText; }

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    juce::Rectangle<int> plotPaintArea() const;
    void repaintPlot();
    void repaintMovedTags();
    void renderBackground (float scale);
    void drawTraces (juce::Graphics&, int from, int to, float alpha) const;
    void drawEmptyHint (juce::Graphics&) const;
    void paintPlot (juce::Graphics&);
    SweepOverlay::Tag layoutFocusTag() const;
    void followFocus();

    PloomProcessor& processor;
    juce::ParameterAttachment attackAttachment, sustainAttachment, speedAttachment, lengthAttachment;
    juce::ParameterAttachment focusLowAttachment, focusHighAttachment, stereoAttachment, keyAttachment;
    DetectorChip detectorChip;
    juce::String focusTagText;
    bool listenShown = false, keySignalMissingShown = false;

    float attackValue = 0.0f, sustainValue = 0.0f;
    float speedMs = 15.0f, lengthMs = 250.0f;
    juce::Rectangle<int> plotBounds;

    SweepRecorder recorder;

    std::vector<juce::Rectangle<float>> shownTags; // the overlay's tag pills as last laid out, in plot coordinates

    float hoverX = -1.0f;
    juce::String readoutText;
    double readoutTimer = 1.0;

    juce::Image background;
    juce::String backgroundKey;
    juce::Image deviceBackground; // the backdrop at the device's scale, when that is below the backdrop's
    juce::String deviceBackgroundKey;
    kelvo::RenderScale* renderScale = nullptr;
    double lastTimestamp = 0.0;

    juce::VBlankAttachment refresh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PloomScreen)
};

} // namespace ploom
