/*
 * Captures what the plug-in saves after loading a factory preset, under a throwaway home that
 * PrivateHome sets through environment variables, so it must exist before stateAfterLoading runs.
 */
#include "FactoryStates.h"

#include "ploom/plugin/PloomProcessor.h"

#include <cstdlib>

namespace presetexport
{

PrivateHome::PrivateHome()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("preset-export-home", ""))
{
    folder.createDirectory();
    setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CONFIG_HOME", folder.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_DOCUMENTS_DIR");
}

PrivateHome::~PrivateHome()
{
    folder.deleteRecursively();
}

juce::MemoryBlock stateAfterLoading (int index)
{
    // A new processor for each call keeps one preset's state out of the next.
    ploom::PloomProcessor processor;
    processor.getPresetManager().loadPreset (index);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

} // namespace presetexport
