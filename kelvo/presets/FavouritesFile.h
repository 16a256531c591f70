#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{

// "Favourites.txt": one key per line ("F:" + factory name, "U:" + user preset name), UTF-8
// without byte-order mark, every line ended by CR LF.
struct FavouritesFile
{
    // The keys in file order. Blank and white-space-only lines are dropped; LF, CR LF and
    // CR-only endings all end a line; a leading byte-order mark is skipped. Keys that name no
    // preset are kept, so they count again once such a preset exists.
    static juce::StringArray read (const juce::File&);

    // Rewrites the whole file, creating its folder first. False when the folder or the file
    // cannot be written; the previous file then stays as it was.
    static bool write (const juce::File&, const juce::StringArray& keys);
};

} // namespace kelvo
