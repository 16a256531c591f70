/*
 * Shows a row of labelled segments and turns clicks, keys and accessibility presses into a
 * selection. User input goes through setIndex, which clamps, repaints and reports through
 * onChange; showIndex clamps and repaints without reporting, so following a parameter does not
 * echo back as an edit. Painting, input and accessibility share the one index, which is -1 only
 * while a single segment is off.
 */
#include "kelvo/ui/widgets/quarn/SegmentSwitch.h"

#include "kelvo/ui/look/Drawing.h"
#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/look/TextDrawing.h"
#include "kelvo/ui/widgets/PressHandler.h"

#include <cmath>

namespace kelvo::quarn
{

SegmentSwitch::SegmentSwitch (const juce::StringArray& segmentLabels, const juce::String& title)
    : segments (segmentLabels), index (segmentLabels.size() == 1 ? -1 : 0)
{
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    setTitle (title);
}

// With no segments the inner jmax keeps the upper limit at 0, so the result is 0 and the range is
// never inverted.
int SegmentSwitch::clampIndex (int i) const noexcept
{
    if (segments.size() == 1)
        return juce::jlimit (-1, 0, i);

    return juce::jlimit (0, juce::jmax (segments.size() - 1, 0), i);
}

bool SegmentSwitch::isOffOn() const
{
    return segments.size() == 2 && segments[0] == "OFF" && segments[1] == "ON";
}

void SegmentSwitch::setIndex (int newIndex)
{
    // Compares the value before clamping. With three segments and index 2, the right key asks for
    // 3, which clamps back to 2: nothing is repainted, but onChange (2) still runs.
    if (newIndex == index || ! isEnabled())
        return;

    const auto clamped = clampIndex (newIndex);

    if (clamped != index)
    {
        index = clamped;
        repaint();
    }

    // The index is already stored here, so a callback that answers with showIndex of the same
    // value changes nothing.
    if (onChange)
        onChange (index);
}

void SegmentSwitch::showIndex (int newIndex)
{
    const auto clamped = clampIndex (newIndex);

    if (clamped != index)
    {
        index = clamped;
        repaint();
    }
}

// Wraps from the last segment to the first, while the arrow keys stop at the ends. Without
// segments it does nothing, which also avoids a modulo by zero.
void SegmentSwitch::toggleOrNext()
{
    if (segments.size() == 1)
        setIndex (index == 0 ? -1 : 0);
    else if (segments.size() > 1)
        setIndex ((index + 1) % segments.size());
}

// Divides the full width evenly: with three segments on a width of 90, a click at x = 70 gives
// floor (2.33) = 2. The limit catches positions on or past the edges.
void SegmentSwitch::mouseDown (const juce::MouseEvent& e)
{
    const auto count = segments.size();

    if (count == 1)
        setIndex (index == 0 ? -1 : 0);
    else if (isOffOn())
        setIndex (index == 0 ? 1 : 0);
    else if (count > 1 && getWidth() > 0)
        setIndex (juce::jlimit (0, count - 1, (int) std::floor (e.position.x / (float) getWidth() * (float) count)));
}

// A handled key returns true even when setIndex ignores it, so it does not travel on to the
// parent; other keys do.
bool SegmentSwitch::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::returnKey)
        toggleOrNext();
    else if (code == juce::KeyPress::leftKey && segments.size() >= 2)
        setIndex (index - 1);
    else if (code == juce::KeyPress::rightKey && segments.size() >= 2)
        setIndex (index + 1);
    else
        return false;

    return true;
}

std::unique_ptr<juce::AccessibilityHandler> SegmentSwitch::createAccessibilityHandler()
{
    if (segments.size() >= 3)
        return PressHandler::create (*this, juce::AccessibilityRole::comboBox, [this] { toggleOrNext(); }, {},
                                     std::make_unique<TextValue> ([this] { return segments[index]; }));

    return PressHandler::create (*this, juce::AccessibilityRole::toggleButton,
                                 [this]
                                 {
                                     if (segments.size() == 1)
                                         setIndex (index == 0 ? -1 : 0);
                                     else
                                         setIndex (1 - index);
                                 },
                                 [this]
                                 {
                                     auto state = juce::AccessibleState().withCheckable();
                                     // The last segment counts as on: index 0 of a single one,
                                     // index 1 of two.
                                     return index == segments.size() - 1 ? state.withChecked() : state;
                                 });
}

void SegmentSwitch::enablementChanged()
{
    repaint();
}

void SegmentSwitch::paint (juce::Graphics& g)
{
    const bool enabled = isEnabled();

    if (! enabled)
        g.beginTransparencyLayer (0.4f);

    // paintSegments can return early, so the transparency layer is opened and closed out here,
    // where each begin meets its end.
    paintSegments (g);

    if (! enabled)
        g.endTransparencyLayer();
}

void SegmentSwitch::paintSegments (juce::Graphics& g)
{
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    drawGlassWell (g, r, finishProvider ? finishProvider() : Finish::purple);

    const auto count = segments.size();

    // Leaves before the division by count; an empty switch shows just the well, without a focus
    // ring.
    if (count == 0)
        return;

    const auto inner = r.reduced (2.4f);
    const auto w = juce::jmax ((r.getWidth() - 4.8f) / (float) count, 0.0f);
    const auto h = juce::jmax (r.getHeight() - 4.8f, 0.0f);

    for (int i = 0; i < count; ++i)
    {
        const juce::Rectangle<float> segment (inner.getX() + w * (float) i, inner.getY(), w, h);
        const bool selected = i == index;

        if (selected)
        {
            juce::Path face;
            face.addRoundedRectangle (segment, 2.0f);
            juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 3, { 0, 1 }).drawForPath (g, face);

            juce::ColourGradient fill = juce::ColourGradient::vertical (juce::Colours::white, segment.getY(),
                                                                        juce::Colour (0xffb3b3ba), segment.getBottom());
            fill.addColour (0.55, juce::Colour (0xffe2e2e6));
            g.setGradientFill (fill);
            g.fillPath (face);

            g.setColour (juce::Colours::white.withAlpha (0.9f));
            g.fillRect (segment.getX() + 2.0f, std::round (segment.getY() + 0.7f), juce::jmax (segment.getWidth() - 4.0f, 0.0f), 1.0f);
        }

        auto font = palette().isNight() ? condensedFont (10.5f, 3) : textFont (10.5f, 3);
        const auto& text = segments[i];
        auto width = font.getStringWidthFloat (text);

        // A label that is too wide first loses its extra kerning and is measured again, then
        // shrinks, but not below 72%. With w = 30 and a width of 35, the factor is 28 / 35 = 0.8.
        if (width > w - 2.0f)
        {
            font = font.withExtraKerningFactor (0.0f);
            width = font.getStringWidthFloat (text);

            if (width > w - 2.0f && width > 0.0f)
                font = font.withHeight (font.getHeight() * juce::jmax ((w - 2.0f) / width, 0.72f));
        }

        g.setFont (font);
        g.setColour (selected ? juce::Colour (0xff1c1c20) : juce::Colour (0xffc8c8d0).withAlpha (0.8f));
        drawText (g, text, segment, juce::Justification::centred, true);
    }

    if (hasKeyboardFocus (false))
    {
        g.setColour (juce::Colour (0xfff4f4f7));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 3.5f, 1.5f);
    }
}

} // namespace kelvo::quarn
