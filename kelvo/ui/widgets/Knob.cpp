/*
 * Edits one parameter by drag, wheel, keys, typed text or accessibility calls. These inputs all go
 * through setValue(), which writes to the attachment; the attachment then calls
 * parameterChanged(), the only place that stores the value member, so the knob also follows
 * changes made elsewhere. A drag keeps one gesture open from its first real movement until
 * mouseUp(), stopDragging() or the destructor closes it. Hover, drag and shown value are targets
 * that animationFrame() moves towards, and resized() lays out dial, label and readout for the
 * current skin.
 */
#include "kelvo/ui/widgets/Knob.h"

#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/Palette.h"

namespace kelvo
{

namespace
{
    // 55 pixels upwards add 55 / 220 = 0.25 of the range, or 0.025 with Shift. Sideways movement
    // counts a quarter as much.
    constexpr float dragPixelsForFullRange = 220.0f;
    constexpr float wheelUnit = 0.234375f; // one notch of a standard mouse wheel
    constexpr int maximumWheelAttempts = 64;
} // namespace

//==============================================================================
// A ranged value whose text is the knob's readout, and which accepts typed values.
class Knob::ValueInterface : public juce::AccessibilityValueInterface
{
public:
    explicit ValueInterface (Knob& k) : knob (k) {}

    bool isReadOnly() const override { return false; }
    double getCurrentValue() const override { return knob.value; }
    void setValue (double newValue) override { knob.setValue ((float) newValue, false); }
    juce::String getCurrentValueAsString() const override { return knob.readoutText(); }

    void setValueAsString (const juce::String& text) override
    {
        knob.setValue (knob.parameter->getValueForText (text), false);
    }

    // The numbers are normalised, to match getCurrentValue(); only the string form uses the
    // parameter's own units.
    AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, 0.01 }; }

private:
    Knob& knob;
};

//==============================================================================
Knob::Knob (juce::RangedAudioParameter& p, juce::UndoManager* undoManager, const juce::String& labelText, Style s)
    : parameter (&p),
      attachment (p, [this] (float v) { parameterChanged (v); }, undoManager),
      label (labelText),
      style (s),
      animation (this, [this] { animationFrame (juce::Time::getMillisecondCounterHiRes() * 0.001); })
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setTitle (label);
    // Owners may replace this function. If it is empty, mouseWheelMove() uses wheelStepNormalised
    // instead.
    wheelStep = wheel::defaultFor (p);

    // This calls parameterChanged(), which sets the value and its target; the jump then shows it
    // at once, without a sweep up from 0.
    attachment.sendInitialUpdate();
    shownValue.jump();
}

Knob::~Knob()
{
    outsideClickWatcher.unregister();

    // A knob deleted in mid-drag gets no mouseUp(), so the host would be left with an open
    // gesture.
    if (dragging)
        attachment.endGesture();
}

//==============================================================================
void Knob::setAccent (const Accent& ownAccent)
{
    accent = ownAccent;
    hasOwnAccent = true;
    repaint();
}

void Knob::setShowValue (bool shouldShow)
{
    showValue = shouldShow;
    repaint();
}

void Knob::setValueOnly (bool readoutOnly)
{
    valueOnly = readoutOnly;
    // JUCE calls resized() only when the size changes, but the layout also depends on this flag.
    resized();
    repaint();
}

void Knob::setSizeClass (int sizeClass)
{
    size = juce::jlimit (0, 2, sizeClass);
    resized();
    repaint();
}

//==============================================================================
void Knob::parameterChanged (float plainValue)
{
    value = parameter->convertTo0to1 (plainValue);
    shownValue.target = value;

    // During a drag the dial must stay with the pointer, so smoothing is skipped; other changes
    // glide to the target.
    if (dragging)
        shownValue.jump();

    repaint();
}

// The input may lie outside 0 to 1. With duringDrag set, the caller must already have opened the
// gesture, as mouseDrag() does; otherwise this opens and closes its own.
void Knob::setValue (float normalised, bool duringDrag)
{
    auto v = juce::jlimit (0.0f, 1.0f, normalised);

    // The filter may return anything, so its result is limited again.
    if (valueFilter)
        v = juce::jlimit (0.0f, 1.0f, valueFilter (v, parameter->getValue()));

    const auto plain = parameter->convertFrom0to1 (v);

    if (duringDrag)
    {
        attachment.setValueAsPartOfGesture (plain);

        if (onValueChange)
            onValueChange();

        return;
    }

    attachment.beginGesture();
    attachment.setValueAsPartOfGesture (plain);

    // Runs with the gesture still open, and also when the new value equals the old one.
    if (onValueChange)
        onValueChange();

    attachment.endGesture();
}

void Knob::resetToDefault()
{
    // defaultValue() answers in parameter units and needs converting; getDefaultValue() is
    // normalised already.
    const auto target = defaultValue ? parameter->convertTo0to1 (defaultValue()) : parameter->getDefaultValue();
    setValue (target, false);
}

bool Knob::applyText (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || ! isEnabled())
        return false;

    // Float parameters need a digit or an infinity: "abc" is refused, "12 dB" and "-inf" pass.
    // Other types skip the test because their values can be plain words.
    if (dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr)
    {
        const bool hasDigit = trimmed.containsAnyOf ("0123456789");
        const bool isInfinity = trimmed.containsIgnoreCase ("inf") || trimmed.contains (juce::CharPointer_UTF8 ("\xe2\x88\x9e"));

        if (! hasDigit && ! isInfinity)
            return false;
    }

    setValue (parameter->getValueForText (trimmed), false);
    return true;
}

juce::String Knob::readoutText() const
{
    if (valueText)
        if (auto text = valueText(); text.isNotEmpty())
            return text;

    return parameter->getText (value, 32);
}

//==============================================================================
void Knob::mouseDown (const juce::MouseEvent& e)
{
    // Only the first press of a click series arms a drag, so a double-click opens the text entry
    // without also turning the knob.
    dragArmed = false;

    if (! isEnabled())
        return;

    if (e.mods.isRightButtonDown())
        showMenu();
    else if (e.mods.isAltDown() || e.mods.isCtrlDown())
        resetToDefault();
    else
        dragArmed = e.getNumberOfClicks() == 1;
}

void Knob::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;

    const bool shift = e.mods.isShiftDown();

    if (dragArmed && ! dragging)
    {
        // Movement under 3 pixels stays a click and opens no gesture. The offset reached here
        // becomes the anchor, so those first pixels do not make the value jump.
        if (e.position.getDistanceFrom (e.mouseDownPosition) < 3.0f)
            return;

        dragging = true;
        dragAnchor = e.getOffsetFromDragStart();
        anchorValue = value;
        fine = shift;
        drag.target = 1.0f;
        attachment.beginGesture();
        e.source.enableUnboundedMouseMovement (true);
    }

    if (! dragging)
        return;

    const auto offset = e.getOffsetFromDragStart() - dragAnchor;
    // Screen y grows downwards, hence the minus: moving up raises the value.
    auto delta = (0.25f * (float) offset.x - (float) offset.y) / dragPixelsForFullRange;

    if (shift)
        delta *= 0.1f;

    // Switching fine mode mid-drag re-anchors, so the value does not jump.
    if (shift != fine)
    {
        // From anchor 0.5, 55 pixels up give 0.75. Pressing Shift there shrinks delta to 0.025, so
        // the anchor becomes 0.725 and the sum stays 0.75.
        anchorValue = value - delta;
        fine = shift;
    }

    // Always counted from the anchor, not added to the last value, so limiting or filtering one
    // event does not build up an error over the next.
    setValue (anchorValue + delta, true);
}

void Knob::mouseUp (const juce::MouseEvent& e)
{
    dragArmed = false;

    if (! dragging)
        return;

    dragging = false;
    drag.target = 0.0f;
    attachment.endGesture();
    e.source.enableUnboundedMouseMovement (false);

    // The pointer was hidden during the drag: bring it back on the dial.
    juce::Desktop::setMousePosition (localPointToGlobal (dialBounds.getCentre()).roundToInt());
}

void Knob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isEnabled() && ! e.mods.isRightButtonDown() && ! e.mods.isAltDown() && ! e.mods.isCtrlDown())
        showTextEntry();
}

void Knob::mouseEnter (const juce::MouseEvent&)
{
    hover.target = isEnabled() ? 1.0f : 0.0f;
}

void Knob::mouseExit (const juce::MouseEvent&)
{
    hover.target = 0.0f;
}

void Knob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheelDetails)
{
    if (! isEnabled())
    {
        // Hands the wheel to the parent, so a scrolling view still moves over a disabled knob.
        juce::Component::mouseWheelMove (e, wheelDetails);
        return;
    }

    auto a = wheelDetails.deltaY != 0.0f ? wheelDetails.deltaY : wheelDetails.deltaX;

    // Undoes the system's reversed scrolling, so the same wheel movement turns the knob the same
    // way under either setting.
    if (wheelDetails.isReversed)
        a = -a;

    if (a == 0.0f)
        return;

    // A change of direction drops the leftover, which would otherwise eat into the first movement
    // back.
    if ((wheelRemainder > 0.0f && a < 0.0f) || (wheelRemainder < 0.0f && a > 0.0f))
        wheelRemainder = 0.0f;

    // Small deltas add up: three of 0.1 give about 0.43, 0.85 and 1.28, so the third makes one
    // step and carries 0.28 on.
    const auto b = a / wheelUnit + wheelRemainder;
    const auto steps = (int) b;
    wheelRemainder = b - (float) steps;

    if (steps == 0)
        return;

    const auto direction = steps > 0 ? 1 : -1;
    const bool shift = e.mods.isShiftDown();
    const auto& range = parameter->getNormalisableRange();
    auto v = value;

    for (int i = 0; i < std::abs (steps); ++i)
    {
        if (wheelStep)
        {
            auto plain = parameter->convertFrom0to1 (v);

            // A step can be smaller than the parameter's interval and snap back. With interval 1
            // and a step of 0.25 from 5, 5.25 snaps to 5 and 5.5 to 6, so the second attempt moves
            // the knob. It stops when the step function makes no progress, as at a range end, or
            // at the attempt limit.
            for (int attempt = 0; attempt < maximumWheelAttempts; ++attempt)
            {
                const auto next = juce::jlimit (range.start, range.end, wheelStep (plain, direction, shift));

                if (next == plain)
                    break;

                plain = next;
                const auto normalised = parameter->convertTo0to1 (plain);

                if (std::abs (normalised - v) >= 0.000001f)
                {
                    v = normalised;
                    break;
                }
            }
        }
        else
        {
            // With the default step of 0.04, Shift gives 0.005.
            v += (float) direction * wheelStepNormalised * (shift ? 0.125f : 1.0f);
        }

        v = juce::jlimit (0.0f, 1.0f, v);
    }

    // All steps of one wheel event are written together as one gesture; at a range end nothing is
    // written, so no gesture opens.
    if (v != value)
        setValue (v, false);
}

bool Knob::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;

    const auto code = key.getKeyCode();
    // The sums below may leave the range, as 0.95 + 0.1 does; setValue() limits them.
    const auto small = key.getModifiers().isShiftDown() ? 0.005f : 0.02f;

    if (code == juce::KeyPress::backspaceKey || code == juce::KeyPress::deleteKey)
        resetToDefault();
    else if (code == juce::KeyPress::returnKey)
        showTextEntry();
    else if (code == juce::KeyPress::pageUpKey)
        setValue (value + 0.1f, false);
    else if (code == juce::KeyPress::pageDownKey)
        setValue (value - 0.1f, false);
    else if (code == juce::KeyPress::homeKey)
        setValue (0.0f, false);
    else if (code == juce::KeyPress::endKey)
        setValue (1.0f, false);
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        setValue (value + small, false);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        setValue (value - small, false);
    else
        return false;

    return true;
}

// Ends a drag without a mouse event, so the main mouse source stands in for the event's. Clearing
// the flag keeps a later mouseUp() from closing the gesture twice.
void Knob::stopDragging()
{
    if (dragging)
    {
        attachment.endGesture();
        juce::Desktop::getInstance().getMainMouseSource().enableUnboundedMouseMovement (false);
    }

    dragArmed = dragging = false;
}

void Knob::enablementChanged()
{
    if (! isEnabled())
    {
        stopDragging();
        hover.jumpTo (0.0f);
        drag.jumpTo (0.0f);

        if (editor != nullptr)
            destroyTextEntry();
    }

    repaint();
}

//==============================================================================
void Knob::animationFrame (double nowSeconds)
{
    const auto dt = frameDelta (lastFrameTime, nowSeconds);
    bool moved = shownValue.advance (dt);
    // advance() stands first in each line because || would skip it once moved is true, and that
    // smoother would miss the frame.
    moved = hover.advance (dt) || moved;
    moved = drag.advance (dt) || moved;

    if (moved)
        repaint();
}

//==============================================================================
std::unique_ptr<juce::AccessibilityHandler> Knob::createAccessibilityHandler()
{
    juce::AccessibilityActions actions;
    actions.addAction (juce::AccessibilityActionType::showMenu, [this] { showMenu(); });

    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::slider, std::move (actions),
        juce::AccessibilityHandler::Interfaces { std::make_unique<ValueInterface> (*this) });
}

//==============================================================================
void Knob::lookAndFeelChanged()
{
    // Each skin places the parts differently, so a change of look needs a new layout even at the
    // same size.
    resized();
    repaint();
}

void Knob::resized()
{
    const auto& p = palette();
    const auto b = getLocalBounds();
    const auto w = b.getWidth();
    const auto h = b.getHeight();

    if (p.isNight())
    {
        if (valueOnly)
        {
            valueBounds = b;
            labelBounds = {};
            dialBounds = {};
            return;
        }

        labelBounds = b.withHeight (juce::jmin (h, 16));
        const auto vw = juce::jmin (w - 4, 58);
        valueBounds = juce::Rectangle<int> (b.getCentreX() - vw / 2, b.getBottom() - 19, vw, 19);

        const auto spaceTop = (float) labelBounds.getBottom();
        const auto space = (float) valueBounds.getY() - spaceTop;
        // At 80 x 110 the label ends at 16 and the readout starts at 91, leaving 75; the dial side
        // is min(71, 80, 64) = 64. Too little space gives 0, not a negative side.
        const auto side = juce::jmax (0.0f, juce::jmin (space - 4.0f, (float) w, 64.0f));
        dialBounds = juce::Rectangle<float> (side, side).withCentre ({ (float) b.getCentreX(), spaceTop + space * 0.5f });
        return;
    }

    if (p.isInstrument())
    {
        // At 80 x 110 and medium size the side is min(74, 80, 70) = 70, centred at y 36; the label
        // starts at 75 and the value at 92.
        const auto cap = size == 0 ? 100 : size == 2 ? 52 : 70;
        const auto side = (float) juce::jmin (juce::jmax (h - 36, 0), w, cap);
        const auto above = (float) (h - 4 - 34);
        dialBounds = juce::Rectangle<float> (side, side).withCentre ({ (float) b.getCentreX(), above * 0.5f });
        const auto labelY = juce::roundToInt (dialBounds.getBottom()) + 4;
        labelBounds = { 0, labelY, w, 17 };
        valueBounds = { 0, labelY + 17, w, 17 };
        return;
    }

    // 36 pixels at the foot are kept for the text rows. A knob lower than that has no dial, and
    // its label starts at the top.
    const auto side = (float) juce::jmin (juce::jmax (h - 36, 0), w);
    const auto strip = juce::jmin (h, 36);
    dialBounds = juce::Rectangle<float> (side, side).withCentre ({ (float) b.getCentreX(), (float) (h - strip) * 0.5f });
    labelBounds = { 0, h - strip, w, juce::jmin (strip, 17) };
    valueBounds = { 0, labelBounds.getBottom(), w, 17 };
}

juce::Colour Knob::primaryAccent() const
{
    // The palette is asked on each call, so a knob without its own accent follows a change of
    // skin.
    return hasOwnAccent ? accent.primary : palette().accent.primary;
}

juce::Colour Knob::secondaryAccent() const
{
    return hasOwnAccent ? accent.secondary : palette().accent.secondary;
}

juce::Colour Knob::lightAccent() const
{
    return hasOwnAccent ? accent.light() : palette().accent.light();
}

} // namespace kelvo
