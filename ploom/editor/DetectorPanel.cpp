/*
 * Shows and edits the detector's controls on a small plate, keeping them in step in two ways. The
 * Key and Stereo attachments call showKey() and showStereo(), which copy the parameter back to its
 * switch. Listen, the key warnings and the mono state are not parameters, so a timer calls
 * refresh() to compare them with what is shown. The owner has to set plateBounds before layout()
 * and painting, since positions are measured from its corner.
 */
#include "ploom/editor/DetectorPanel.h"

#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/look/TextDrawing.h"
#include "kelvo/ui/widgets/quarn/EngravedCaption.h"
#include "ploom/plugin/PloomProcessor.h"

#include <cmath>

namespace ploom
{

namespace
{
    using Style = kelvo::Knob::Style;


    constexpr int plateVariant = 23;
    constexpr float column = (float) DetectorPanel::columnWidth;
    // The centres of the Key and Stereo columns, from the plate's left edge.
    constexpr float keyCentre = 6.0f + 2.5f * column;
    // With columns 112 wide this gives 398, and keyCentre 286, on a plate 460 wide.
    constexpr float stereoCentre = 6.0f + 3.5f * column;
    // Under the Stereo switch, what each mode gives its own detector and gain.
    const char* const stereoReadouts[] { "ONE FOR BOTH", "LEFT \xc2\xb7 RIGHT", "MID \xc2\xb7 SIDE" };
    const juce::String noKeyInputText ("NO KEY INPUT"), noKeySignalText ("NO KEY SIGNAL");
} // namespace

DetectorPanel::DetectorPanel (PloomProcessor& processorIn, juce::Component& anchorIn)
    : PlateComponent (plateVariant),
      processor (processorIn),
      anchor (anchorIn),
      keyOffered (processorIn.offersKeyInput()),
      lowCutKnob (*processorIn.getTypedParameters().focusLow, &processorIn.getUndoManager(), "Low Cut",
                  Style::unipolar),
      highCutKnob (*processorIn.getTypedParameters().focusHigh, &processorIn.getUndoManager(), "High Cut",
                   Style::unipolar),
      listenChip ("Listen"),
      keySwitch ({ "INT", "EXT" }, "Key"),
      keyAttachment (*processorIn.getTypedParameters().key, [this] (float) { showKey(); },
                     &processorIn.getUndoManager()),
      stereoSwitch ({ "LINK", "DUAL", "M-S" }, "Stereo"),
      stereoAttachment (*processorIn.getTypedParameters().stereo, [this] (float) { showStereo(); },
                        &processorIn.getUndoManager())
{
    setTitle ("Detector");
    setWantsKeyboardFocus (true);

    keySwitch.onChange = [this] (int index)
    {
        // Begins, sets and ends the gesture in one call, so the host sees one complete change. The
        // attachment takes the plain index, 0 or 1, and normalises it itself.
        keyAttachment.setValueAsCompleteGesture ((float) index);
        showKey();
    };
    keySwitch.finishProvider = [this] { return currentFinish(); };
    keySwitch.setEnabled (keyOffered);

    stereoSwitch.onChange = [this] (int index)
    {
        stereoAttachment.setValueAsCompleteGesture ((float) index);
        showStereo();
    };
    stereoSwitch.finishProvider = [this] { return currentFinish(); };

    // The flag lives in the processor, so a new panel starts from its present state rather than
    // from off.
    listenChip.setOn (processor.listenOn.load(), true);
    listenChip.onToggle = [this] (bool on) { processor.listenOn.store (on); };

    addControlsWithHelp ({
        { &lowCutKnob, "Low Cut: the detector ignores the lows below this (Off = all). It changes what finds the hits, not the sound" },
        { &highCutKnob, "High Cut: the detector ignores the highs above this (Off = all). It changes what finds the hits, not the sound" },
        { &keySwitch, keyOffered ? "Key: INT = the detector hears the input, EXT = the key input (the host's sidechain)"
                                 : "Key: the key input is offered by plug-in hosts; here the detector hears the input" },
        { &listenChip, "Listen: hear what the detector hears (the input or the key, after Low Cut and High Cut)" },
        { &stereoSwitch, "Stereo: LINK = one detector and gain for both channels, DUAL = left and right each their own, "
                         "M-S = the mid and the side each their own" },
    });

    // The attachments were not asked for an initial update, so without these calls the switches
    // would not take up the parameters' present values.
    showKey();
    showStereo();

    // Clicks on components outside the panel reach mouseDown() only through this desktop-wide
    // listener.
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    poll.callback = [this] { refresh(); };
    poll.startTimerHz (4);
}

DetectorPanel::~DetectorPanel()
{
    // The desktop keeps a bare pointer to the listener, which would dangle once the panel is gone.
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

void DetectorPanel::close()
{
    if (onClose)
        onClose();
}

//==============================================================================
void DetectorPanel::showKey()
{
    // Without a key input offered the detector hears the input, whatever Key says.
    const auto external = keyOffered && processor.getTypedParameters().key->getIndex() > 0;
    // Only the display falls back to INT; the parameter keeps its value where no key input is
    // offered.
    keySwitch.showIndex (external ? 1 : 0);
    // Brings the warning up to date with Key at once instead of at the next poll, up to 250 ms
    // later.
    refresh();
}

void DetectorPanel::showStereo()
{
    const juce::RangedAudioParameter& stereo = *processor.getTypedParameters().stereo;
    // getValue() is normalised, so it is turned back into plain units and rounded: on a 0..2
    // range, 0.5 gives 1, which is DUAL.
    const auto index = juce::roundToInt (stereo.convertFrom0to1 (stereo.getValue()));

    if (index != stereoSwitch.getIndex())
    {
        stereoSwitch.showIndex (index);
        repaint (getStereoReadoutArea());
    }
}

juce::Rectangle<int> DetectorPanel::getStereoReadoutArea() const
{
    // Level with "NO KEY INPUT".
    return { plateBounds.getX() + juce::roundToInt (stereoCentre) - 52, plateBounds.getY() + 86, 104, 16 };
}

// Compares each state with the one on show and acts only on a difference, so an idle poll asks for
// no repaint.
void DetectorPanel::refresh()
{
    // A mono input has no stereo to treat: the engine ignores the mode, and the switch says so.
    if (const auto stereo = processor.getMainBusNumInputChannels() != 1; stereo != stereoSwitch.isEnabled())
    {
        // The readout is repainted along with the switch because paint() swaps it for "MONO INPUT"
        // and fades it.
        stereoSwitch.setEnabled (stereo);
        repaint (getStereoReadoutArea());
    }

    if (const auto on = processor.listenOn.load(); on != listenChip.isOn())
        listenChip.setOn (on, false);

    if (const auto warning = currentKeyWarning(); warning != keyWarning)
    {
        keyWarning = warning;
        repaint (getNoKeyInputArea());
    }
}

DetectorPanel::KeyWarning DetectorPanel::currentKeyWarning() const
{
    if (! keyOffered)
        return KeyWarning::none;

    // A missing input is tested first, so it takes precedence over a missing signal.
    if (processor.isKeyInputMissing())
        return KeyWarning::noInput;

    return processor.isKeySignalMissing() ? KeyWarning::noSignal : KeyWarning::none;
}

//==============================================================================
void DetectorPanel::layout()
{
    const auto px = plateBounds.getX(), py = plateBounds.getY();

    // Each knob is 90 wide and centred in its column: Low Cut starts 6 + 56 - 45 = 17 from the
    // plate's left edge, High Cut at 129.
    for (auto [knob, i] : { std::pair { &lowCutKnob, 0 }, std::pair { &highCutKnob, 1 } })
        knob->setBounds (px + 6 + juce::roundToInt (((float) i + 0.5f) * column) - 45, py + 18, 90, 120);

    const auto kx = px + juce::roundToInt (keyCentre);
    keySwitch.setBounds (kx - 40, py + 44, 80, 28);
    // Its foot on the knobs' value boxes' line.
    listenChip.setBounds (kx - 40, py + 116, 80, 22);

    const auto sx = px + juce::roundToInt (stereoCentre);
    stereoSwitch.setBounds (sx - 52, py + 44, 104, 28);
}

// In layout() the switch ends at 72 and Listen starts at 116, so the middle is 94, the centre of a
// 16 high area starting at 86. Moving either control means moving this too.
juce::Rectangle<int> DetectorPanel::getNoKeyInputArea() const
{
    // Midway between the Key switch and Listen.
    return { plateBounds.getX() + juce::roundToInt (keyCentre) - 50, plateBounds.getY() + 86, 100, 16 };
}

void DetectorPanel::paint (juce::Graphics& g)
{
    if (! paintPlate (g))
        return;

    const auto p = plateBounds.toFloat();

    // Engraved separators between the focus filters, the Key column and the Stereo column, as
    // on the control plate.
    for (const auto at : { 2.0f, 3.0f })
        kelvo::quarn::drawEngravedSeparator (g, std::round (p.getX() + 6.0f + at * column), p.getY() + 22.0f, 106.0f);

    const auto kx = p.getX() + keyCentre;
    // Faded with its switch where no key input is offered.
    kelvo::quarn::drawEngravedCaption (g, "Key", kx, p.getY() + 32.0f, 11.5f, keyOffered ? 0.8f : 0.35f);

    const auto stereoOn = stereoSwitch.isEnabled();
    const auto sx = p.getX() + stereoCentre;
    kelvo::quarn::drawEngravedCaption (g, "Stereo", sx, p.getY() + 32.0f, 11.5f, stereoOn ? 0.8f : 0.35f);
    // The texts hold a UTF-8 middle dot, hence fromUTF8(). The limit keeps the index within the
    // three readouts.
    const auto readout = stereoOn ? juce::String::fromUTF8 (stereoReadouts[juce::jlimit (0, 2, stereoSwitch.getIndex())])
                                  : juce::String ("MONO INPUT");
    const auto area = getStereoReadoutArea().toFloat();
    kelvo::quarn::drawEngravedCaption (g, readout, area.getCentreX(), area.getY() + 11.0f, 9.5f, stereoOn ? 0.6f : 0.35f);

    if (keyWarning != KeyWarning::none)
    {
        g.setFont (kelvo::screenLabelFont (10.5f, 3).withExtraKerningFactor (0.06f));
        g.setColour (kelvo::palette().caution);
        kelvo::drawText (g, keyWarning == KeyWarning::noInput ? noKeyInputText : noKeySignalText,
                         getNoKeyInputArea().toFloat(), juce::Justification::centred, false);
    }
}

//==============================================================================
void DetectorPanel::mouseDown (const juce::MouseEvent& e)
{
    // Because of the global listener, the click may have fallen on a component outside the panel;
    // eventComponent tells which one.
    auto* clicked = e.eventComponent;

    if (clicked == nullptr)
        return;

    // The panel's own clicks, and the chip's, which toggles the panel itself.
    if (clicked == this || isParentOf (clicked) || clicked == &anchor || anchor.isParentOf (clicked))
        return;

    // Only clicks elsewhere in the plug-in window close the panel, not clicks in the host's.
    if (clicked->getTopLevelComponent() == getTopLevelComponent())
        close();
}

bool DetectorPanel::keyPressed (const juce::KeyPress& key)
{
    // Compares the key code alone, so Escape closes the panel with modifiers held too. Returning
    // false leaves other keys to be handled elsewhere.
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    close();
    return true;
}

} // namespace ploom
