#pragma once

#include "kelvo/presets/PresetList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace kelvo
{

class PresetManager;

// The panel that drops down under the header's preset name: every preset in sections, a search
// box that filters as the user types, favourites marked with a star, and the keys "Default",
// "Init", "Revert", "Save..." and "More...". All data and actions come from the preset manager,
// the rows and the selection from a PresetList. A click anywhere else in the plug-in window
// closes it (through onClose).
class PresetBrowser : public juce::Component,
                      private juce::ChangeListener,
                      private juce::ListBoxModel
{
public:
    // `anchor` is the header's preset field: clicks on it are the header's (it toggles the panel).
    PresetBrowser (PresetManager& manager, juce::Component& anchor);
    ~PresetBrowser() override;

    // The search field. Up, Down, Page Up and Page Down move the selection, Return loads,
    // Escape closes; everything else edits the text.
    class SearchBox : public juce::TextEditor
    {
    public:
        SearchBox();

        std::function<void (int)> onMove;
        std::function<void()> onEnter;
        std::function<void()> onEscape;

        bool keyPressed (const juce::KeyPress&) override;
        void paintOverChildren (juce::Graphics&) override;
    };

    // One of the keys at the panel's foot. It acts on a release inside while enabled; a disabled
    // key stays hoverable, so the footer still explains it.
    class Key : public juce::Component
    {
    public:
        Key (const juce::String& text, const juce::String& helpText);

        std::function<void()> onClick;

        void setActive (bool shouldBeActive);
        bool isActive() const noexcept { return active; }

        void paint (juce::Graphics&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        void press();

        juce::String text;
        bool hovered = false;
        bool active = true;
    };

    std::function<void()> onClose;
    std::function<void()> onSave;
    std::function<void (int)> onRename;

    // Rebuilds the rows for the search text and keeps a sensible selection.
    void refresh();
    // Moves the selection over preset rows (headers are skipped), stopping at the ends.
    void moveSelection (int delta);
    // The "More..." menu, for the loaded preset.
    void showActionsMenu();
    // The "More..." menu's items, for the loaded preset; ids as handled by performAction.
    juce::PopupMenu createActionsMenu() const;
    // Runs a "More..." item on the preset with entry index `index`.
    void performAction (int id, int index);

    SearchBox& getSearchBox() noexcept { return searchBox; }
    juce::ListBox& getList() noexcept { return list; }
    Key& getKey (int i) noexcept { return *keys[(size_t) i]; }
    const std::vector<PresetRow>& getRows() const noexcept { return presets.getRows(); }
    // Entry index of the selected preset and of the preset under the mouse, or -1.
    int getSelected() const noexcept { return presets.getSelected(); }
    int getHovered() const noexcept { return presets.entryAt (hoveredRow); }
    int getSelectedRow() const noexcept { return presets.getSelectedRow(); }
    // The first list row that shows an entry, or -1.
    int rowOf (int entryIndex) const { return presets.rowOf (entryIndex); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    static constexpr int rowHeight = 28;
    static constexpr int starWidth = 30;

private:
    enum ActionId
    {
        favouriteAction = 1,
        renameAction,
        deleteAction,
        useAsDefaultAction,
        resetDefaultAction,
        showFolderAction
    };

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool rowIsSelected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    juce::MouseCursor getMouseCursorForRow (int row) override;

    void setHoveredRow (int row);
    void paintHeaderRow (juce::Graphics&, const PresetRow&, int width, int height) const;
    void paintPresetRow (juce::Graphics&, int row, int width, int height) const;
    void close();

    PresetManager& manager;
    juce::Component& anchor;
    PresetList presets;
    // Kept as a row, as the selection is: a favourite is listed twice.
    int hoveredRow = -1;
    bool menuOpen = false;
    SearchBox searchBox;
    juce::ListBox list;
    std::vector<std::unique_ptr<Key>> keys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};

} // namespace kelvo
