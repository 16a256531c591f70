#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{

// Moves files to the desktop's trash, from where the user can restore them: the Recycle Bin on
// Windows, the Trash on macOS and, elsewhere, the freedesktop.org home trash
// ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash). The home trash and its "files" and "info"
// folders are created when the account has none yet, and each file gets its ".trashinfo"
// record (original path and deletion date), so a file manager can put it back.
class DesktopTrash
{
public:
    // True when the file is now in the trash, or did not exist in the first place.
    static bool moveToTrash (const juce::File& file);

    // What users of this platform call the trash: "Recycle Bin" on Windows, else "Trash".
    static juce::String getName();

    // The freedesktop.org home trash folder (not used on Windows and macOS).
    static juce::File getHomeTrash();

    // A path as a ".trashinfo" record stores it: its UTF-8 bytes, escaped as in URLs except
    // for the characters URLs leave alone and the "/" separators.
    static juce::String escapePath (const juce::String& path);
};

} // namespace kelvo
