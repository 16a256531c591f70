#pragma once

#include "kelvo/presets/PresetRow.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace kelvo
{

class PresetManager;

// The preset browser's list, without its drawing: the rows for a search text and the selection.
// Without a search the rows are "Favourites" (when there are any), then each category in list
// order; with one, a count header ("3 presets", or "No presets match") over the matches,
// favourites first. A favourite is listed twice, so the selection is kept as a row, and moving it
// walks through both. Message thread only.
class PresetList
{
public:
    explicit PresetList (const PresetManager&);

    // The entries matching every word of the query in their name, category or description.
    static std::vector<int> search (const PresetManager&, const juce::String& query);
    // The rows for a query, as the browser lists them.
    static std::vector<PresetRow> buildRows (const PresetManager&, const juce::String& query);

    // Rebuilds the rows and keeps a sensible selection: the selected preset, in the same section
    // when it is still listed there (so the list does not jump when a star is clicked), else the
    // loaded preset, else the first preset.
    void refresh (const juce::String& query);
    // Moves the selection over preset rows (headers are skipped), stopping at the ends; false
    // when there is no preset to select.
    bool moveSelection (int delta);
    // Selects a row; a header selects nothing.
    void select (int row);

    const std::vector<PresetRow>& getRows() const noexcept { return rows; }
    bool isPresetRow (int row) const noexcept;
    // The entry a row shows, or -1 for a header or a row out of range.
    int entryAt (int row) const noexcept;
    // The first row that shows an entry, or -1.
    int rowOf (int entryIndex) const;
    // The title of the section a row is listed under.
    juce::String sectionOf (int row) const;

    int getSelectedRow() const noexcept { return selectedRow; }
    // The entry of the selected row, or -1.
    int getSelected() const noexcept { return entryAt (selectedRow); }

private:
    const PresetManager& manager;
    std::vector<PresetRow> rows;
    int selectedRow = -1;
};

} // namespace kelvo
