#pragma once

#include "kelvo/ui/widgets/Knob.h"
#include "kelvo/ui/widgets/quarn/PlateComponent.h"
#include "kelvo/ui/widgets/quarn/SegmentSwitch.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace ploom
{

class PloomProcessor;

// The control plate: six knobs and the three-way Soft Clip switch on a raised panel that lies
// over the lower part of the hit screen. The plate covers the whole left area, but only its
// panel takes the mouse, so the screen above the panel still gets hovering and clicks.
class PloomPlate : public kelvo::quarn::PlateComponent
{
public:
    explicit PloomPlate (PloomProcessor&);
    ~PloomPlate() override;

    // The raised panel in plate coordinates; the editor sets it, then calls layout().
    juce::Rectangle<int> panelBounds;

    // Places the controls inside panelBounds.
    void layout();

    kelvo::Knob& getAttackKnob() noexcept { return attackKnob; }
    kelvo::Knob& getSustainKnob() noexcept { return sustainKnob; }
    kelvo::Knob& getSpeedKnob() noexcept { return speedKnob; }
    kelvo::Knob& getLengthKnob() noexcept { return lengthKnob; }
    kelvo::Knob& getMixKnob() noexcept { return mixKnob; }
    kelvo::Knob& getLookaheadKnob() noexcept { return lookaheadKnob; }
    kelvo::quarn::SegmentSwitch& getSoftClipSwitch() noexcept { return softClipSwitch; }

    void paint (juce::Graphics&) override;

private:
    juce::Rectangle<int> getPlateArea() const override { return panelBounds; }
    // The segment the two parameters call for: 2 with Clip Guard on, else 1 with Soft Clip on, else 0.
    int segmentFromParameters() const;
    void chooseSegment (int segment);

    kelvo::Knob attackKnob, sustainKnob, speedKnob, lengthKnob, mixKnob, lookaheadKnob;
    kelvo::quarn::SegmentSwitch softClipSwitch;
    juce::AudioParameterBool* clipParameter;
    juce::AudioParameterBool* clipGuardParameter;
    juce::ParameterAttachment clipAttachment, clipGuardAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PloomPlate)
};

} // namespace ploom
