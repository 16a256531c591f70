#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{

// A VST3 preset file (".vstpreset"), as VST3 hosts read from their preset folders: the "VST3"
// header with the component's class ID, one "Comp" chunk holding the component's state, and
// the chunk list. The state is framed as JUCE's VST3 component saves its own (the processor's
// state, then JUCE's private-data trailer), so a host restores a file exactly as a state that
// the plug-in saved through VST3.
struct Vst3PresetFile
{
    // The class ID JUCE's VST3 wrapper gives a component with these four-character codes, as
    // the 32 hexadecimal digits a preset file's header holds.
    static juce::String componentClassId (int manufacturerCode, int pluginCode);

    static juce::MemoryBlock create (const juce::String& classId, const juce::MemoryBlock& processorState);
};

} // namespace kelvo
