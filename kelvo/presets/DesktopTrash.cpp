#include "kelvo/presets/DesktopTrash.h"

#if ! (JUCE_WINDOWS || JUCE_MAC)
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace kelvo
{

namespace
{
   #if ! (JUCE_WINDOWS || JUCE_MAC)
    // Trashed files may be private: the trash folders are for the owner's eyes only.
    bool makePrivateFolder (const juce::File& folder)
    {
        if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) != 0 && errno != EEXIST)
            return false;

        return folder.isDirectory();
    }

    // Claims a name in the trash by creating its record exclusively, so two programs trashing
    // files of the same name at once never share one. Returns the record's descriptor or -1.
    int claimRecord (const juce::File& record)
    {
        return ::open (record.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    }

    bool writeAll (int fd, const juce::String& text)
    {
        const auto* data = text.toRawUTF8();
        auto remaining = (size_t) text.getNumBytesAsUTF8();

        while (remaining > 0)
        {
            const auto written = ::write (fd, data, remaining);

            if (written < 0)
            {
                if (errno == EINTR)
                    continue;

                return false;
            }

            data += written;
            remaining -= (size_t) written;
        }

        return true;
    }
   #endif
} // namespace

juce::String DesktopTrash::getName()
{
   #if JUCE_WINDOWS
    return "Recycle Bin";
   #else
    return "Trash";
   #endif
}

juce::File DesktopTrash::getHomeTrash()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    // The convention ignores a relative XDG_DATA_HOME.
    if (juce::File::isAbsolutePath (dataHome))
        return juce::File (dataHome).getChildFile ("Trash");

    return juce::File ("~/.local/share/Trash");
}

juce::String DesktopTrash::escapePath (const juce::String& path)
{
    static const juce::String kept ("-_.!~*'()/");
    juce::String escaped;
    const auto* bytes = path.toRawUTF8();

    for (size_t i = 0; bytes[i] != 0; ++i)
    {
        const auto c = (unsigned char) bytes[i];

        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kept.containsChar ((juce::juce_wchar) c))
            escaped << (char) c;
        else
            escaped << "%" << juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
    }

    return escaped;
}

bool DesktopTrash::moveToTrash (const juce::File& file)
{
   #if JUCE_WINDOWS || JUCE_MAC
    return file.moveToTrash();
   #else
    if (! file.exists())
        return true;

    const auto trash = getHomeTrash();
    const auto files = trash.getChildFile ("files");
    const auto info = trash.getChildFile ("info");

    if (! trash.getParentDirectory().createDirectory() || ! makePrivateFolder (trash) || ! makePrivateFolder (files)
        || ! makePrivateFolder (info))
        return false;

    const auto stem = file.getFileNameWithoutExtension();
    const auto extension = file.getFileExtension();

    for (int attempt = 1; attempt < 10000; ++attempt)
    {
        // "name.ext", then "name.2.ext", "name.3.ext", ... as file managers name them.
        const auto name = attempt == 1 ? file.getFileName() : stem + "." + juce::String (attempt) + extension;
        const auto target = files.getChildFile (name);
        const auto record = info.getChildFile (name + ".trashinfo");

        if (target.exists())
            continue;

        const auto fd = claimRecord (record);

        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;

            return false;
        }

        const auto text = juce::String ("[Trash Info]\n")
                          + "Path=" + escapePath (file.getFullPathName()) + "\n"
                          + "DeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
        const bool written = writeAll (fd, text);
        ::close (fd);

        // The record first, then the file: a record without its file is harmless, a file
        // without a record could not be restored.
        if (written && file.moveFileTo (target))
            return true;

        record.deleteFile();
        return false;
    }

    return false;
   #endif
}

} // namespace kelvo
