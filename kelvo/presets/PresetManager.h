#pragma once

#include "kelvo/presets/FactoryPreset.h"
#include "kelvo/presets/PresetEntry.h"
#include "kelvo/product/ProductInfo.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

namespace kelvo
{

// The processor's single owner of presets: the factory table, the user preset files, the
// Default preset, the favourites and the edited check (PresetList makes the browser's rows from
// them). Message thread only.
//
// Files live in "<Documents>/<vendor>/<preset folder>/": "Presets/<name><extension>",
// "Default<extension>" and "Favourites.txt". Folders are created only when a file is written.
class PresetManager : public juce::ChangeBroadcaster
{
public:
    PresetManager (juce::AudioProcessorValueTreeState& parameterTree,
                   const ProductInfo& product,
                   std::vector<FactoryPreset> factoryPresets);

    //==============================================================================
    void rescan();

    void loadPreset (int index);
    void loadDefault();
    void loadInit();
    void revert();
    void step (int delta);

    // Loads a preset by name the way revert() picks it ("Init", "Default", else the first
    // entry of that name). False, with nothing changed, when no preset has that name.
    bool loadPresetByName (const juce::String& name);

    // Index of the first entry (list order) with exactly this name, or -1.
    int findFirstEntry (const juce::String& name) const;

    //==============================================================================
    bool saveUserPreset (const juce::String& name, const juce::String& description = {});
    bool saveAsDefault();
    bool resetDefaultToInit();
    bool hasDefaultPreset() const;
    bool renameUserPreset (int index, const juce::String& name);
    bool deleteUserPreset (int index);

    //==============================================================================
    juce::String favouriteKey (int index) const;
    bool isFavourite (int index) const;
    void setFavourite (int index, bool on);
    const juce::StringArray& getFavourites() const noexcept { return favourites; }

    // Whether the live settings differ from the preset named by "presetName" by more than
    // 5e-4 of any parameter's normalised range. Reads files only after the name changed or
    // the list or the Default preset changed.
    bool isEdited();

    juce::String getCurrentName() const;
    static juce::String categoryOf (const PresetEntry&);

    juce::File getProductFolder() const;
    juce::File getPresetsFolder() const;
    juce::File getDefaultPresetFile() const;
    juce::File getFavouritesFile() const;

    const std::vector<PresetEntry>& getEntries() const noexcept { return entries; }
    int getCurrentIndex() const noexcept { return currentIndex; }

private:
    bool isValidIndex (int index) const noexcept;
    void setCurrentName (const juce::String& name);
    void beginTransaction (const juce::String& name);
    void applyFactoryValues (const FactoryPreset&);
    void writeFavourites();
    void loadReference (const juce::String& name);
    void invalidateReference();

    juce::AudioProcessorValueTreeState& parameters;
    const ProductInfo product;
    const std::vector<FactoryPreset> factoryPresets;

    std::vector<PresetEntry> entries;
    juce::StringArray favourites;
    int currentIndex = -1;

    // What the edited check compares with. The reference is looked up again when the name
    // changes or after referenceStale is set (rescan, saving or resetting the Default).
    juce::String referenceName;
    bool referenceValid = false;
    bool referenceStale = true;
    std::map<juce::String, double> referenceValues;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};

} // namespace kelvo
