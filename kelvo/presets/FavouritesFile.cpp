#include "kelvo/presets/FavouritesFile.h"

#include "kelvo/presets/Utf8Text.h"

namespace kelvo
{

juce::StringArray FavouritesFile::read (const juce::File& file)
{
    juce::StringArray lines;

    if (! file.existsAsFile())
        return lines;

    // A favourites list is a few lines; anything larger is not ours. The byte-order mark is dropped.
    lines.addLines (readUtf8File (file, 1024 * 1024));

    juce::StringArray keys;

    for (const auto& line : lines)
        if (line.trim().isNotEmpty())
            keys.add (line);

    return keys;
}

bool FavouritesFile::write (const juce::File& file, const juce::StringArray& keys)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    return file.replaceWithText (keys.joinIntoString ("\n") + "\n", false, false, "\r\n");
}

} // namespace kelvo
