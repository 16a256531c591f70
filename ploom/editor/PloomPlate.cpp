/*
 * Binds the plate's knobs and its three-way switch to the processor's parameters and draws the
 * raised panel around them. The switch stands for two boolean parameters: a click goes through
 * chooseSegment to the attachments, and a change from elsewhere comes back through their
 * callbacks, which recompute the segment from both. layout and paint split the panel into the same
 * six columns, so a change to the column arithmetic in one needs the same change in the other.
 */
#include "ploom/editor/PloomPlate.h"

#include "kelvo/ui/widgets/quarn/EngravedCaption.h"
#include "kelvo/ui/widgets/Wheel.h"
#include "ploom/plugin/PloomProcessor.h"

#include <cmath>

namespace ploom
{

namespace
{
    using Style = kelvo::Knob::Style;

    bool isOn (const juce::AudioParameterBool* p)
    {
        return p != nullptr && p->get(); // on from 0.5
    }

    // Round to nearest, ties to even, as the layout's numbers assume.
    int roundEven (double v)
    {
        // nearbyint follows the current rounding mode, by default ties to even: 150.5 gives 150,
        // while 151.5 gives 152.
        return (int) std::nearbyint (v);
    }

    constexpr int plateVariant = 7;
} // namespace

// The attachments' callbacks use the switch and both parameter pointers, so these members are
// declared, and therefore built, before the attachments.
PloomPlate::PloomPlate (PloomProcessor& processor)
    : PlateComponent (plateVariant),
      attackKnob (*processor.getTypedParameters().attack, &processor.getUndoManager(), "Attack", Style::bipolar),
      sustainKnob (*processor.getTypedParameters().sustain, &processor.getUndoManager(), "Sustain", Style::bipolar),
      speedKnob (*processor.getTypedParameters().speed, &processor.getUndoManager(), "Speed", Style::unipolar),
      lengthKnob (*processor.getTypedParameters().length, &processor.getUndoManager(), "Length", Style::unipolar),
      mixKnob (*processor.getTypedParameters().mix, &processor.getUndoManager(), "Mix", Style::unipolar),
      lookaheadKnob (*processor.getTypedParameters().lookahead, &processor.getUndoManager(), "Lookahead", Style::unipolar),
      softClipSwitch ({ "OFF", "ON", "0 dB" }, "Soft Clip"),
      clipParameter (processor.getTypedParameters().clip),
      clipGuardParameter (processor.getTypedParameters().clipGuard),
      clipAttachment (*clipParameter, [this] (float) { softClipSwitch.showIndex (segmentFromParameters()); },
                      &processor.getUndoManager()),
      clipGuardAttachment (*clipGuardParameter, [this] (float) { softClipSwitch.showIndex (segmentFromParameters()); },
                           &processor.getUndoManager())
{
    // Lookahead is a small readout under the switch, stepped by 0.1 ms on the wheel.
    lookaheadKnob.setValueOnly (true);
    lookaheadKnob.wheelStep = kelvo::wheel::linear (0.1f);

    softClipSwitch.onChange = [this] (int segment) { chooseSegment (segment); };
    softClipSwitch.finishProvider = [this] { return currentFinish(); };

    // Attachments report later changes by themselves; this first update brings the switch to the
    // stored state.
    clipAttachment.sendInitialUpdate();
    clipGuardAttachment.sendInitialUpdate();

    addControlsWithHelp ({
        { &attackKnob, "Attack: more (right) or less (left) punch on every hit, at any level" },
        { &sustainKnob, "Sustain: longer, fatter tails (right) or tighter, drier (left)" },
        { &speedKnob, "Speed: how fast Ploom detects a hit (the attack phase). Short = click only, long = whole hit" },
        { &lengthKnob, "Length: how long the tail is that Sustain shapes (the shaded window on the screen)" },
        { &softClipSwitch, "Soft Clip: rounds off boosted peaks (they may still ring up to about 2 dB over 0 dBFS when "
                           "driven hard). 0 dB: Soft Clip plus a hard stop at 0 dBFS" },
        { &mixKnob, "Mix: dry/wet balance" },
        { &lookaheadKnob, "Lookahead: the audio waits so the shaping catches the first sample of a hit (adds latency)" },
    });
}

PloomPlate::~PloomPlate() = default;

int PloomPlate::segmentFromParameters() const
{
    // Clip Guard is tested first, so it shows segment 2 even when Soft Clip is off.
    if (isOn (clipGuardParameter))
        return 2;

    return isOn (clipParameter) ? 1 : 0;
}

// Writes only the parameters that differ, so a choice already in force adds no undo step. Going
// from 0 to 2 switches both on; going from 2 to 1 with both on switches just Clip Guard off.
void PloomPlate::chooseSegment (int segment)
{
    // Two parameters, two gestures: each is its own undo step and its own host automation.
    if (isOn (clipGuardParameter) != (segment == 2))
        clipGuardAttachment.setValueAsCompleteGesture (segment == 2 ? 1.0f : 0.0f);

    if (isOn (clipParameter) != (segment > 0))
        clipAttachment.setValueAsCompleteGesture (segment > 0 ? 1.0f : 0.0f);

    // Between the two writes the parameters can call for another segment, so the switch is set
    // once more from their final state.
    softClipSwitch.showIndex (segmentFromParameters());
}

void PloomPlate::layout()
{
    // In double precision, so the halves the base size produces (150.5, 490.5) round as written.
    const auto px = (double) panelBounds.getX(), py = (double) panelBounds.getY();
    // Column width after a 6 px inset on both sides: a panel 682 wide gives 670 / 6, about 111.67.
    const auto c = ((double) panelBounds.getWidth() - 12.0) / 6.0;

    // Spreads n knobs evenly between a and b, each centred in its share; the 45 is half of a
    // knob's 90 px width. For a panel at 22 and 682 wide, Sustain's left edge is 22 + 6 + 1.5 *
    // 111.67 - 45 = 150.5, rounded to 150.
    const auto row = [&] (std::initializer_list<kelvo::Knob*> knobs, double a, double b)
    {
        const auto n = (double) knobs.size();
        int i = 0;

        for (auto* knob : knobs)
        {
            knob->setBounds (roundEven (px + a + ((double) i + 0.5) * (b - a) / n - 45.0), roundEven (py + 18.0), 90, 120);
            ++i;
        }
    };

    row ({ &attackKnob, &sustainKnob }, 6.0, 6.0 + 2.0 * c);
    row ({ &speedKnob, &lengthKnob }, 6.0 + 2.0 * c, 6.0 + 4.0 * c);
    row ({ &mixKnob }, 6.0 + 5.0 * c, 6.0 + 6.0 * c);

    // The middle of the fifth column: 22 + 6 + 4.5 * 111.67 = 530.5, so the 80 px switch starts at
    // 490.5, rounded to 490.
    const auto switchCentre = px + 6.0 + 4.5 * c;
    softClipSwitch.setBounds (roundEven (switchCentre - 40.0), roundEven (py + 44.0), 80, 28);
    lookaheadKnob.setBounds (roundEven (switchCentre - 32.0), roundEven (py + 110.0), 64, 23);
}

void PloomPlate::paint (juce::Graphics& g)
{
    // When the base class reports that it painted no plate, the separators and captions are left
    // out too.
    if (! paintPlate (g))
        return;

    const auto p = panelBounds.toFloat();
    const auto c = (p.getWidth() - 12.0f) / 6.0f;

    // Engraved separators between the Attack/Sustain pair, the Speed/Length pair, the Soft Clip
    // column and Mix.
    for (const auto k : { 2.0f, 4.0f, 5.0f })
    {
        kelvo::quarn::drawEngravedSeparator (g, (float) roundEven ((double) (p.getX() + k * c + 6.0f)), p.getY() + 22.0f, 106.0f);
    }

    // The same column centre as in layout(), so the captions stay above the switch and the
    // readout.
    const auto captionX = p.getX() + 6.0f + 4.5f * c;
    kelvo::quarn::drawEngravedCaption (g, "Soft Clip", captionX, p.getY() + 32.0f, 11.5f, 0.8f);
    kelvo::quarn::drawEngravedCaption (g, "Lookahead", captionX, p.getY() + 104.0f, 10.5f, 0.55f);
}

} // namespace ploom
