/*
 * Draws a centred preset name beside a chevron and behaves as one button. show() stores the name
 * and edited state, and paint() derives the rest from them each time: getTextArea() gives the room
 * left of the chevron and getShownName() cuts the name to it. A mouse press, Return and the
 * accessibility action all meet in click().
 */
#include "kelvo/ui/shell/PresetField.h"

#include "kelvo/ui/look/Drawing.h"
#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/Icons.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/look/TextDrawing.h"
#include "kelvo/ui/widgets/HelpText.h"
#include "kelvo/ui/widgets/PressHandler.h"

namespace kelvo
{

PresetField::PresetField()
{
    setHelp (*this, "Presets: click to browse and search; * = edited (Revert in the panel)");
    setTitle ("Preset");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Reachable from the keyboard like the header's buttons, without taking focus on a click.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

void PresetField::click()
{
    if (onClick)
        onClick();
}

bool PresetField::keyPressed (const juce::KeyPress& key)
{
    if (! key.isKeyCode (juce::KeyPress::returnKey))
        return false;

    click();
    return true;
}

void PresetField::focusGained (FocusChangeType)
{
    repaint();
}

void PresetField::focusLost (FocusChangeType)
{
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> PresetField::createAccessibilityHandler()
{
    // The value text is built on request, so it follows show(), and it puts the edited state in
    // words instead of a star.
    return PressHandler::create (*this, juce::AccessibilityRole::button, [this] { click(); }, {},
                                 std::make_unique<TextValue> ([this] { return edited ? text + " (edited)" : text; }));
}

void PresetField::show (const juce::String& name, bool isEdited)
{
    if (name == text && isEdited == edited)
        return;

    text = name;
    edited = isEdited;
    repaint();
}

juce::Rectangle<float> PresetField::getTextArea() const
{
    auto area = getLocalBounds().toFloat().withTrimmedLeft (10.0f).withTrimmedRight (10.0f);
    // A field 200 wide leaves 200 - 20 - 12 - 4 = 164. Each cut is limited to the width that
    // remains.
    area.removeFromRight (juce::jmin (12.0f, area.getWidth())); // the chevron
    area.removeFromRight (juce::jmin (4.0f, area.getWidth()));
    return area;
}

juce::String PresetField::getShownName() const
{
    const auto font = textFont (14.0f, 1);
    // The mark stands only on the right, but the name is centred, so room is kept on both sides.
    // If mark and gap take 10, an area of 164 leaves 144 for the name.
    const auto reserved = edited ? 2.0f * (textFont (15.0f, 3).getStringWidthFloat ("*") + 3.0f) : 0.0f;
    const auto available = getTextArea().getWidth() - reserved;

    if (font.getStringWidthFloat (text) <= available)
        return text;

    auto shortened = text;

    // One character always stays, so in a tiny field the result can still be wider than the room.
    while (shortened.length() >= 2 && font.getStringWidthFloat (shortened + "...") > available)
        shortened = shortened.dropLastCharacters (1);

    // "Warm Pad" cut after its space becomes "Warm...", not "Warm ...".
    return shortened.trimEnd() + "...";
}

void PresetField::paint (juce::Graphics& g)
{
    const auto& p = palette();

    if (hovered)
    {
        g.setColour (p.isInstrument() ? juce::Colours::black.withAlpha (0.05f) : p.control.withMultipliedAlpha (0.7f));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    }

    const auto bounds = getLocalBounds().toFloat();
    // The 10 and 12 here repeat the insets in getTextArea(); change them together, or the name can
    // run into the chevron.
    const auto right = bounds.getRight() - 10.0f;
    strokeIcon (g, chevronDownIcon(), { right - 12.0f, bounds.getY(), 12.0f, bounds.getHeight() }, p.textDim, 1.8f);

    const auto area = getTextArea();
    const auto name = getShownName();
    const auto font = textFont (14.0f, 1);
    const auto width = font.getStringWidthFloat (name);
    // The left edge is worked out by hand because the mark is placed from the name's right end.
    const auto x = area.getCentreX() - width * 0.5f;
    const auto baseline = baselineForCentre (font, area.getCentreY());

    g.setColour (p.text);
    g.setFont (font);
    drawTextAt (g, name, x, baseline, juce::Justification::left);

    if (edited)
    {
        g.setColour (p.accentForSkin());
        g.setFont (textFont (15.0f, 3));
        drawTextAt (g, "*", x + width + 3.0f, baseline, juce::Justification::left);
    }

    if (hasKeyboardFocus (false))
        drawFocusRing (g, bounds.reduced (3.0f), 5.0f);
}

void PresetField::mouseDown (const juce::MouseEvent&)
{
    click();
}

void PresetField::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PresetField::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

} // namespace kelvo
