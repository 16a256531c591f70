// ploom-vst3-presets <folder>: writes the factory presets as VST3 preset files, one
// "<name>.vstpreset" each, for the VST3 preset folders hosts list in their own preset menus
// (~/.vst3/presets/<vendor>/<plug-in name>/ for one user, /usr/share/vst3/presets/... for all).
// Each holds the state the plug-in itself saves once the preset is loaded, as the LV2 bundle's
// presets do: applying one in a host equals loading it in the editor, the preset's name included.

#include "FactoryStates.h"
#include "kelvo/presets/PresetFile.h"
#include "kelvo/presets/Vst3PresetFile.h"
#include "ploom/plugin/PloomProcessor.h"

#include <iostream>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: ploom-vst3-presets <folder>\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    auto ok = folder.createDirectory().wasOk();

    {
        const presetexport::PrivateHome home;
        const juce::ScopedJuceInitialiser_GUI juce;
        const auto classId = kelvo::Vst3PresetFile::componentClassId (JucePlugin_ManufacturerCode, JucePlugin_PluginCode);
        const auto factory = ploom::PloomProcessor::createFactoryPresets();

        // A folder of ours: presets that are no longer factory presets go with the old files.
        for (const auto& old : folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
            old.deleteFile();

        for (int i = 0; ok && i < (int) factory.size(); ++i)
        {
            const auto preset = kelvo::Vst3PresetFile::create (classId, presetexport::stateAfterLoading (i));
            const auto file = kelvo::PresetFile::fileIn (folder, kelvo::PresetFile::legalName (factory[(size_t) i].name), ".vstpreset");
            ok = file.replaceWithData (preset.getData(), preset.getSize());
        }
    }

    if (! ok)
    {
        std::cerr << "ploom-vst3-presets: cannot write into " << folder.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
