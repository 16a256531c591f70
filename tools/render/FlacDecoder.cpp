/*
 * Decodes a whole FLAC file into float channels in one forward pass. libFLAC pulls bytes and hands
 * back the stream's description and frames through static callbacks, which share one Decoding
 * object as their context. The description has to be read first, because the shape check and the
 * channel vectors depend on it and the frames are compared with it. The callbacks can only note an
 * error, so read() judges the outcome at the end, from the length, the noted error and the
 * checksum, before it touches the result.
 */
#include "FlacDecoder.h"

#include <FLAC/stream_decoder.h>

#include <cstring>
#include <vector>

namespace ploom::render
{

namespace
{
    const char* describe (FLAC__StreamDecoderErrorStatus status)
    {
        if (status == FLAC__STREAM_DECODER_ERROR_STATUS_LOST_SYNC)          return "lost sync";
        if (status == FLAC__STREAM_DECODER_ERROR_STATUS_BAD_HEADER)         return "a damaged frame header";
        if (status == FLAC__STREAM_DECODER_ERROR_STATUS_FRAME_CRC_MISMATCH) return "a frame whose checksum does not match";
        return "data the decoder cannot parse";
    }

    // One pass over a stream: libFLAC calls back with the stream's description, then with
    // each decoded frame.
    struct Decoding
    {
        explicit Decoding (const juce::File& f) : file (f), input (f) {}

        const juce::File& file;
        juce::FileInputStream input;

        bool haveInfo = false;
        unsigned numChannels = 0, bitsPerSample = 0;
        double sampleRate = 0.0;
        juce::int64 declared = 0; // 0 when the encoder did not know the length
        std::vector<std::vector<float>> channels;
        juce::String error;

        static FLAC__StreamDecoderReadStatus read (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* context)
        {
            auto& self = *static_cast<Decoding*> (context);
            // At most 1 MiB at a time, so that the size fits the int that JUCE's read takes.
            const auto got = self.input.read (buffer, (int) juce::jmin (*bytes, (size_t) (1 << 20)));
            *bytes = (size_t) juce::jmax (0, got);
            // A failed read ends the stream like a real end does; when the length was declared,
            // the missing samples then show in read().
            return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
        }

        static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* context)
        {
            auto& self = *static_cast<Decoding*> (context);

            if (block->type != FLAC__METADATA_TYPE_STREAMINFO)
                return;

            const auto& info = block->data.stream_info;
            self.haveInfo = true;
            self.numChannels = info.channels;
            self.bitsPerSample = info.bits_per_sample;
            self.sampleRate = (double) info.sample_rate;
            self.declared = (juce::int64) info.total_samples;
        }

        static FLAC__StreamDecoderWriteStatus write (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                      const FLAC__int32* const buffer[], void* context)
        {
            auto& self = *static_cast<Decoding*> (context);
            const auto& header = frame->header;

            // The channel count has to match because it indexes the vectors sized from the
            // description, and the bit depth because one stream is meant to have one scale.
            if (! self.haveInfo || header.channels != self.numChannels || header.bits_per_sample != self.bitsPerSample)
            {
                self.error = "its frames do not match its stream description";
                return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
            }

            // Checked before the vectors grow, as the final buffer counts its samples in int.
            if ((juce::int64) self.channels[0].size() + header.blocksize > std::numeric_limits<int>::max() / 2)
            {
                self.error = "it is too long";
                return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
            }

            // Full scale becomes 1.0: with 16 bits the step is 1 / 32768, so -32768 gives -1.0 and
            // 32767 just under 1.0.
            const auto scale = 1.0 / (double) (juce::int64 (1) << (header.bits_per_sample - 1));

            for (unsigned ch = 0; ch < header.channels; ++ch)
                for (unsigned i = 0; i < header.blocksize; ++i)
                    self.channels[ch].push_back ((float) (buffer[ch][i] * scale));

            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }

        static void failed (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* context)
        {
            auto& self = *static_cast<Decoding*> (context);

            // The first reason is kept, because one damaged spot can set off several further
            // reports.
            if (self.error.isEmpty())
                self.error = juce::String ("it holds ") + describe (status);
        }
    };

    struct DecoderDeleter
    {
        void operator() (FLAC__StreamDecoder* d) const { FLAC__stream_decoder_delete (d); }
    };
} // namespace

bool FlacDecoder::isFlac (const juce::File& file)
{
    juce::FileInputStream in (file);
    char start[4] = {};

    if (! in.openedOk() || in.read (start, 4) != 4)
        return false;

    // Only three bytes are compared for ID3, since the fourth already belongs to the tag's
    // version.
    return std::memcmp (start, "fLaC", 4) == 0 || std::memcmp (start, "ID3", 3) == 0;
}

juce::String FlacDecoder::read (const juce::File& file, LoadedAudio& result)
{
    const auto cannotRead = "cannot read " + file.getFullPathName() + " as FLAC audio";

    Decoding decoding (file);
    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder (FLAC__stream_decoder_new());

    if (! decoding.input.openedOk() || decoder == nullptr)
        return cannotRead;

    // This must come before the init call, as libFLAC refuses the setting on a decoder that is
    // already initialised.
    FLAC__stream_decoder_set_md5_checking (decoder.get(), true);

    // The four null callbacks are seek, tell, length and eof, which a single forward pass does
    // without.
    if (FLAC__stream_decoder_init_stream (decoder.get(), Decoding::read, nullptr, nullptr, nullptr, nullptr, Decoding::write,
                                          Decoding::metadata, Decoding::failed, &decoding)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return cannotRead;

    if (! FLAC__stream_decoder_process_until_end_of_metadata (decoder.get()) || ! decoding.haveInfo)
        return cannotRead;

    // The length is passed as 0 because the stream may not declare one. The check comes before
    // anything is sized from the header's numbers.
    if (auto error = checkShape (file, (int) decoding.numChannels, 0, decoding.sampleRate); error.isNotEmpty())
        return error;

    // The write callback appends to these vectors, so they must exist before the first frame. A
    // FLAC stream has at least one channel, which makes channels[0] valid even when no frame
    // arrives.
    decoding.channels.resize (decoding.numChannels);
    const auto decoded = FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
    // Checks the audio against the MD5 sum the encoder stored, when it stored one.
    const auto checksumMatches = FLAC__stream_decoder_finish (decoder.get());

    const auto length = (juce::int64) decoding.channels[0].size();

    // Tested before the noted error, so that a file cut short is reported as such and not as a
    // damaged frame. An undeclared length is 0 and passes.
    if (decoding.declared > length)
        return describeShortData (file, decoding.declared, length, decoding.sampleRate);

    // libFLAC looks for the next frame after a damaged one and may still return success, so the
    // noted error counts as much as the return value.
    if (decoding.error.isNotEmpty() || ! decoded)
        return cannotRead + ": " + (decoding.error.isNotEmpty() ? decoding.error : juce::String ("the decoder failed"));

    if (! checksumMatches)
        return cannotRead + ": its audio does not match its checksum";

    result.sampleRate = decoding.sampleRate;
    result.audio.setSize ((int) decoding.numChannels, (int) length);

    // A stream without samples gives an empty buffer and skips the copy.
    for (int ch = 0; ch < (int) decoding.numChannels && length > 0; ++ch)
        result.audio.copyFrom (ch, 0, decoding.channels[(size_t) ch].data(), (int) length);

    return {};
}

} // namespace ploom::render
