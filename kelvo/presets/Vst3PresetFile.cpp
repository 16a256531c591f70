#include "kelvo/presets/Vst3PresetFile.h"

#include <cstring>

namespace kelvo
{

namespace
{
    constexpr int formatVersion = 1;
    constexpr int classIdLength = 32;
    constexpr int headerSize = 4 + 4 + classIdLength + 8; // "VST3", version, class ID, list offset

    // What JUCE's VST3 component appends to the processor's state: a zero, the size of its
    // private data (none, for a processor with its own bypass parameter) and its mark.
    const char* const privateDataMark = "JUCEPrivateData";

    juce::MemoryBlock withPrivateDataTrailer (const juce::MemoryBlock& state)
    {
        juce::MemoryOutputStream out;
        out.write (state.getData(), state.getSize());
        out.writeInt64 (0);
        out.writeInt64 (0);
        out.write (privateDataMark, std::strlen (privateDataMark));
        return out.getMemoryBlock();
    }

} // namespace

juce::String Vst3PresetFile::componentClassId (int manufacturerCode, int pluginCode)
{
    return (juce::String::toHexString ((juce::int64) 0xABCDEF01u).paddedLeft ('0', 8)
            + juce::String::toHexString ((juce::int64) 0x9182FAEBu).paddedLeft ('0', 8)
            + juce::String::toHexString ((juce::int64) (juce::uint32) manufacturerCode).paddedLeft ('0', 8)
            + juce::String::toHexString ((juce::int64) (juce::uint32) pluginCode).paddedLeft ('0', 8))
        .toUpperCase();
}

juce::MemoryBlock Vst3PresetFile::create (const juce::String& classId, const juce::MemoryBlock& processorState)
{
    jassert (classId.length() == classIdLength);
    const auto component = withPrivateDataTrailer (processorState);
    const auto listOffset = (juce::int64) headerSize + (juce::int64) component.getSize();

    juce::MemoryOutputStream out;
    out.write ("VST3", 4);
    out.writeInt (formatVersion);
    out.write (classId.toRawUTF8(), classIdLength);
    out.writeInt64 (listOffset);
    out.write (component.getData(), component.getSize());

    out.write ("List", 4);
    out.writeInt (1);
    out.write ("Comp", 4);
    out.writeInt64 (headerSize);
    out.writeInt64 ((juce::int64) component.getSize());
    return out.getMemoryBlock();
}

} // namespace kelvo
