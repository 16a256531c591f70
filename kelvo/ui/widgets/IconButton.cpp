/*
 * Draws an icon over a backing that depends on the button's state, and reports presses through
 * onClick. The mouse handlers keep the hovered and pressed flags, which paint() combines with
 * active, clickable and onDark to choose colours. Mouse release, Return and the accessibility
 * action all end in click(), the one place that tests whether the button may act.
 */
#include "kelvo/ui/widgets/IconButton.h"

#include "kelvo/ui/look/Drawing.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/widgets/HelpText.h"
#include "kelvo/ui/widgets/PressHandler.h"

namespace kelvo
{

IconButton::IconButton (juce::Path iconPath, const juce::String& helpText) : icon (std::move (iconPath))
{
    setHelp (*this, helpText);
    // "Undo: take back the last edit" gives the title "Undo"; a text without a colon becomes the
    // title whole.
    setTitle (helpText.upToFirstOccurrenceOf (":", false, false));
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
}

void IconButton::setIcon (juce::Path newIcon)
{
    icon = std::move (newIcon);
    repaint();
}

void IconButton::setActive (bool shouldBeActive)
{
    if (active != shouldBeActive)
    {
        active = shouldBeActive;
        repaint();
    }
}

void IconButton::setClickable (bool shouldBeClickable)
{
    if (clickable != shouldBeClickable)
    {
        clickable = shouldBeClickable;
        repaint();
    }
}

void IconButton::setOnDark (float amount)
{
    onDark = amount;
    repaint();
}

void IconButton::click()
{
    if (onClick && clickable && isEnabled())
        onClick();
}

void IconButton::mouseEnter (const juce::MouseEvent&)
{
    hovered = isEnabled();
    repaint();
}

void IconButton::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void IconButton::mouseDown (const juce::MouseEvent&)
{
    pressed = isEnabled();
    repaint();
}

// The pressed look is cleared first, so it goes away even when the release lands outside, and
// isPressed() is already false when onClick runs.
void IconButton::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;
    repaint();

    if (getLocalBounds().contains (e.getPosition()))
        click();
}

bool IconButton::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    // Return counts as used even if click() then declines to act.
    click();
    return true;
}

void IconButton::enablementChanged()
{
    // Both flags are dropped on enabling too, so a button enabled under the pointer stays unlit
    // until the pointer enters again.
    hovered = pressed = false;
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> IconButton::createAccessibilityHandler()
{
    return PressHandler::create (*this, juce::AccessibilityRole::button, [this] { click(); });
}

void IconButton::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto r = getLocalBounds().toFloat().reduced (1.0f);
    // A 32 x 32 button has r at 30 x 30 and an inset of 6 on each side, leaving the icon 18 x 18.
    const auto iconBox = r.reduced (0.2f * r.getHeight());
    constexpr float stroke = 1.7f;

    // The amount works only as a switch: 0.1 and 1.0 draw alike.
    if (onDark != 0.0f && p.isInstrument())
    {
        if (hovered)
        {
            g.setColour (juce::Colours::white.withAlpha (pressed ? 0.22f : 0.12f));
            g.fillRoundedRectangle (r, 5.0f);
        }

        strokeIcon (g, icon, iconBox, juce::Colours::white.withAlpha (hovered ? 1.0f : 0.8f), stroke);
        return;
    }

    if ((hovered && clickable) || active)
    {
        if (p.isDark)
            g.setColour (active ? p.accent.primary.withAlpha (0.16f) : p.control.withAlpha (pressed ? 1.0f : 0.7f));
        else
            g.setColour (active ? p.accentForSkin().withAlpha (0.18f) : juce::Colours::black.withAlpha (pressed ? 0.12f : 0.06f));

        g.fillRoundedRectangle (r, 5.0f);
    }

    if (hasKeyboardFocus (false))
        drawFocusRing (g, r.reduced (3.0f), 5.0f);

    // Inert wins over active, and active over hover, so an active button that is not clickable has
    // a dull icon on the accent backing.
    const auto colour = ! clickable ? p.track : active ? p.accentForSkin() : hovered ? p.text : p.textDim;
    strokeIcon (g, icon, iconBox, colour, stroke);
}

} // namespace kelvo
