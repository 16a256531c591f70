/*
 * Keeps the editor's chosen skin in an XML settings file in the vendor's folder, shared through
 * one singleton and apart from any project's state.
 */
#include "kelvo/ui/EditorSettings.h"

#include "kelvo/processor/PluginIdentity.h"

namespace kelvo
{

namespace
{
    const juce::String skinKey ("skin");
} // namespace

JUCE_IMPLEMENT_SINGLETON (EditorSettings)

EditorSettings::EditorSettings() : file (options()) {}

EditorSettings::~EditorSettings()
{
    // Clears the singleton pointer, so that no later caller is handed the deleted object.
    clearSingletonInstance();
}

juce::PropertiesFile::Options EditorSettings::options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "settings";
    o.filenameSuffix = ".xml";
    o.folderName = identity::vendor;
    o.osxLibrarySubFolder = "Application Support";
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    return o;
}

Skin EditorSettings::getSkin() const
{
    // Anything but "dark", a missing entry included, gives the instrument skin; setSkin() must
    // write the same words.
    return file.getValue (skinKey, "instrument") == "dark" ? Skin::studio : Skin::instrument;
}

void EditorSettings::setSkin (Skin skin)
{
    file.setValue (skinKey, skin == Skin::studio ? "dark" : "instrument");
    file.saveIfNeeded();
}

} // namespace kelvo
