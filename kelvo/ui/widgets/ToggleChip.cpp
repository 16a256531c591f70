/*
 * Turns clicks, the Return key and accessibility presses into one press() path, which runs onPress
 * or flips the state through toggle(). A bound chip writes the flip to its parameter and takes its
 * state back from the attachment's callback; an unbound one sets it directly. Either way the code
 * sets `on` and the target of onAmount, and animationFrame() eases the drawn amount towards it.
 * Painting reads the eased values, so a repaint between two frames shows the animation where it
 * stands.
 */
#include "kelvo/ui/widgets/ToggleChip.h"

#include "kelvo/ui/look/Drawing.h"
#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/LabelCase.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/look/TextDrawing.h"
#include "kelvo/ui/widgets/PressHandler.h"

namespace kelvo
{

// The animation callback reads the smoothers and lastFrameTime. It is the last member declared, so
// it is built after them and destroyed before them; keep it last.
ToggleChip::ToggleChip (const juce::String& labelText, juce::RangedAudioParameter* parameter, juce::UndoManager* undoManager)
    : label (labelText),
      animation (this, [this] { animationFrame (juce::Time::getMillisecondCounterHiRes() * 0.001); })
{
    setWantsKeyboardFocus (true);
    // A click leaves the focus where it was, so the focus ring does not appear just because the
    // chip was clicked.
    setMouseClickGrabsKeyboardFocus (false);
    setTitle (label);

    if (parameter != nullptr)
    {
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter,
            [this, parameter] (float plain)
            {
                // The attachment delivers the value in the parameter's own units, so it is
                // normalised before the test against one half.
                on = parameter->convertTo0to1 (plain) >= 0.5f;
                onAmount.target = on ? 1.0f : 0.0f;
                repaint();
            },
            undoManager);
        // The initial update runs the callback above, which sets only the target; the jump must
        // follow it, or a chip that starts on would fade in.
        attachment->sendInitialUpdate();
        onAmount.jump();
    }
}

ToggleChip::~ToggleChip() = default;

void ToggleChip::toggle()
{
    // Kept in a local because the write below can run the attachment's callback, which changes
    // `on` before onToggle is reached.
    const bool newState = ! on;

    if (attachment != nullptr)
    {
        // `on` is not set here: the callback does that once the parameter has changed, so the
        // parameter stays the source of the state.
        attachment->setValueAsCompleteGesture (newState ? 1.0f : 0.0f);
    }
    else
    {
        on = newState;
        onAmount.target = newState ? 1.0f : 0.0f;
        repaint();
    }

    // Parameter changes from automation or undo run just the attachment's callback and do not get
    // here.
    if (onToggle)
        onToggle (newState);
}

void ToggleChip::press()
{
    if (onPress)
        onPress();
    else
        toggle();
}

// Changes the chip alone and leaves an attached parameter as it is.
void ToggleChip::setOn (bool shouldBeOn, bool jump)
{
    on = shouldBeOn;
    onAmount.target = on ? 1.0f : 0.0f;

    if (jump)
        onAmount.jump();

    repaint();
}

void ToggleChip::setLabel (const juce::String& newLabel)
{
    if (label == newLabel)
        return;

    label = newLabel;
    // The title serves accessibility and keeps the label's own case, while painting passes the
    // label through lowerCaseLabel().
    setTitle (label);
    repaint();
}

void ToggleChip::setAlarmColour (bool useAlarm)
{
    alarmColour = useAlarm;
    repaint();
}

void ToggleChip::setIcon (juce::Path newIcon)
{
    icon = std::move (newIcon);
    // Tested on the member, since newIcon has been moved from. An empty path takes the icon away
    // and centres the label again.
    hasIcon = ! icon.isEmpty();
    repaint();
}

//==============================================================================
void ToggleChip::mouseEnter (const juce::MouseEvent&)
{
    hover.target = isEnabled() ? 1.0f : 0.0f;
}

void ToggleChip::mouseExit (const juce::MouseEvent&)
{
    hover.target = 0.0f;
}

void ToggleChip::mouseUp (const juce::MouseEvent& e)
{
    // The press counts on release, so dragging off the chip before letting go cancels it.
    if (! isEnabled() || ! getLocalBounds().contains (e.getPosition()))
        return;

    if (e.mods.isAltDown() && onAltClick)
        onAltClick();
    else
        press();
}

bool ToggleChip::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    // A disabled chip still consumes Return, so the key does not go on to a parent component;
    // other keys do.
    if (isEnabled())
        press();

    return true;
}

void ToggleChip::enablementChanged()
{
    // A chip enabled again under a resting pointer stays unlit until the next mouseEnter().
    hover.target = 0.0f;
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> ToggleChip::createAccessibilityHandler()
{
    return PressHandler::create (*this, juce::AccessibilityRole::toggleButton, [this] { press(); },
                                 [this]
                                 {
                                     // Built from `on` at each query, so it gives the new state at
                                     // once and does not wait for the animation.
                                     auto state = juce::AccessibleState().withCheckable();
                                     return on ? state.withChecked() : state;
                                 });
}

void ToggleChip::animationFrame (double nowSeconds)
{
    const auto dt = frameDelta (lastFrameTime, nowSeconds);
    bool moved = hover.advance (dt);
    // advance() stands left of the || so that it runs even when hover has moved. With its 70 ms
    // constant, a 1/60 s frame covers 1 - exp(-16.7 / 70), about 21 % of the remaining way.
    moved = onAmount.advance (dt) || moved;

    if (moved)
        repaint();
}

//==============================================================================
void ToggleChip::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const bool enabled = isEnabled();

    // The layer fades the finished chip as one picture, so overlapping fills do not show through
    // each other. It must be closed below under the same condition.
    if (! enabled)
        g.beginTransparencyLayer (0.4f);

    // The half-pixel inset keeps the 1 px outline, which is centred on this edge, inside the
    // component.
    const auto r = getLocalBounds().toFloat().reduced (0.5f);
    const auto onColour = alarmColour ? p.alarm : p.accentForSkin();

    if (p.isDark)
        paintDark (g, r, onColour);
    else
        paintInstrument (g, r, onColour);

    if (! enabled)
        g.endTransparencyLayer();
}

void ToggleChip::paintDark (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour onColour)
{
    const auto& p = palette();
    const auto amount = onAmount.current;
    const auto corner = r.getHeight() * 0.5f;

    g.setColour (p.control.interpolatedWith (p.controlHover, hover.current));
    g.fillRoundedRectangle (r, corner);

    auto outline = p.line;

    if (amount > 0.001f)
    {
        g.setColour (onColour.withAlpha (0.16f * amount));
        g.fillRoundedRectangle (r, corner);
        outline = onColour.withAlpha (0.55f * amount);
    }

    g.setColour (outline);
    g.drawRoundedRectangle (r, corner, 1.0f);

    if (hasKeyboardFocus (false))
        drawFocusRing (g, r, corner);

    auto content = juce::Rectangle<float> (r.getX() + 10.0f, r.getY(), juce::jmax (r.getWidth() - 20.0f, 0.0f), r.getHeight());
    const auto colour = p.textDim.interpolatedWith (p.text, 0.5f * hover.current)
                            .interpolatedWith (onColour.brighter (0.2f), amount);

    if (hasIcon)
    {
        // Limited by the free width, so a narrow chip gets a smaller icon. removeFromLeft()
        // shortens content, and the label gets what remains.
        const auto side = juce::jmin (content.getWidth(), 0.62f * r.getHeight());
        strokeIcon (g, icon, content.removeFromLeft (side).withSizeKeepingCentre (side, side), colour, 1.8f);
        content.removeFromLeft (juce::jmin (content.getWidth(), 4.0f));
    }

    g.setColour (colour);
    g.setFont (textFont (12.0f, amount > 0.5f ? 2 : 1));
    drawText (g, lowerCaseLabel (label), content,
              hasIcon ? juce::Justification::centredLeft : juce::Justification::centred, true);
}

void ToggleChip::paintInstrument (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour onColour)
{
    const auto& p = palette();
    const auto amount = onAmount.current;

    // Leaves 1 px at the top and sides and 4 px below, which gives the face room to sink by up to
    // 2.1 px.
    const juce::Rectangle<float> face (r.getX() + 1.0f, r.getY() + 1.0f, juce::jmax (r.getWidth() - 2.0f, 0.0f),
                                       juce::jmax (r.getHeight() - 5.0f, 0.0f));
    const auto faceColour = p.control.interpolatedWith (p.controlHover, hover.current).interpolatedWith (onColour, amount);
    drawRaisedFace (g, face, 4.0f, faceColour, 0.7f * amount);

    const auto down = 2.1f * amount;
    const auto pressedFace = face.translated (0.0f, down);
    drawPressedRing (g, pressedFace, 4.0f, (1.0f - amount) * hover.current);

    // The lamp contrasts with the face as blended so far: near-white on a darker face, the accent
    // on a bright one.
    const auto lampColour = faceColour.getPerceivedBrightness() < 0.75f ? juce::Colour (0xfffff8e6) : p.accentForSkin();
    drawLamp (g, { face.getRight() - 8.5f, face.getY() + 8.5f + down }, amount > 0.5f, lampColour);

    if (hasKeyboardFocus (false))
        drawFocusRing (g, face, 4.0f);

    // Follows the sunken face vertically. The 11 px on the left and 19 px on the right keep the
    // label clear of the lamp, centred 8.5 px from the right edge.
    auto content = juce::Rectangle<float> (face.getX() + 11.0f, pressedFace.getY(), juce::jmax (face.getWidth() - 30.0f, 0.0f),
                                           face.getHeight());

    if (hasIcon)
    {
        const auto side = juce::jmin (content.getWidth(), 0.55f * face.getHeight());
        strokeIcon (g, icon, content.removeFromLeft (side).withSizeKeepingCentre (side, side), p.text, 1.8f);
        content.removeFromLeft (juce::jmin (content.getWidth(), 4.0f));
    }

    g.setColour (p.text);
    g.setFont (textFont (13.0f, amount > 0.5f ? 2 : 1));
    drawFittedText (g, lowerCaseLabel (label), content,
                    hasIcon ? juce::Justification::centredLeft : juce::Justification::centred, 1, 0.85f);
}

} // namespace kelvo
