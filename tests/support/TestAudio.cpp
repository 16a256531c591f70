/*
 * Runs audio through a processor and measures the result, for tests that compare sound by numbers.
 * The helpers share no state; a test typically picks a bus layout, prepares the processor itself,
 * processes a buffer in place and then checks its peak, RMS or finiteness.
 */
#include "support/TestAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace kelvo::test
{

void processInBlocks (juce::AudioProcessor& processor, juce::AudioBuffer<float>& audio, int blockSize)
{
    juce::MidiBuffer midi;

    // The last block is shorter when the size does not divide the length: 1000 samples in blocks
    // of 512 run as 512 and 488. The block size must be above 0, or the loop never advances.
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto n = juce::jmin (blockSize, audio.getNumSamples() - start);
        // Refers to the caller's samples without copying them, which is what makes the processing
        // in place.
        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, n);
        processor.processBlock (view, midi);
    }
}

bool allFinite (const juce::AudioBuffer<float>& audio)
{
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (ch, i)))
                return false;

    return true;
}

float peakOf (const juce::AudioBuffer<float>& audio)
{
    float peak = 0.0f;

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        peak = juce::jmax (peak, audio.getMagnitude (ch, 0, audio.getNumSamples()));

    return peak;
}

juce::AudioProcessor::BusesLayout layoutFor (const juce::AudioProcessor& processor, const juce::AudioChannelSet& main,
                                             const juce::AudioChannelSet& key)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (main);
    layout.outputBuses.add (main);

    // The layout needs one entry for each input bus the processor has, so those after the key are
    // added as disabled.
    for (int bus = 1; bus < processor.getBusCount (true); ++bus)
        layout.inputBuses.add (bus == 1 ? key : juce::AudioChannelSet::disabled());

    return layout;
}

double rmsOf (const juce::AudioBuffer<float>& audio, int start, int length)
{
    double sum = 0.0;

    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = start; i < start + length; ++i)
            sum += (double) audio.getSample (ch, i) * audio.getSample (ch, i);

    // The divisor is at least 1, so an empty range gives 0 instead of a division by zero. The
    // range itself must lie inside the buffer.
    return std::sqrt (sum / (double) juce::jmax (1, audio.getNumChannels() * length));
}

juce::AudioBuffer<float> readAudioFile (const juce::File& file, double* rate, int channels)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    juce::AudioBuffer<float> audio;

    // On failure `rate` is left untouched, so callers should check for an empty buffer first.
    if (reader == nullptr)
        return audio;

    audio.setSize (channels > 0 ? channels : (int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

    if (rate != nullptr)
        *rate = reader->sampleRate;

    return audio;
}

} // namespace kelvo::test
