#pragma once

#include "kelvo/ui/look/Skin.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace kelvo
{

// The per-user settings file of the editors ("settings.xml" in the maker's folder where
// juce::PropertiesFile keeps per-user files; on Linux under $XDG_CONFIG_HOME, by default
// ~/.config), one per process, opened on first use. It holds
// the skin the user chose. Message thread only.
class EditorSettings : public juce::DeletedAtShutdown
{
public:
    ~EditorSettings() override;

    static juce::PropertiesFile::Options options();

    // The stored choice: "dark" gives studio, anything else (or no file) instrument.
    Skin getSkin() const;
    // Stores studio as "dark" and everything else as "instrument", and saves the file.
    void setSkin (Skin skin);

    juce::File getFile() const { return file.getFile(); }

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (EditorSettings)

private:
    EditorSettings();

    juce::PropertiesFile file;
};

} // namespace kelvo
