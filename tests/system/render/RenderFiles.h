#pragma once

// What the renderer's tests share: running the built command, and writing and reading the files
// it takes and makes.

#include "support/Fixtures.h"
#include "support/TestAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

namespace rendertest
{

inline kelvo::test::ProgramRun runRenderer (const juce::StringArray& args)
{
    juce::StringArray command { PLOOM_RENDER_PATH };
    command.addArray (args);
    return kelvo::test::runProgram (command, 120000);
}

inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits = 24)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, (unsigned) audio.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// Cuts a file down to its first bytes, as an interrupted copy or download would.
inline void truncate (const juce::File& file, size_t bytes)
{
    juce::MemoryBlock data;
    ASSERT_TRUE (file.loadFileAsData (data));
    data.setSize (bytes);
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
}

using kelvo::test::readAudioFile;

} // namespace rendertest
