/*
 * Keeps the user's skin choice in a per-user XML file. The constructor opens the file at the place
 * options() works out; getSkin and setSkin then read and write a single key in it.
 */
#include "kelvo/ui/shell/EditorSettings.h"

#include "kelvo/product/ProductInfo.h"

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
    clearSingletonInstance();
}

juce::PropertiesFile::Options EditorSettings::options()
{
    juce::PropertiesFile::Options o;
    o.applicationName = "settings";
    o.filenameSuffix = ".xml";
   #if JUCE_LINUX || JUCE_BSD
    // PropertiesFile would put the maker's folder straight into the home folder; Linux desktops
    // keep per-user settings under the XDG config folder.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // An unset or relative XDG_CONFIG_HOME is not an absolute path, so ~/.config is used.
    const auto base = juce::File::isAbsolutePath (configHome) ? juce::File (configHome) : juce::File ("~/.config");
    // A full path is given because PropertiesFile resolves the folder name against the home
    // folder, and an absolute one replaces it.
    o.folderName = base.getChildFile (productOfThisBuild().vendor).getFullPathName();
   #else
    o.folderName = productOfThisBuild().vendor;
   #endif
    o.osxLibrarySubFolder = "Application Support";
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    return o;
}

Skin EditorSettings::getSkin() const
{
    return file.getValue (skinKey, "instrument") == "dark" ? Skin::studio : Skin::instrument;
}

void EditorSettings::setSkin (Skin skin)
{
    file.setValue (skinKey, skin == Skin::studio ? "dark" : "instrument");
    // Writes at once, so the choice does not wait for the file object to be destroyed.
    file.saveIfNeeded();
}

} // namespace kelvo
