#pragma once

#include "kelvo/dsp/LevelMeterSource.h"
#include "kelvo/ui/look/Finish.h"
#include "kelvo/ui/look/RenderScale.h"
#include "kelvo/ui/widgets/Knob.h"
#include "kelvo/ui/widgets/quarn/FaceplateCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace kelvo::quarn
{

// The narrow column at an editor's right edge: a plate with a caption, a peak readout, two clip
// lamps, a two-channel peak meter with its dB scale and, below, the hosted knobs. It reads the
// output meter source once per display refresh (atomic exchanges only, no lock), applies the
// ballistics, a peak hold and latching clip lamps, and repaints only what moved. A click
// on the strip (outside its knobs) resets the hold, the readout and the lamps.
class OutputStrip : public juce::Component
{
public:
    // Display state of one channel.
    struct Channel
    {
        float levelDb = -120.0f;
        float peakHoldDb = -120.0f;
        double peakTime = 0.0; // clock time the hold was last set, s
        bool clip = false;
    };

    static constexpr float fallDbPerSecond = 15.0f;
    static constexpr double holdSeconds = 1.5;

    // The knobs are added as visible children but not owned; the source must outlive the strip.
    OutputStrip (LevelMeterSource& source, std::vector<Knob*> knobs, const juce::String& label);
    ~OutputStrip() override;

    // The plate's finish; empty means purple.
    std::function<Finish()> finishProvider;
    // When set, supplies the readout value (dB) in place of the meter's maximum.
    std::function<float()> readoutProvider;
    // Called after a click has reset the strip.
    std::function<void()> onReset;

    // The editor's render scale for the plate; without one the plate renders at the context's.
    void setRenderScale (RenderScale* scale) noexcept { renderScale = scale; }

    // A small control placed under the knob with the given index; null removes it.
    void setCompanion (juce::Component* component, int knobIndex);

    // One display refresh at the given time in seconds.
    void tick (double timestamp);
    // Resets the holds, the lamps and the readout, as a click does.
    void resetPeaks();

    const Channel& getChannel (int index) const noexcept { return channels[(size_t) (index & 1)]; }
    float getReadoutDb() const noexcept { return readoutDb; }
    juce::Rectangle<float> getMeterBounds() const noexcept { return meterBounds; }
    juce::Rectangle<float> getReadoutBounds() const noexcept { return readoutBounds; }
    // The most a refresh repaints: the meter, the clip lamps and the readout. It repaints each of
    // them only when what it shows has changed, and of the meter only the rows between a bar's
    // old and new top and around the hold marks that moved.
    juce::Rectangle<int> getRefreshArea() const;
    juce::Rectangle<int> getMeterArea() const;
    juce::Rectangle<int> getLampArea() const;
    juce::Rectangle<int> getReadoutArea() const;
    // The scale marks, in dB below full scale, for the current meter height.
    std::vector<int> getScaleMarks() const;
    // The meter's y for a level in dB.
    float meterY (float db) const noexcept;

    // The readout's text: "-" at or below -100 dB, else one decimal with a true minus sign.
    static juce::String readoutText (float db);

    // With copying off, the lit bars are painted at every refresh instead of copied from a lit
    // layer: slower, and kept only so that the copy can be checked against painting, pixel for pixel.
    void setBarCopying (bool on);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    // The static parts (plate, captions, wells, sockets, scale, tracks) as last painted, at the
    // device scale and sub-pixel phase of the screen, so a refresh only blits them. Any change of
    // size, scale, phase, finish, skin or plate scale paints them again.
    struct StaticLayer
    {
        juce::Image image;
        float scale = 0.0f, plateScale = 0.0f;
        juce::Point<float> phase;
        int finish = -1, skin = -1;
        // The static layer with both bars lit to full scale, made when first needed; empty when
        // the layer is not opaque under the bars, where it could not stand in for painting them.
        juce::Image lit;
        bool litTried = false;
    };

    void repaintMeterChanges (const std::array<Channel, 2>& before);
    bool paintStaticLayer (juce::Graphics&, Finish);
    Finish currentFinish() const;
    juce::ColourGradient meterGradient (float alpha) const;
    void paintStatic (juce::Graphics&, Finish) const;
    void paintReadout (juce::Graphics&) const;
    void paintBars (juce::Graphics&, bool fromLayer);
    void paintBar (juce::Graphics&, float x, float top, float bottom) const;
    bool paintLitRows (juce::Graphics&, float x, float top, float bottom);
    const juce::Image& litLayer();

    LevelMeterSource& source;
    std::vector<Knob*> knobs;
    juce::String label;
    juce::Component* companion = nullptr;
    int companionIndex = -1;

    std::array<Channel, 2> channels;
    float readoutDb = -120.0f;
    juce::String shownReadout { "-" };
    bool shownReadoutRed = false;
    double clock = 0.0;
    double lastTimestamp = 0.0;
    juce::Rectangle<float> meterBounds, readoutBounds;
    mutable FaceplateCache plate;
    RenderScale* renderScale = nullptr;
    StaticLayer layer;
    bool copyBars = true;
    juce::VBlankAttachment refresh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputStrip)
};

} // namespace kelvo::quarn
