#include "kelvo/presets/FavouritesFile.h"

namespace kelvo
{

juce::StringArray FavouritesFile::read (const juce::File& file)
{
    juce::StringArray lines;

    if (! file.existsAsFile())
        return lines;

    // loadFileAsString skips a UTF-8 byte-order mark.
    lines.addLines (file.loadFileAsString());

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
