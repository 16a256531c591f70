/*
 * Settles the output format from the command's options and writes audio in it. choose() first
 * fixes the container, from the option or else from the file name, and then the sample type, whose
 * default depends on the container. writeAudioFile() passes a temporary file to the WAV or FLAC
 * writer and puts it in place of the target only when the writer reports no error. Both writers
 * get their integer samples from the same dithering step, which also counts the clipped ones;
 * float WAV goes around it.
 */
#include "OutputFormat.h"

#include <FLAC/stream_encoder.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <vector>

namespace ploom::render
{

namespace
{
    // Every channel as integers of the format's width, right-justified, with TPDF dither of one
    // step peak either way; the count of samples clipped at full scale goes to `clipped`.
    std::vector<std::vector<int>> quantise (const juce::AudioBuffer<float>& audio, int bits, juce::int64& clipped)
    {
        // For 16 bits the scale is 32768 and the range -32768 to 32767. A sample of 1.0 with no
        // dither thus lands on 32768, one step too high, and is clipped and counted.
        const auto scale = std::ldexp (1.0, bits - 1);
        const auto highest = scale - 1.0, lowest = -scale;
        juce::Random random (0x5eed); // the same file for the same audio
        std::vector<std::vector<int>> channels ((size_t) audio.getNumChannels(),
                                                std::vector<int> ((size_t) audio.getNumSamples()));

        // The generator is drawn from sample by sample and channel by channel, so swapping these
        // loops would change the written file.
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            {
                const auto dither = (double) random.nextFloat() + (double) random.nextFloat() - 1.0;
                // Adding 0.5 and taking the floor rounds to the nearest step on both sides of
                // zero: -2.7 becomes -3. A plain cast would cut towards zero and give -2.
                auto value = std::floor ((double) audio.getSample (ch, i) * scale + dither + 0.5);

                if (value > highest || value < lowest)
                {
                    value = juce::jlimit (lowest, highest, value);
                    ++clipped;
                }

                channels[(size_t) ch][(size_t) i] = (int) value;
            }
        }

        return channels;
    }

    // The writers write `target` (a temporary file) and name `shown` in their messages.
    juce::String writeWav (const juce::File& target, const juce::File& shown, const juce::AudioBuffer<float>& audio,
                           double sampleRate, const OutputFormat& format, juce::int64& clipped)
    {
        auto stream = target.createOutputStream();

        if (stream == nullptr || stream->failedToOpen())
            return "cannot write " + shown.getFullPathName();

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::OutputStream> out (stream.release());
        // On failure JUCE leaves the stream with the caller, so `out` keeps it until the writer is
        // known to exist and deletes it otherwise.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            out.get(), sampleRate, (unsigned int) audio.getNumChannels(), format.bitsPerSample(), {}, 0));

        if (writer == nullptr)
            return "cannot write a WAV file at " + juce::String (sampleRate) + " Hz";

        out.release(); // the writer owns the stream now

        const auto diskFull = "cannot write " + shown.getFullPathName() + " (disk full?)";

        // Float samples are written as they are: no dither, no limit at full scale, and the
        // clipped count stays at zero.
        if (! format.isInteger())
            return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) ? juce::String() : diskFull;

        // JUCE's writers take integers left-justified in 32 bits, whatever the file's width.
        auto channels = quantise (audio, format.bitsPerSample(), clipped);
        std::vector<const int*> pointers;

        for (auto& channel : channels)
        {
            // The shift is done unsigned because the samples can be negative. At 16 bits, -1
            // becomes 0xffff0000, which is -65536 as an int.
            for (auto& v : channel)
                v = (int) ((juce::uint32) v << (32 - format.bitsPerSample()));

            pointers.push_back (channel.data());
        }

        // JUCE's writers find the end of the channel list by this null pointer.
        pointers.push_back (nullptr);
        return writer->write (pointers.data(), audio.getNumSamples()) ? juce::String() : diskFull;
    }

    juce::String writeFlac (const juce::File& target, const juce::File& shown, const juce::AudioBuffer<float>& audio,
                            double sampleRate, const OutputFormat& format, juce::int64& clipped)
    {
        const auto numChannels = audio.getNumChannels(), numSamples = audio.getNumSamples();
        const auto channels = quantise (audio, format.bitsPerSample(), clipped);
        // libFLAC's interleaved call wants the channels of one sample side by side: in stereo,
        // sample 3 of the right channel is at index 7. The sizes are multiplied as size_t so that
        // a long file does not overflow int.
        std::vector<FLAC__int32> interleaved ((size_t) numChannels * (size_t) numSamples);

        for (int i = 0; i < numSamples; ++i)
            for (int ch = 0; ch < numChannels; ++ch)
                interleaved[(size_t) i * (size_t) numChannels + (size_t) ch] = channels[(size_t) ch][(size_t) i];

        std::unique_ptr<FLAC__StreamEncoder, void (*) (FLAC__StreamEncoder*)> encoder (FLAC__stream_encoder_new(),
                                                                                      FLAC__stream_encoder_delete);

        // The settings have to be made before the init call below, after which libFLAC refuses
        // them. A refused setting, such as a rate FLAC cannot hold, ends here with a message.
        if (encoder == nullptr || ! FLAC__stream_encoder_set_channels (encoder.get(), (unsigned) numChannels)
            || ! FLAC__stream_encoder_set_bits_per_sample (encoder.get(), (unsigned) format.bitsPerSample())
            || ! FLAC__stream_encoder_set_sample_rate (encoder.get(), (unsigned) juce::roundToInt (sampleRate))
            || ! FLAC__stream_encoder_set_compression_level (encoder.get(), 5)
            || ! FLAC__stream_encoder_set_total_samples_estimate (encoder.get(), (FLAC__uint64) numSamples))
            return "cannot write a FLAC file at " + juce::String (sampleRate) + " Hz";

        if (FLAC__stream_encoder_init_file (encoder.get(), target.getFullPathName().toRawUTF8(), nullptr, nullptr)
            != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
            return "cannot write " + shown.getFullPathName();

        // In pieces, so the encoder's own buffers stay small.
        constexpr int piece = 4096;
        // Goes false at the first piece that fails, which stops the loop. 10000 samples go out as
        // 4096, 4096 and 1808.
        bool ok = true;

        for (int start = 0; start < numSamples && ok; start += piece)
            ok = FLAC__stream_encoder_process_interleaved (encoder.get(), interleaved.data() + (size_t) start * (size_t) numChannels,
                                                           (unsigned) juce::jmin (piece, numSamples - start));

        // finish stands first so that it runs even after a failed piece. It writes out the last
        // frames and completes the header, so its result counts as well.
        ok = FLAC__stream_encoder_finish (encoder.get()) && ok;
        return ok ? juce::String() : "cannot write " + shown.getFullPathName() + " (disk full?)";
    }
} // namespace

int OutputFormat::bitsPerSample() const noexcept
{
    return samples == Samples::int16 ? 16 : samples == Samples::int24 ? 24 : 32;
}

juce::String OutputFormat::extension() const
{
    return container == Container::flac ? ".flac" : ".wav";
}

juce::String OutputFormat::describe() const
{
    return (isInteger() ? juce::String (bitsPerSample()) + "-bit " : juce::String ("32-bit float "))
           + (container == Container::flac ? "FLAC" : "WAV");
}

juce::String OutputFormat::choose (const juce::String& formatOption, const juce::String& bitsOption,
                                   const juce::String& outputName, OutputFormat& result)
{
    const auto named = outputName.endsWithIgnoreCase (".flac");
    const auto format = formatOption.trim().toLowerCase();

    if (format.isNotEmpty() && format != "wav" && format != "flac")
        return "--format needs wav or flac, got '" + formatOption + "'";

    // An explicit option wins over the file name, which decides only when the option is empty.
    // With neither pointing to FLAC, the container is WAV.
    result.container = format == "flac" || (format.isEmpty() && named) ? Container::flac : Container::wav;

    // An empty name skips this check, for callers that have no single output name. FLAC needs the
    // .flac ending, while WAV accepts anything but that.
    if (outputName.isNotEmpty() && named != (result.container == Container::flac))
        return "the output " + outputName + (named ? " ends in .flac but --format is wav" : " must end in .flac with --format flac");

    // Read after the container, because an empty option means 24 bits for FLAC and 32-bit float
    // for WAV.
    const auto bits = bitsOption.trim().toLowerCase();

    if (bits == "16")
        result.samples = Samples::int16;
    else if (bits == "24")
        result.samples = Samples::int24;
    else if (bits == "32f")
        result.samples = Samples::float32;
    else if (bits.isEmpty())
        result.samples = result.container == Container::flac ? Samples::int24 : Samples::float32;
    else
        return "--bits needs 16, 24 or 32f, got '" + bitsOption + "'";

    // Only an explicit 32f gets here with FLAC, as its default is an integer type.
    if (result.container == Container::flac && ! result.isInteger())
        return "FLAC holds integer samples: use --bits 16 or 24";

    return {};
}

WriteResult writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                            const OutputFormat& format)
{
    WriteResult result;

    if (file.isDirectory())
    {
        result.error = "cannot write " + file.getFullPathName() + ": it is a folder";
        return result;
    }

    // The temporary file lies in the target's own folder and is deleted when this object goes, so
    // a failed write leaves an existing target as it was.
    juce::TemporaryFile temp (file);
    // The writers close their file before they return, on which the replacement below depends.
    // They are also given the real target, so that messages name the file the user asked for.
    result.error = format.container == OutputFormat::Container::flac
                       ? writeFlac (temp.getFile(), file, audio, sampleRate, format, result.clippedSamples)
                       : writeWav (temp.getFile(), file, audio, sampleRate, format, result.clippedSamples);

    if (result.error.isEmpty() && ! temp.overwriteTargetFileWithTemporary())
        result.error = "cannot write " + file.getFullPathName();

    return result;
}

} // namespace ploom::render
