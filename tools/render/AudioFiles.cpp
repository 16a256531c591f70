#include "AudioFiles.h"

#include "FlacDecoder.h"

#include <cstring>

namespace ploom::render
{

namespace
{
    juce::String seconds (juce::int64 samples, double sampleRate)
    {
        return juce::String ((double) samples / sampleRate, 2) + " s";
    }

    // JUCE's WAV and AIFF readers fill whatever lies beyond the end of the file with silence
    // and report success. Their memory-mapped twins clip the mapped range to the file, which
    // tells how many of the declared samples are really there, before anything is allocated.
    juce::int64 samplesPresent (juce::AudioFormat& format, const juce::File& file, const juce::AudioFormatReader& reader)
    {
        const auto declared = reader.lengthInSamples;
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));

        if (mapped == nullptr || declared == 0)
            return declared;

        if (mapped->mapEntireFile())
            return mapped->getMappedSection().getEnd();

        // An empty range cannot be mapped: a file too small for its declared audio has none.
        const auto frameBytes = (juce::int64) reader.numChannels * (reader.bitsPerSample / 8);
        return file.getSize() >= declared * frameBytes ? declared : 0;
    }

    // The size the RIFF (WAV) or FORM (AIFF) header gives the whole file; 0 when it gives none
    // (streaming writers leave 0 or all ones there).
    juce::int64 declaredFileSize (const juce::File& file)
    {
        juce::FileInputStream in (file);
        char id[4] = {};

        if (! in.openedOk() || in.read (id, 4) != 4)
            return 0;

        const auto riff = std::memcmp (id, "RIFF", 4) == 0;

        if (! riff && std::memcmp (id, "FORM", 4) != 0)
            return 0;

        const auto size = (juce::uint32) (riff ? in.readInt() : in.readIntBigEndian());
        return size == 0 || size == 0xffffffff ? 0 : (juce::int64) size + 8;
    }
} // namespace

juce::String checkShape (const juce::File& file, int numChannels, juce::int64 lengthInSamples, double sampleRate)
{
    if (numChannels < 1 || numChannels > 2)
        return "only mono and stereo files are supported (" + file.getFileName() + " has "
               + juce::String (numChannels) + " channels)";

    if (lengthInSamples > std::numeric_limits<int>::max() / 2 || ! (sampleRate > 0.0))
        return file.getFileName() + " is too long or has no sample rate";

    return {};
}

juce::String describeShortData (const juce::File& file, juce::int64 declared, juce::int64 available, double sampleRate)
{
    return file.getFullPathName() + " is cut short: its header declares " + juce::String (declared) + " samples ("
           + seconds (declared, sampleRate) + ") but it holds " + juce::String (available) + " ("
           + seconds (available, sampleRate) + ")";
}

juce::String readAudioFile (const juce::File& file, LoadedAudio& result)
{
    if (file.isDirectory())
        return file.getFullPathName() + " is a folder, not an audio file";

    if (! file.existsAsFile())
        return "cannot find input file " + file.getFullPathName();

    if (FlacDecoder::isFlac (file))
        return FlacDecoder::read (file, result);

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioFormat* format = nullptr;

    for (int i = 0; i < formats.getNumKnownFormats() && reader == nullptr; ++i)
    {
        format = formats.getKnownFormat (i);
        reader.reset (format->createReaderFor (new juce::FileInputStream (file), true));
    }

    // A file cut inside its headers has no samples to count, but its size tells.
    const auto cutInHeader = [&file]() -> juce::String
    {
        if (const auto declared = declaredFileSize (file); declared > file.getSize())
            return file.getFullPathName() + " is cut short: its header declares " + juce::String (declared)
                   + " bytes but it holds " + juce::String (file.getSize());
        return {};
    };

    if (reader == nullptr)
    {
        const auto cut = cutInHeader();
        return cut.isNotEmpty() ? cut : "cannot read " + file.getFullPathName() + " as WAV, AIFF or FLAC audio";
    }

    const auto length = reader->lengthInSamples;

    if (auto error = checkShape (file, (int) reader->numChannels, length, reader->sampleRate); error.isNotEmpty())
        return error;

    if (const auto present = samplesPresent (*format, file, *reader); present < length)
        return describeShortData (file, length, present, reader->sampleRate);

    if (length == 0)
        if (auto cut = cutInHeader(); cut.isNotEmpty())
            return cut;

    result.sampleRate = reader->sampleRate;
    result.audio.setSize ((int) reader->numChannels, (int) length);

    if (! reader->read (&result.audio, 0, (int) length, 0, true, true))
        return "cannot read the audio of " + file.getFullPathName();

    return {};
}

} // namespace ploom::render
