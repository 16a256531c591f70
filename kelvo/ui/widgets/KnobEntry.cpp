// The knob's context menu (reset, typed entry, copy and paste of the value) and its typed
// entry: a text box over the readout that applies on Return and closes on Escape, on a lost
// focus or on a click anywhere else.

#include "kelvo/ui/widgets/Knob.h"

#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/Palette.h"

namespace kelvo
{

//==============================================================================
void Knob::OutsideClickWatcher::registerGlobally()
{
    if (! registered)
        juce::Desktop::getInstance().addGlobalMouseListener (this);

    registered = true;
}

void Knob::OutsideClickWatcher::unregister()
{
    if (registered)
        juce::Desktop::getInstance().removeGlobalMouseListener (this);

    registered = false;
}

//==============================================================================
bool Knob::canPaste (const juce::String& clipboardText)
{
    const auto trimmed = clipboardText.trim();
    return trimmed.length() < 24 && trimmed.containsAnyOf ("0123456789");
}

juce::PopupMenu Knob::createMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader (parameter->getName (64));
    menu.addItem (1, defaultValue ? "Reset" : "Reset to default");
    menu.addItem (2, "Enter value...");
    menu.addSeparator();
    menu.addItem (3, "Copy value");
    menu.addItem (4, "Paste value", canPaste (juce::SystemClipboard::getTextFromClipboard()));
    return menu;
}

void Knob::showMenu()
{
    createMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                [safe = juce::Component::SafePointer<Knob> (this)] (int result)
                                {
                                    if (safe != nullptr)
                                        safe->handleMenuResult (result);
                                });
}

void Knob::handleMenuResult (int itemId)
{
    switch (itemId)
    {
        case 1:
            resetToDefault();
            break;
        case 2:
            showTextEntry();
            break;
        case 3:
            juce::SystemClipboard::copyTextToClipboard (parameter->getText (value, 32));
            break;
        case 4:
        {
            // The clipboard may have changed while the menu was open.
            const auto text = juce::SystemClipboard::getTextFromClipboard();

            if (canPaste (text))
                applyText (text);

            break;
        }
        default:
            break;
    }
}

//==============================================================================
void Knob::showTextEntry()
{
    if (! isEnabled() || editor != nullptr)
        return;

    editor = std::make_unique<juce::TextEditor>();
    const auto entry = ++editorSerial;

    editor->setFont (valueFont (13.0f, 2));
    editor->setJustification (juce::Justification::centred);
    editor->setText (parameter->getText (value, 32), false);
    editor->selectAll();
    editor->setTitle (label);
    // The entry opens fully selected; the scheme's highlighted-text colour is meant for solid
    // accent fills and is unreadable on the light skin's translucent selection.
    editor->setColour (juce::TextEditor::highlightedTextColourId, palette().text);

    const auto w = juce::jmin (getWidth(), 84);
    editor->setBounds (juce::Rectangle<int> (w, 20).withCentre (valueBounds.getCentre()));

    editor->onReturnKey = [this, entry]
    {
        applyText (editor->getText());
        closeTextEntry (entry);
    };
    editor->onEscapeKey = [this, entry] { closeTextEntry (entry); };
    editor->onFocusLost = [this, entry] { closeTextEntry (entry); };

    outsideClickWatcher.callback = [this, entry] (const juce::MouseEvent& e)
    {
        auto* clicked = e.eventComponent;

        if (editor != nullptr && clicked != editor.get() && ! editor->isParentOf (clicked))
            closeTextEntry (entry);
    };
    outsideClickWatcher.registerGlobally();

    addAndMakeVisible (*editor);
    editor->grabKeyboardFocus();
    repaint();
}

void Knob::closeTextEntry (int entry)
{
    // Never delete the entry from inside its own callbacks: do it on the next message.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<Knob> (this), entry]
    {
        if (safe != nullptr && safe->editor != nullptr && safe->editorSerial == entry)
            safe->destroyTextEntry();
    });
}

void Knob::destroyTextEntry()
{
    outsideClickWatcher.unregister();
    outsideClickWatcher.callback = nullptr;
    editor.reset();
    giveAwayKeyboardFocus();
    repaint();
}

} // namespace kelvo
