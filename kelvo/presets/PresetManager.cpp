/*
 * Keeps one list of factory and user presets, loads a chosen one onto the parameters, and tells
 * whether the settings have moved away from it since. A load opens an undo transaction, puts
 * stored values on top of the defaults, then records index and name and notifies listeners. The
 * current preset is identified by a name kept on the parameter tree; currentIndex is only its
 * place in the list and is worked out again by each rescan. Saving, renaming and deleting user
 * presets therefore end in a rescan. The edited check caches the values of the named preset, and
 * that cache is marked stale when the list or the Default changes.
 */
#include "kelvo/presets/PresetManager.h"

#include "kelvo/params/PlainValue.h"
#include "kelvo/params/SettingsRecord.h"
#include "kelvo/presets/DesktopTrash.h"
#include "kelvo/presets/FavouritesFile.h"
#include "kelvo/presets/PresetFile.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{

namespace
{
    const juce::Identifier presetNameId ("presetName");
    const juce::String initName ("Init");
    const juce::String defaultName ("Default");
    const juce::String userCategory ("User");

    // "id" -> "value" of a settings record, read exactly as applying it reads it (the same
    // children, the same conversion), so that a loaded preset never reads as edited.
    void collectValues (const juce::XmlElement& xml, std::map<juce::String, double>& values)
    {
        for (const auto& [id, value] : SettingsRecord::readValues (juce::ValueTree::fromXml (xml)))
            values[id] = value;
    }
} // namespace

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterTree,
                              const ProductInfo& productInfo,
                              std::vector<FactoryPreset> presets)
    : parameters (parameterTree),
      product (productInfo),
      factoryPresets (std::move (presets))
{
    rescan();
    favourites = FavouritesFile::read (getFavouritesFile());

    // A new instance starts from the user's Default preset; a host restore replaces it later.
    if (getDefaultPresetFile().existsAsFile())
    {
        // Parameters the file does not mention keep the defaults set here, and an unreadable file
        // leaves just those defaults.
        SettingsRecord::resetToDefaults (parameters);

        if (auto xml = PresetFile::read (getDefaultPresetFile()))
            SettingsRecord::apply (parameters, juce::ValueTree::fromXml (*xml));

        // Empties the history, so undo cannot step back past the starting settings.
        if (auto* um = parameters.undoManager)
            um->clearUndoHistory();
    }
}

//==============================================================================
juce::File PresetManager::getProductFolder() const
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile (product.vendor)
        .getChildFile (product.presetFolder);
}

juce::File PresetManager::getPresetsFolder() const      { return getProductFolder().getChildFile ("Presets"); }
// The Default sits beside the Presets folder, not inside it, so rescan does not list it as a user
// preset.
juce::File PresetManager::getDefaultPresetFile() const  { return getProductFolder().getChildFile ("Default" + product.presetExtension); }
juce::File PresetManager::getFavouritesFile() const     { return getProductFolder().getChildFile ("Favourites.txt"); }

juce::String PresetManager::getCurrentName() const
{
    // A tree without the name property counts as being on the Default. The property can change
    // together with the tree, so callers ask for it afresh instead of keeping a copy.
    return parameters.state.getProperty (presetNameId, defaultName).toString();
}

juce::String PresetManager::categoryOf (const PresetEntry& entry)
{
    return entry.category.isEmpty() ? juce::String ("Factory") : entry.category;
}

bool PresetManager::isValidIndex (int index) const noexcept
{
    return index >= 0 && index < (int) entries.size();
}

void PresetManager::setCurrentName (const juce::String& name)
{
    // Passing no undo manager keeps the name out of the undo history: undoing a load leaves the
    // loaded preset's name in place.
    parameters.state.setProperty (presetNameId, name, nullptr);
}

void PresetManager::beginTransaction (const juce::String& name)
{
    if (auto* um = parameters.undoManager)
        um->beginNewTransaction (name);
}

//==============================================================================
void PresetManager::rescan()
{
    // An index taken before this point may mean a different entry afterwards, or none.
    entries.clear();
    invalidateReference();

    for (size_t i = 0; i < factoryPresets.size(); ++i)
    {
        const auto& preset = factoryPresets[i];
        // Factory entries come first, in table order, and factoryIndex leads back to their values.
        // User entries hold -1 there and a file instead.
        entries.push_back ({ preset.name, preset.category, true, (int) i, {}, preset.description });
    }

    const auto folder = getPresetsFolder();

    if (folder.isDirectory())
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false, "*" + product.presetExtension);

        std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
        {
            // Ignoring case puts "bass" before "Pad", which an exact comparison would not. Paths
            // that differ only in case fall back to the exact comparison, so the order does not
            // depend on how the file system returned them.
            const auto byCase = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
            return byCase != 0 ? byCase < 0 : a.getFullPathName() < b.getFullPathName();
        });

        for (const auto& file : files)
            entries.push_back ({ file.getFileNameWithoutExtension(), userCategory, false, -1, file,
                                 PresetFile::readDescription (file) });
    }

    const auto current = getCurrentName();
    currentIndex = -1;

    // Walks from the end, so when several entries share the current name the last one is taken; a
    // user preset comes before a factory preset here. With no match the index stays -1.
    for (int i = (int) entries.size(); --i >= 0;)
    {
        if (entries[(size_t) i].name == current)
        {
            currentIndex = i;
            break;
        }
    }

    sendChangeMessage();
}

//==============================================================================
void PresetManager::applyFactoryValues (const FactoryPreset& preset)
{
    for (const auto& [id, value] : preset.values)
    {
        auto* p = parameters.getParameter (id);

        // Ids that have no parameter are skipped, and a bypass parameter is left as it is, so a
        // factory preset cannot switch the effect on or off.
        if (p == nullptr || SettingsRecord::isBypass (*p))
            continue;

        SettingsRecord::applyValue (*p, (double) value);
    }
}

void PresetManager::loadPreset (int index)
{
    if (! isValidIndex (index))
        return;

    // Comes after the index check, so a refused load starts no transaction, and before the first
    // parameter change, so the load does not join the user's previous edit.
    beginTransaction ("Load preset");

    const auto entry = entries[(size_t) index];

    if (entry.isFactory)
    {
        // A preset may list only some of the parameters. Without the reset the others would keep
        // values from the preset before it, and isEdited, which compares unlisted parameters with
        // their defaults, would report an edit straight after loading.
        SettingsRecord::resetToDefaults (parameters);
        applyFactoryValues (factoryPresets[(size_t) entry.factoryIndex]);
    }
    else if (auto xml = PresetFile::read (entry.file))
    {
        SettingsRecord::resetToDefaults (parameters);
        SettingsRecord::apply (parameters, juce::ValueTree::fromXml (*xml));
    }

    currentIndex = index;
    setCurrentName (entry.name);
    sendChangeMessage();
}

void PresetManager::loadDefault()
{
    beginTransaction ("Load default");
    SettingsRecord::resetToDefaults (parameters);

    // The defaults are already in place here, so a missing or unreadable file makes this the same
    // as Init apart from the name.
    if (auto xml = PresetFile::read (getDefaultPresetFile()))
        SettingsRecord::apply (parameters, juce::ValueTree::fromXml (*xml));

    // The Default is not in the list. With -1, the next step() enters the list from one of its
    // ends.
    currentIndex = -1;
    setCurrentName (defaultName);
    sendChangeMessage();
}

void PresetManager::loadInit()
{
    beginTransaction ("Load init");
    SettingsRecord::resetToDefaults (parameters);
    currentIndex = -1;
    setCurrentName (initName);
    sendChangeMessage();
}

int PresetManager::findFirstEntry (const juce::String& name) const
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name)
            return (int) i;

    return -1;
}

void PresetManager::revert()
{
    // The current name can belong to a preset that was deleted or never existed here; the Default
    // is loaded then.
    if (! loadPresetByName (getCurrentName()))
        loadDefault();
}

bool PresetManager::loadPresetByName (const juce::String& name)
{
    // "Default" is looked up before the list, as for the edited check: a user preset that
    // happens to be named "Default" must not stand in for the Default preset.
    if (name == initName)
        loadInit();
    else if (name == defaultName)
        loadDefault();
    else if (const auto index = findFirstEntry (name); index >= 0)
        loadPreset (index);
    else
        return false;

    return true;
}

void PresetManager::step (int delta)
{
    const auto count = (juce::int64) entries.size();

    if (count == 0)
        return;

    if (currentIndex < 0)
    {
        // With no current entry, stepping forward starts at the first preset and stepping back at
        // the last.
        loadPreset (delta <= 0 ? (int) count - 1 : 0);
        return;
    }

    // The remainder of a negative number is negative in C++, so count is added and the remainder
    // taken again. With 5 entries, index 0 and delta -1: -1 % 5 is -1, 5 - 1 is 4, the last entry.
    // The 64-bit sum cannot overflow for a large delta.
    const auto target = (count + ((juce::int64) currentIndex + delta) % count) % count;
    loadPreset ((int) target);
}

//==============================================================================
bool PresetManager::saveUserPreset (const juce::String& name, const juce::String& description)
{
    const auto legal = PresetFile::legalName (name);

    if (legal.isEmpty())
        return false;

    const auto folder = getPresetsFolder();

    if (! folder.createDirectory())
        return false;

    if (! PresetFile::write (PresetFile::fileIn (folder, legal, product.presetExtension), SettingsRecord::capture (parameters),
                             product, description))
        return false;

    // Must come before rescan, which looks for the current name among the entries. The legal form
    // is stored because entries take their names from the files, not from the text the user typed.
    setCurrentName (legal);
    rescan();
    return true;
}

bool PresetManager::saveAsDefault()
{
    if (! getProductFolder().createDirectory())
        return false;

    if (! PresetFile::write (getDefaultPresetFile(), SettingsRecord::capture (parameters), product, {}))
        return false;

    // The name and the list stay as they are, so no rescan is needed. Only the cached values can
    // be out of date, when the current name is "Default".
    invalidateReference();
    return true;
}

bool PresetManager::resetDefaultToInit()
{
    invalidateReference();
    return DesktopTrash::moveToTrash (getDefaultPresetFile());
}

bool PresetManager::hasDefaultPreset() const
{
    return getDefaultPresetFile().existsAsFile();
}

bool PresetManager::renameUserPreset (int index, const juce::String& name)
{
    if (! isValidIndex (index) || entries[(size_t) index].isFactory)
        return false;

    const auto entry = entries[(size_t) index];
    const auto legal = PresetFile::legalName (name);

    if (legal.isEmpty())
        return false;

    const auto target = PresetFile::fileIn (entry.file.getParentDirectory(), legal, product.presetExtension);

    // An existing target is refused first, since moveFileTo would replace it. The move comes
    // before the favourites and the current name are touched, so after a failure both still match
    // the old file.
    if (target.exists() || ! entry.file.moveFileTo (target))
        return false;

    if (const auto at = favourites.indexOf ("U:" + entry.name); at >= 0)
    {
        // Replaces the key in place, so the favourite keeps its position in the list.
        favourites.set (at, "U:" + legal);
        writeFavourites();
    }

    // Done before rescan, which would otherwise search for the old name and lose the selection.
    if (getCurrentName() == entry.name)
        setCurrentName (legal);

    rescan();
    return true;
}

bool PresetManager::deleteUserPreset (int index)
{
    if (! isValidIndex (index) || entries[(size_t) index].isFactory)
        return false;

    const auto entry = entries[(size_t) index];
    const auto moved = DesktopTrash::moveToTrash (entry.file);

    // The star goes only when the file has gone; after a failed move the preset is still listed
    // and stays a favourite.
    if (moved && favourites.contains ("U:" + entry.name))
    {
        favourites.removeString ("U:" + entry.name);
        writeFavourites();
    }

    // Runs after a failed move too, so the list shows what is on disk. The live settings and the
    // current name are not changed by a delete.
    rescan();
    return moved;
}

//==============================================================================
juce::String PresetManager::favouriteKey (int index) const
{
    if (! isValidIndex (index))
        return {};

    const auto& entry = entries[(size_t) index];
    // The prefix keeps a factory and a user preset of the same name apart: "F:Pad" and "U:Pad" are
    // separate favourites.
    return (entry.isFactory ? "F:" : "U:") + entry.name;
}

bool PresetManager::isFavourite (int index) const
{
    const auto key = favouriteKey (index);
    return key.isNotEmpty() && favourites.contains (key);
}

void PresetManager::setFavourite (int index, bool on)
{
    const auto key = favouriteKey (index);

    // A line break inside a key would split it into two lines of the file.
    if (key.isEmpty() || key.containsAnyOf ("\r\n") || favourites.contains (key) == on)
        return;

    if (on)
        favourites.add (key);
    else
        favourites.removeString (key);

    writeFavourites();
    sendChangeMessage();
}

void PresetManager::writeFavourites()
{
    // When the folder cannot be written the change stays in memory for this instance.
    FavouritesFile::write (getFavouritesFile(), favourites);
}

//==============================================================================
void PresetManager::invalidateReference()
{
    referenceStale = true;
}

void PresetManager::loadReference (const juce::String& name)
{
    referenceName = name;
    referenceValues.clear();
    referenceValid = false;
    // Cleared before the lookup, so a name that finds nothing is not searched for again on each
    // isEdited call, only after the name changes or the cache is marked stale.
    referenceStale = false;

    if (name == initName)
    {
        // Valid with an empty map: each parameter is then compared with its own default.
        referenceValid = true;
        return;
    }

    if (name == defaultName)
    {
        if (auto xml = PresetFile::read (getDefaultPresetFile()))
            collectValues (*xml, referenceValues);

        // Valid even without a file, because loadDefault falls back to the defaults in that case
        // too.
        referenceValid = true;
        return;
    }

    for (const auto& entry : entries)
    {
        if (entry.name != name)
            continue;

        if (entry.isFactory)
        {
            for (const auto& [id, value] : factoryPresets[(size_t) entry.factoryIndex].values)
                referenceValues[id] = value;

            referenceValid = true;
            return;
        }

        // When this file cannot be read the loop goes on to a later entry of the same name; if
        // none is left the reference stays invalid.
        if (auto xml = PresetFile::read (entry.file))
        {
            collectValues (*xml, referenceValues);
            referenceValid = true;
            return;
        }
    }
}

bool PresetManager::isEdited()
{
    const auto name = getCurrentName();

    if (name != referenceName || referenceStale)
        loadReference (name);

    // Without a preset to compare with, nothing is reported as edited.
    if (! referenceValid)
        return false;

    for (auto* p : parameters.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);

        if (ranged == nullptr || SettingsRecord::isBypass (*ranged))
            continue;

        const auto it = referenceValues.find (ranged->paramID);
        // The stored plain value is sanitised and normalised to 0..1, the scale getValue() uses.
        const auto reference = it != referenceValues.end()
                                   ? ranged->convertTo0to1 (PlainValue::sanitise (*ranged, it->second))
                                   : ranged->getDefaultValue();

        // The tolerance absorbs rounding from the conversions. On a linear 0 to 100 range it
        // equals 0.05: a difference of 0.03 is ignored, one of 0.1 counts as an edit.
        if (std::abs (ranged->getValue() - reference) > 5.0e-4f)
            return true;
    }

    return false;
}

} // namespace kelvo
