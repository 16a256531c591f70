#pragma once

#include "ploom/SweepFrame.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace ploom
{

class PloomProcessor;

// The hit screen: an oscilloscope triggered by hits. Every strong hit starts a 1.1 s sweep of
// input level, output level and the shaper's gain, one column per millisecond frame of the
// processor's display feed, with the hit at column 60 and the Sustain window shaded over it.
// Without a qualifying hit for 1000 frames it sweeps freely, without the overlay.
//
// Everything here runs on the message thread; the feed's lock-free queue is the only hand-over
// from the audio thread, and this screen is its single reader.
class PloomScreen : public juce::Component
{
public:
    static constexpr int numColumns = 1100;
    static constexpr int preRollFrames = 69; // the hit lands in column 60, 8 frames before the trigger completes
    static constexpr int hitColumn = 60;

    explicit PloomScreen (PloomProcessor&);
    ~PloomScreen() override;

    // The plot area in screen coordinates; the editor's layout sets it.
    void setPlotBounds (juce::Rectangle<int> bounds);
    juce::Rectangle<int> getPlotBounds() const noexcept { return plotBounds; }

    // One display refresh at the given time in seconds: drains the feed, runs the trigger,
    // fades the hint, refreshes the readout and repaints what changed.
    void tick (double nowSeconds);

    // A label on the sweep's overlay: its text and the pill drawn behind it (plot coordinates).
    struct Tag
    {
        juce::String text;
        juce::Rectangle<float> pill;
        float size = 12.5f, alpha = 1.0f;
    };

    // Where the overlay of a hit-triggered sweep goes, in plot coordinates.
    struct Overlay
    {
        bool showsWindow = false;       // false when Speed leaves no room before the end of Length
        juce::Rectangle<float> window;  // the shaded Sustain window
        std::vector<Tag> tags;          // LENGTH and SUSTAIN (with the window), then ATTACK
    };

    Overlay layoutOverlay() const;

    // Plot geometry: the x of a column and the y of a level (after the range offset).
    float columnX (int column) const noexcept;
    float levelY (float db) const noexcept;

    // The texts of the 0, -12, -24 and -36 dB lines as drawn, with the range offset applied.
    juce::StringArray getLevelLabels() const;
    // The hover readout for a pointer at x in plot coordinates.
    juce::String readoutAt (float plotX) const;

    const SweepFrame& getColumn (int column) const { return sweep[(size_t) juce::jlimit (0, numColumns - 1, column)]; }
    int getWritePosition() const noexcept { return writePosition; }
    bool isSweepFromHit() const noexcept { return sweepFromHit; }
    int getRangeOffset() const noexcept { return rangeOffset; }
    float getReferenceDb() const noexcept { return referenceDb; }
    float getEmptyAlpha() const noexcept { return emptyAlpha; }
    float getEmptyTarget() const noexcept { return emptyTarget; }
    const juce::String& getReadoutText() const noexcept { return readoutText; }

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    void handleFrame (const SweepFrame& f, int& lowestColumn, int& highestColumn, bool& started, bool& measured);
    void startSweep (bool fromHit);
    void repaintPlot();
    void renderBackground (float scale);
    void drawTraces (juce::Graphics&, int from, int to, float alpha) const;
    void drawOverlay (juce::Graphics&) const;
    void drawEmptyHint (juce::Graphics&) const;
    float backgroundScale (juce::Graphics&);

    PloomProcessor& processor;
    juce::ParameterAttachment attackAttachment, sustainAttachment, speedAttachment, lengthAttachment;

    float attackValue = 0.0f, sustainValue = 0.0f;
    float speedMs = 15.0f, lengthMs = 250.0f;
    juce::Rectangle<int> plotBounds;

    std::vector<SweepFrame> sweep;
    std::array<SweepFrame, preRollFrames> preRoll {};
    int preRollWrite = 0;
    std::vector<SweepFrame> drainBuffer;

    int triggerCount = -1;
    float triggerPeak = -120.0f;
    float referenceDb = -60.0f;
    float measuredReferenceDb = -60.0f; // the reference right after the latest measured hit
    int rangeOffset = 0;
    int writePosition = numColumns;
    int idleFrames = 0;
    bool sweepFromHit = false;

    double silenceSeconds = 1.5;
    float emptyAlpha = 0.0f, emptyTarget = 0.0f;
    float emptyFadeMs = 260.0f;

    float hoverX = -1.0f;
    juce::String readoutText;
    double readoutTimer = 1.0;

    juce::Image background;
    juce::String backgroundKey;
    double lastTimestamp = 0.0;

    juce::VBlankAttachment refresh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PloomScreen)
};

} // namespace ploom
