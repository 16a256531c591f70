/*
 * Lays out the manager's presets as header and preset rows and keeps a selection across rebuilds.
 * refresh() has buildRows() produce the rows, through search() when there is a query, and then
 * finds the selected preset again. Rows point to presets by their index in the manager's entries,
 * so refresh() has to run after those entries change. Keyboard-style steps and direct selection
 * land on preset rows, never on headers.
 */
#include "kelvo/presets/PresetList.h"

#include "kelvo/presets/PresetManager.h"

#include <algorithm>

namespace kelvo
{

PresetList::PresetList (const PresetManager& managerIn) : manager (managerIn) {}

std::vector<int> PresetList::search (const PresetManager& manager, const juce::String& query)
{
    juce::StringArray words;
    words.addTokens (query.trim(), " ", "\"");

    const auto& entries = manager.getEntries();
    std::vector<int> matches;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        const auto text = entry.name + " " + entry.category + " " + entry.description;

        // Each word may match in a different field: "warm bass" finds a preset named "Deep Bass"
        // described as "warm". With no words the test holds for every entry, and empty tokens from
        // repeated spaces count as matched.
        const auto matchesAll = std::all_of (words.begin(), words.end(), [&] (const juce::String& word)
        {
            return word.isEmpty() || text.containsIgnoreCase (word);
        });

        if (matchesAll)
            matches.push_back ((int) i);
    }

    return matches;
}

std::vector<PresetRow> PresetList::buildRows (const PresetManager& manager, const juce::String& query)
{
    const auto& entries = manager.getEntries();
    const auto isFavourite = [&manager] (int i) { return manager.isFavourite (i); };
    std::vector<PresetRow> rows;

    if (query.trim().isNotEmpty())
    {
        auto matches = search (manager, query);
        // Favourites move to the front while both groups keep their list order: matches 0, 1, 2, 3
        // with favourites 1 and 3 become 1, 3, 0, 2.
        std::stable_partition (matches.begin(), matches.end(), isFavourite);

        const auto count = (int) matches.size();
        rows.push_back ({ true, count == 0 ? juce::String ("No presets match")
                                           : juce::String (count) + (count == 1 ? " preset" : " presets"), -1 });

        for (auto i : matches)
            rows.push_back ({ false, entries[(size_t) i].name, i });

        return rows;
    }

    // A favourite is listed here and again under its category, so without a query one entry index
    // can occur in two rows.
    std::vector<int> favouriteIndices;

    for (size_t i = 0; i < entries.size(); ++i)
        if (isFavourite ((int) i))
            favouriteIndices.push_back ((int) i);

    if (! favouriteIndices.empty())
    {
        rows.push_back ({ true, "Favourites", -1 });

        for (auto i : favouriteIndices)
            rows.push_back ({ false, entries[(size_t) i].name, i });
    }

    // Sections follow the first appearance of each category, and entries need not be grouped:
    // categories A, B, A give one A section and then B.
    juce::StringArray categories;

    for (const auto& entry : entries)
        categories.addIfNotAlreadyThere (PresetManager::categoryOf (entry));

    for (const auto& category : categories)
    {
        rows.push_back ({ true, category, -1 });

        for (size_t i = 0; i < entries.size(); ++i)
            if (PresetManager::categoryOf (entries[i]) == category)
                rows.push_back ({ false, entries[i].name, (int) i });
    }

    return rows;
}

//==============================================================================
bool PresetList::isPresetRow (int row) const noexcept
{
    return row >= 0 && row < (int) rows.size() && ! rows[(size_t) row].isHeader;
}

int PresetList::entryAt (int row) const noexcept
{
    return isPresetRow (row) ? rows[(size_t) row].presetIndex : -1;
}

int PresetList::rowOf (int entryIndex) const
{
    // Headers carry index -1, so without the isHeader test a search for -1 would return a header.
    // For a favourite, the first hit is its row under "Favourites".
    for (size_t i = 0; i < rows.size(); ++i)
        if (! rows[i].isHeader && rows[i].presetIndex == entryIndex)
            return (int) i;

    return -1;
}

juce::String PresetList::sectionOf (int row) const
{
    // The start is clamped because the row may lie past the end of the list; a negative row skips
    // the loop and gives an empty string.
    for (auto i = juce::jmin (row, (int) rows.size() - 1); i >= 0; --i)
        if (rows[(size_t) i].isHeader)
            return rows[(size_t) i].text;

    return {};
}

void PresetList::refresh (const juce::String& query)
{
    // Both must be taken before rows is replaced, because the section is looked up in the old
    // rows.
    const auto entry = getSelected();
    const auto section = sectionOf (selectedRow);

    rows = buildRows (manager, query);

    auto row = -1;

    if (entry >= 0)
    {
        // Prefers the same section, so a favourite selected under its category does not jump to
        // "Favourites". If that section is gone, the fallbacks are any row of the entry, the
        // manager's current preset, the first preset row and finally -1.
        for (size_t i = 0; i < rows.size() && row < 0; ++i)
            if (! rows[i].isHeader && rows[i].presetIndex == entry && sectionOf ((int) i) == section)
                row = (int) i;

        if (row < 0)
            row = rowOf (entry);
    }

    if (row < 0)
        row = rowOf (manager.getCurrentIndex());

    if (row < 0)
        for (size_t i = 0; i < rows.size() && row < 0; ++i)
            if (! rows[i].isHeader)
                row = (int) i;

    selectedRow = row;
}

bool PresetList::moveSelection (int delta)
{
    std::vector<int> presetRows;

    for (size_t i = 0; i < rows.size(); ++i)
        if (! rows[i].isHeader)
            presetRows.push_back ((int) i);

    if (presetRows.empty())
        return false;

    const auto count = (int) presetRows.size();
    const auto found = std::find (presetRows.begin(), presetRows.end(), selectedRow);
    // With no preset row selected, the start lies just outside the list: of 3 presets, delta 1
    // gives -1 + 1 = 0, the first, and delta -1 gives 3 - 1 = 2, the last. Steps count preset rows
    // alone and stop at the ends without wrapping.
    const auto position = found != presetRows.end() ? (int) (found - presetRows.begin()) : (delta <= 0 ? count : -1);

    selectedRow = presetRows[(size_t) juce::jlimit (0, count - 1, position + delta)];
    return true;
}

void PresetList::select (int row)
{
    if (isPresetRow (row))
        selectedRow = row;
}

} // namespace kelvo
