// The preset browser's own controls: the search box, which hands the list keys to the browser,
// and the keys at the panel's foot.

#include "kelvo/ui/shell/PresetBrowser.h"

#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/look/TextDrawing.h"
#include "kelvo/ui/widgets/HelpText.h"
#include "kelvo/ui/widgets/PressHandler.h"

namespace kelvo
{

PresetBrowser::SearchBox::SearchBox()
{
    setMultiLine (false);
    setReturnKeyStartsNewLine (false);
    setFont (textFont (14.0f, 0));
    setJustification (juce::Justification::centredLeft);
    setTitle ("Search presets");
}

// Runs after the editor's own painting, so the prompt is drawn over the finished box.
void PresetBrowser::SearchBox::paintOverChildren (juce::Graphics& g)
{
    juce::TextEditor::paintOverChildren (g);

    // The prompt shows whenever the box is empty; JUCE's own hides it while the box has the
    // keyboard, which it always has here.
    if (getTotalNumChars() == 0)
    {
        g.setColour (palette().textFaint);
        g.setFont (getFont());
        // The editor's own indents are trimmed off so the prompt starts where typed text would.
        drawText (g, "Search presets...",
                  getLocalBounds().toFloat().withTrimmedLeft ((float) getLeftIndent()).withTrimmedTop ((float) getTopIndent()),
                  getJustificationType(), true);
    }
}

// Takes Return, Escape, Up, Down and the page keys before the editor can use them, or the arrows
// would move the caret instead of the list. Only the key code is compared, so Shift+Down moves the
// list too.
bool PresetBrowser::SearchBox::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    // Reports the key as used even when onMove is unset, so a list key does not fall through to
    // the editor. Negative goes up: Page Up passes -8, Down passes 1.
    const auto move = [this] (int delta)
    {
        if (onMove)
            onMove (delta);

        return true;
    };

    if (code == juce::KeyPress::returnKey)
    {
        if (onEnter)
            onEnter();

        return true;
    }

    if (code == juce::KeyPress::escapeKey)
    {
        if (onEscape)
            onEscape();

        return true;
    }

    if (code == juce::KeyPress::upKey)
        return move (-1);
    if (code == juce::KeyPress::downKey)
        return move (1);
    if (code == juce::KeyPress::pageUpKey)
        return move (-8);
    if (code == juce::KeyPress::pageDownKey)
        return move (8);

    return juce::TextEditor::keyPressed (key);
}

//==============================================================================
PresetBrowser::Key::Key (const juce::String& textIn, const juce::String& helpText) : text (textIn)
{
    setTitle (text);
    setHelp (*this, helpText);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // A click must leave the keyboard where it is, in the search box, or typing would stop
    // reaching it.
    setMouseClickGrabsKeyboardFocus (false);
}

void PresetBrowser::Key::setActive (bool shouldBeActive)
{
    if (active == shouldBeActive)
        return;

    active = shouldBeActive;
    setMouseCursor (active ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

// Mouse and accessibility presses both come through here, so an inactive key ignores either one.
void PresetBrowser::Key::press()
{
    if (active && onClick)
        onClick();
}

void PresetBrowser::Key::paint (juce::Graphics& g)
{
    const auto& p = palette();
    // The half-pixel inset keeps the 1-pixel outline, which is centred on its path, inside the
    // component.
    const auto r = getLocalBounds().toFloat().reduced (0.5f);

    // Hover is recorded even while inactive, so a key that becomes active under the pointer lights
    // up at once.
    g.setColour (hovered && active ? p.controlHover : p.control);
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (p.line);
    g.drawRoundedRectangle (r, 5.0f, 1.0f);

    g.setColour (active ? p.text : p.track);
    g.setFont (textFont (12.5f, 1));
    drawText (g, text, r, juce::Justification::centred, true);
}

void PresetBrowser::Key::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PresetBrowser::Key::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void PresetBrowser::Key::mouseUp (const juce::MouseEvent& e)
{
    // JUCE sends the release to the component that was pressed, wherever the pointer is now, so
    // sliding off before letting go cancels the press.
    if (getLocalBounds().toFloat().contains (e.position))
        press();
}

std::unique_ptr<juce::AccessibilityHandler> PresetBrowser::Key::createAccessibilityHandler()
{
    return PressHandler::create (*this, juce::AccessibilityRole::button, [this] { press(); });
}

} // namespace kelvo
