#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ploom::render
{

// What an output file holds: WAV or FLAC; 16 or 24 bits with TPDF dither, or 32-bit float
// (WAV only: FLAC holds integers).
struct OutputFormat
{
    enum class Container { wav, flac };
    enum class Samples { int16, int24, float32 };

    Container container = Container::wav;
    Samples samples = Samples::float32;

    bool isInteger() const noexcept { return samples != Samples::float32; }
    int bitsPerSample() const noexcept;
    juce::String extension() const; // ".wav" or ".flac"
    juce::String describe() const;  // "32-bit float WAV", "16-bit FLAC"

    // The format asked for: --format ("wav", "flac" or empty), --bits ("16", "24", "32f" or
    // empty) and, for a single render, the output's name (".flac" asks for FLAC). Without
    // --bits WAV keeps 32-bit float and FLAC takes 24 bits. An empty string on success, else
    // why the options cannot go together.
    static juce::String choose (const juce::String& format, const juce::String& bits, const juce::String& outputName,
                                OutputFormat& result);
};

struct WriteResult
{
    juce::String error;              // empty on success
    juce::int64 clippedSamples = 0;  // integer samples that had to be clipped at full scale
};

// Writes the audio through a temporary file beside the target, so a failed write never leaves
// a partial file and the target is only replaced once the new one is whole. Integer samples get
// TPDF dither from a fixed seed, so the same audio always writes the same file.
WriteResult writeAudioFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                            const OutputFormat& format);

} // namespace ploom::render
