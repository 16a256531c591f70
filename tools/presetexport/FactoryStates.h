#pragma once

// What the preset exporters share: the state the plug-in saves once a factory preset is
// loaded, made where nothing the person building has saved can change it.

#include <juce_core/juce_core.h>

namespace presetexport
{

// A temporary home folder for the life of the object (the processor reads the user's Default
// preset and settings from the home), removed afterwards.
class PrivateHome
{
public:
    PrivateHome();
    ~PrivateHome();

private:
    juce::File folder;
};

// The state a fresh instance saves once the factory preset at index is loaded: its settings
// and its name. Call with JUCE initialised, inside a PrivateHome.
juce::MemoryBlock stateAfterLoading (int index);

} // namespace presetexport
