/*
 * Shows the preset panel and turns typing, clicks and menu picks into calls on the preset manager.
 * Typed text and the manager's change messages both lead to refresh(), which rebuilds the rows,
 * drops the hover, scrolls to the selection and updates the Revert key. Two kinds of index are in
 * use: a row counts lines of the list, headers included, while an entry counts presets in the
 * manager, and entryAt() leads from row to entry. The panel does not hide or delete itself;
 * close() asks the owner through onClose.
 */
#include "kelvo/ui/shell/PresetBrowser.h"

#include "kelvo/presets/DesktopTrash.h"
#include "kelvo/presets/PresetManager.h"
#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/LabelCase.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/look/ShadowCache.h"
#include "kelvo/ui/look/TextDrawing.h"
#include "kelvo/ui/widgets/HelpText.h"
#include "kelvo/ui/widgets/PressHandler.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{

namespace
{
    // Positions in `keys`. The order has to match the addKey() calls in the constructor, and
    // resized() places the keys from left to right in the same order.
    enum KeyIndex
    {
        defaultKey,
        initKey,
        revertKey,
        saveKey,
        moreKey
    };

    // A five-pointed star scaled about its centre so that the tips lie 7 units out; the inner
    // corners shrink with them, from 3.4 to about 3.3.
    juce::Path starShape (juce::Point<float> centre)
    {
        juce::Path star;
        star.addStar (centre, 5, 3.4f, 7.2f);
        star.applyTransform (juce::AffineTransform::scale (7.0f / 7.2f, 7.0f / 7.2f, centre.x, centre.y));
        return star;
    }
} // namespace

//==============================================================================
PresetBrowser::PresetBrowser (PresetManager& managerIn, juce::Component& anchorIn)
    : manager (managerIn), anchor (anchorIn), presets (managerIn)
{
    setTitle ("Preset browser");
    setHelp (*this, "Presets: type to filter, Up/Down + Enter, click loads, star = favourite");

    searchBox.onTextChange = [this] { refresh(); };
    searchBox.onMove = [this] (int delta) { moveSelection (delta); };
    searchBox.onEnter = [this]
    {
        // With nothing selected (-1), Return loads nothing and just closes the panel.
        if (const auto entry = getSelected(); entry >= 0)
            manager.loadPreset (entry);

        close();
    };
    searchBox.onEscape = [this] { close(); };
    addAndMakeVisible (searchBox);

    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.getViewport()->setScrollBarThickness (8);
    // The search box keeps the keyboard: clicks in the list must not take it away.
    list.setWantsKeyboardFocus (false);
    // `true` asks for events from nested children too: the mouse is over the list's row
    // components, not the list itself, and mouseMove() needs their events.
    list.addMouseListener (this, true);
    addAndMakeVisible (list);

    const auto addKey = [this] (const juce::String& text, const juce::String& help, std::function<void()> action)
    {
        // Each key lives on the heap, so its address stays valid as the vector grows; the parent
        // component keeps a pointer to it.
        auto& key = *keys.emplace_back (std::make_unique<Key> (text, help));
        key.onClick = std::move (action);
        addAndMakeVisible (key);
    };

    addKey ("Default", "Default: your starting point (Init until you set one)", [this] { manager.loadDefault(); });
    addKey ("Init", "Init: every parameter at its factory value", [this] { manager.loadInit(); });
    addKey ("Revert", "Revert: discard edits and reload the loaded preset", [this] { manager.revert(); });
    addKey ("Save...", "Save: store the current settings as a user preset", [this]
    {
        // onSave is a member read after close(), so the owner's onClose must not delete the panel
        // on the spot.
        close();

        if (onSave)
            onSave();
    });
    addKey ("More...", "More: favourite, rename, delete, default, presets folder", [this] { showActionsMenu(); });

    manager.rescan();
    manager.addChangeListener (this);
    // A component normally hears only its own mouse events. The desktop listener also brings in
    // clicks outside the panel, which mouseDown() needs to close it.
    juce::Desktop::getInstance().addGlobalMouseListener (this);

    // This has to follow the addKey() calls, because refresh() uses keys[revertKey].
    refresh(); // selects the loaded preset

}

PresetBrowser::~PresetBrowser()
{
    // The desktop and the manager hold plain pointers to the panel, so both must be told before it
    // goes. The list is a member and is destroyed after this body, so its model is detached while
    // the panel is still whole.
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    manager.removeChangeListener (this);
    list.setModel (nullptr);
}

void PresetBrowser::close()
{
    if (onClose)
        onClose();
}

//==============================================================================
void PresetBrowser::refresh()
{
    presets.refresh (searchBox.getText());

    // The rows may have changed, so the old number could now point at another preset. The hover
    // returns with the next mouse move.
    hoveredRow = -1;
    list.updateContent();
    list.repaint();

    if (const auto selected = presets.getSelectedRow(); selected >= 0)
        list.scrollToEnsureRowIsOnscreen (selected);

    // The key's state is set only here, so it shows the edited flag as it was at the latest
    // refresh().
    keys[revertKey]->setActive (manager.isEdited());
}

void PresetBrowser::moveSelection (int delta)
{
    if (! presets.moveSelection (delta))
        return;

    // Otherwise the row under a resting mouse would stay highlighted next to the one chosen from
    // the keyboard.
    hoveredRow = -1;
    list.scrollToEnsureRowIsOnscreen (presets.getSelectedRow());
    list.repaint();
}

void PresetBrowser::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The sender is not checked, as the panel registers with the manager alone.
    refresh();
}

//==============================================================================
juce::PopupMenu PresetBrowser::createActionsMenu() const
{
    const auto index = manager.getCurrentIndex();
    const auto name = manager.getCurrentName().quoted();
    const auto& entries = manager.getEntries();
    juce::PopupMenu menu;

    // A negative index means that no listed preset is loaded. The menu then starts at "Use current
    // settings as Default", with no favourite, rename or delete item.
    if (index >= 0)
    {
        menu.addItem (favouriteAction, manager.isFavourite (index) ? "Remove " + name + " from favourites"
                                                                   : "Add " + name + " to favourites");

        // performAction() does not look at isFactory, so this test is what keeps Rename and Delete
        // from being offered for factory presets.
        if (index < (int) entries.size() && ! entries[(size_t) index].isFactory)
        {
            menu.addItem (renameAction, "Rename " + name + "...");
            menu.addItem (deleteAction, "Delete " + name + " (to " + DesktopTrash::getName() + ")");
        }

        menu.addSeparator();
    }

    menu.addItem (useAsDefaultAction, "Use current settings as Default");

    if (manager.hasDefaultPreset())
        menu.addItem (resetDefaultAction, "Reset Default to Init");

    menu.addItem (showFolderAction, "Show presets folder");
    return menu;
}

void PresetBrowser::showActionsMenu()
{
    // Built for the loaded preset, whichever row is selected; the result acts on the preset that
    // was loaded when the menu opened.
    const auto index = manager.getCurrentIndex();
    // While this is set, mouseDown() ignores clicks, so picking from the menu or dismissing it
    // does not close the panel as well.
    menuOpen = true;

    // The call returns at once and the callback runs later, when the panel may already be gone;
    // hence the safe pointer instead of a plain `this`.
    createActionsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (keys[moreKey].get()),
                                       [safe = juce::Component::SafePointer<PresetBrowser> (this), index] (int result)
                                       {
                                           if (safe == nullptr)
                                               return;

                                           safe->menuOpen = false;

                                           // The result is 0 when the menu is dismissed without a
                                           // choice, which is why ActionId starts at 1.
                                           if (result != 0)
                                               safe->performAction (result, index);
                                       });
}

// Only the favourite, rename and delete actions use `index`; the others act on the current
// settings, the Default or the folder.
void PresetBrowser::performAction (int id, int index)
{
    switch (id)
    {
        case favouriteAction:
            manager.setFavourite (index, ! manager.isFavourite (index));
            break;

        case renameAction:
            // As with Save, the panel closes first and onRename is read afterwards, so the panel
            // has to outlive its onClose call.
            close();

            if (onRename)
                onRename (index);
            break;

        case deleteAction:
            manager.deleteUserPreset (index);
            break;

        case useAsDefaultAction:
            // Saving comes first, so that the load picks up the settings just stored and not the
            // previous Default.
            manager.saveAsDefault();
            manager.loadDefault();
            break;

        case resetDefaultAction:
            manager.resetDefaultToInit();
            break;

        case showFolderAction:
        {
            const auto folder = manager.getPresetsFolder();
            // The folder may not exist yet, and it must before the system can open it. Creating
            // one that is already there changes nothing.
            folder.createDirectory();
            folder.startAsProcess();
            break;
        }

        default:
            break;
    }
}

//==============================================================================
int PresetBrowser::getNumRows()
{
    return (int) presets.getRows().size();
}

// The list box's own selected flag is ignored: the selection lives in `presets`, and
// paintPresetRow() reads it there.
void PresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const auto& rows = presets.getRows();

    if (row < 0 || row >= (int) rows.size())
        return;

    const auto& r = rows[(size_t) row];

    if (r.isHeader)
        paintHeaderRow (g, r, width, height);
    else
        paintPresetRow (g, row, width, height);
}

void PresetBrowser::paintHeaderRow (juce::Graphics& g, const PresetRow& row, int width, int height) const
{
    const auto& p = palette();
    const auto font = textFont (11.5f, 2);
    const auto text = lowerCaseLabel (row.text);
    const auto w = (float) width, h = (float) height;

    g.setFont (font);
    g.setColour (p.textDim);
    drawText (g, text, { 12.0f, 0.0f, w - 24.0f, h - 5.0f }, juce::Justification::bottomLeft, true);

    // The text starts at 12, so the rule begins at least 8 units after it. For text 61.3 wide in a
    // row of 300, the rule runs from 62 + 20 = 82 to 288; if the text leaves no room, it is left
    // out.
    const auto ruleStart = std::ceil (font.getStringWidthFloat (text)) + 20.0f;
    const auto ruleEnd = w - 12.0f;

    if (ruleEnd > ruleStart)
    {
        g.setColour (p.track.withMultipliedAlpha (0.6f));
        g.fillRect (ruleStart, h - 5.0f - 0.4f * font.getHeight(), ruleEnd - ruleStart, 1.0f);
    }
}

void PresetBrowser::paintPresetRow (juce::Graphics& g, int row, int width, int height) const
{
    const auto& p = palette();
    const auto entry = presets.entryAt (row);
    const auto& entries = manager.getEntries();
    const auto w = (float) width, h = (float) height;
    const auto accent = p.accentForSkin();
    // Selection and hover compare rows, not entries, so only one copy of a preset listed twice
    // lights up. Selection wins when both fall on the same row.
    const bool isSelected = row == presets.getSelectedRow();
    const bool isHovered = row == hoveredRow;

    const juce::Rectangle<float> back (4.0f, 1.0f, w - 8.0f, h - 2.0f);

    if (isSelected)
    {
        g.setColour (accent.withMultipliedAlpha (p.isInstrument() ? 0.16f : 0.22f));
        g.fillRoundedRectangle (back, 5.0f);
        g.setColour (accent);
        g.fillRoundedRectangle (4.0f, 5.0f, 3.0f, h - 10.0f, 1.5f);
    }
    else if (isHovered)
    {
        g.setColour (p.controlHover);
        g.fillRoundedRectangle (back, 5.0f);
    }

    const auto star = starShape ({ w - 24.0f, h * 0.5f });

    if (manager.isFavourite (entry))
    {
        g.setColour (accent);
        g.fillPath (star);
    }
    else
    {
        g.setColour (isHovered ? p.textDim : p.track);
        g.strokePath (star, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Stops 34 units short of the right edge, clear of the star. In a row of 300 the text spans 14
    // to 266, and the star is centred at 276.
    auto textArea = juce::Rectangle<float> (14.0f, 1.0f, w - 48.0f, h - 2.0f);

    if (searchBox.getText().trim().isNotEmpty() && entry >= 0 && entry < (int) entries.size())
    {
        const auto category = PresetManager::categoryOf (entries[(size_t) entry]);
        const auto font = textFont (11.5f, 0);
        // The category takes its width from the right first and the name gets what remains. The
        // cap keeps a long category inside the text area.
        const auto box = juce::jmin (font.getStringWidthFloat (category) + 6.0f, textArea.getWidth());

        g.setFont (font);
        g.setColour (p.textFaint);
        drawText (g, category, textArea.removeFromRight (box), juce::Justification::centredRight, true);
    }

    // This compares entries, so every row that shows the loaded preset gets the accent and the
    // heavier text, whether selected or not.
    const bool isCurrent = entry == manager.getCurrentIndex();
    g.setColour (isCurrent ? accent : p.text);
    g.setFont (textFont (13.5f, isCurrent ? 2 : 0));
    drawFittedText (g, presets.getRows()[(size_t) row].text, textArea, juce::Justification::centredLeft, 1, 1.0f);
}

void PresetBrowser::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (! presets.isPresetRow (row))
        return;

    // The entry is looked up before anything changes, so the calls below do not depend on the row
    // number staying valid.
    const auto entry = presets.entryAt (row);
    presets.select (row);

    // The position is relative to the row. In a row 300 wide, x below 270 loads the preset, and x
    // from 270 on toggles its favourite mark.
    if (e.x < e.eventComponent->getWidth() - starWidth)
        manager.loadPreset (entry);
    else
        manager.setFavourite (entry, ! manager.isFavourite (entry));

    list.repaint();
}

juce::MouseCursor PresetBrowser::getMouseCursorForRow (int row)
{
    return presets.isPresetRow (row) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;
}

//==============================================================================
void PresetBrowser::setHoveredRow (int row)
{
    if (! presets.isPresetRow (row))
        row = -1;

    // Moves arrive often, and one over the list can come through both listeners, so the list is
    // repainted only when the row really changes.
    if (row != hoveredRow)
    {
        hoveredRow = row;
        list.repaint();
    }
}

void PresetBrowser::mouseMove (const juce::MouseEvent& e)
{
    // Moves come from the list's rows, and from everywhere else through the desktop listener.
    if (e.eventComponent != &list && ! list.isParentOf (e.eventComponent))
        return;

    // The event's position is relative to the component under the mouse, but the row lookup
    // expects the list's coordinates.
    const auto pos = e.getEventRelativeTo (&list).position.roundToInt();
    setHoveredRow (list.getRowContainingPosition (pos.x, pos.y));
}

void PresetBrowser::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent != &list && ! list.isParentOf (e.eventComponent))
        return;

    // Moving from one row to the next leaves a row but not the list.
    if (! list.getLocalBounds().contains (e.getEventRelativeTo (&list).position.roundToInt()))
        setHoveredRow (-1);
}

// Called for clicks on the panel and, through the desktop listener, for those elsewhere. The
// anchor is left out because closing here too would leave the header's toggle a closed panel to
// open again.
void PresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    auto* clicked = e.eventComponent;

    if (menuOpen || clicked == nullptr)
        return;

    // The panel's own clicks, and the anchor's, which the header handles as a toggle.
    if (clicked == this || isParentOf (clicked) || clicked == &anchor || anchor.isParentOf (clicked))
        return;

    // Only clicks elsewhere in the plug-in window close the panel, not clicks in the host's.
    if (clicked->getTopLevelComponent() == getTopLevelComponent())
        close();
}

//==============================================================================
void PresetBrowser::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const bool light = p.isInstrument();
    const auto r = getLocalBounds().toFloat().reduced (2.0f);
    const auto corner = light ? 4.0f : 12.0f;

    juce::Path shape;
    shape.addRoundedRectangle (r, corner);

    {
        // Only the shadow's rim shows around the face; drawing the part under it would cost
        // most of the panel's paint time at large scales.
        juce::Graphics::ScopedSaveState state (g);
        // The inset equals the corner radius, so the excluded rectangle stays clear of the rounded
        // corners, where the shadow must show through. The saved state ends with this block, so
        // the face below is filled without the cut-out.
        g.excludeClipRegion (r.reduced (corner).toNearestInt());
        drawCachedShadow (g, shape, juce::Colours::black.withAlpha (0.35f), 10, { 0, 3 }, "presetBrowser");
    }

    g.setColour (light ? p.widget : p.raised);
    g.fillPath (shape);
    g.setColour (light ? p.text : p.lineStrong);
    g.drawRoundedRectangle (r.reduced (0.5f), corner, light ? 1.5f : 1.0f);
}

void PresetBrowser::resized()
{
    const auto b = getLocalBounds();
    // Space is given out in the order search box, keys, list, and each height is clamped at 0. A
    // panel 400 high gets the search box at 10 to 42, the keys at 362 to 390 and the list at 50 to
    // 354; one 60 high has 8 units left for the keys and none for the list.
    const auto searchHeight = juce::jmax (0, juce::jmin (32, b.getHeight() - 20));
    searchBox.setBounds (b.getX() + 10, b.getY() + 10, b.getWidth() - 20, searchHeight);

    const auto top = searchBox.getBottom();
    const auto bottom = b.getBottom() - 10;
    const auto keyHeight = juce::jmax (0, juce::jmin (28, bottom - top));
    const auto keysY = bottom - keyHeight;

    auto listTop = top, listBottom = keysY;
    // The gap above the list is taken first and the one below gets what is left: with 10 units
    // free they are 8 and 2, and the list has no height.
    listTop += juce::jmax (0, juce::jmin (8, listBottom - listTop));
    listBottom -= juce::jmax (0, juce::jmin (8, listBottom - listTop));
    list.setBounds (b.getX() + 10, listTop, b.getWidth() - 20, juce::jmax (0, listBottom - listTop));

    // Takes off the two margins of 10 and the four gaps of 6 between five keys. A width of 300
    // gives 256 / 5 = 51, and the spare unit stays at the right.
    const auto keyWidth = (b.getWidth() - 20 - 24) / 5;

    for (size_t i = 0; i < keys.size(); ++i)
        keys[i]->setBounds (b.getX() + 10 + (int) i * (keyWidth + 6), keysY, keyWidth, keyHeight);

    // The panel is built before it is placed: show the selection once the list has its size.
    if (const auto selected = presets.getSelectedRow(); selected >= 0)
        list.scrollToEnsureRowIsOnscreen (selected);
}

} // namespace kelvo
