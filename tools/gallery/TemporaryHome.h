#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace gallery
{

// Points the user folders at a fresh temporary folder while it lives (on Linux, where they
// follow HOME and the XDG variables).
class TemporaryHome
{
public:
    TemporaryHome() : folder (juce::File::createTempFile ("-gallery-home"))
    {
       #if JUCE_LINUX || JUCE_BSD
        folder.createDirectory();

        for (const auto* name : variables)
            saved.push_back (std::getenv (name) != nullptr ? std::optional<std::string> (std::getenv (name)) : std::nullopt);

        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_DATA_HOME", folder.getChildFile (".local/share").getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_DOCUMENTS_DIR");
        active = true;
       #endif
    }

    ~TemporaryHome()
    {
       #if JUCE_LINUX || JUCE_BSD
        for (size_t i = 0; i < saved.size(); ++i)
        {
            if (saved[i].has_value())
                setenv (variables[i], saved[i]->c_str(), 1);
            else
                unsetenv (variables[i]);
        }

        folder.deleteRecursively();
       #endif
    }

    // Whether presets may be written (into the temporary folder).
    bool active = false;

private:
    static constexpr const char* variables[] = { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR" };
    juce::File folder;
    std::vector<std::optional<std::string>> saved;
};

} // namespace gallery
