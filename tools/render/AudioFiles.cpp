#include "AudioFiles.h"

namespace ploom::render
{

juce::String readAudioFile (const juce::File& file, LoadedAudio& result)
{
    if (! file.existsAsFile())
        return "cannot find input file " + file.getFullPathName();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return "cannot read " + file.getFullPathName() + " as WAV or AIFF audio";

    if (reader->numChannels < 1 || reader->numChannels > 2)
        return "only mono and stereo files are supported (" + file.getFileName() + " has "
               + juce::String (reader->numChannels) + " channels)";

    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2 || reader->sampleRate <= 0.0)
        return file.getFileName() + " is too long or has no sample rate";

    result.sampleRate = reader->sampleRate;
    result.audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);

    if (! reader->read (&result.audio, 0, (int) reader->lengthInSamples, 0, true, true))
        return "cannot read the audio of " + file.getFullPathName();

    return {};
}

juce::String writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    if (file.isDirectory())
        return "cannot write " + file.getFullPathName() + ": it is a folder";

    juce::TemporaryFile temp (file);

    {
        auto stream = temp.getFile().createOutputStream();

        if (stream == nullptr || stream->failedToOpen())
            return "cannot write " + file.getFullPathName();

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> out (stream.release());
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (out.get(), sampleRate, (unsigned int) audio.getNumChannels(), 32, {}, 0));

        if (writer == nullptr)
            return "cannot write a WAV file at " + juce::String (sampleRate) + " Hz";

        out.release(); // the writer owns the stream now

        if (! writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()))
            return "cannot write " + file.getFullPathName() + " (disk full?)";
    }

    if (! temp.overwriteTargetFileWithTemporary())
        return "cannot write " + file.getFullPathName();

    return {};
}

} // namespace ploom::render
