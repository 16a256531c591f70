/*
 * Renders one audio file from end to end: it reads the input, gets a key signal when the recipe
 * has one, processes the audio in place and writes it out. The outcome is filled in as the steps
 * succeed, so after an early return the fields of the later steps keep their defaults.
 */
#include "FileRender.h"

#include "AudioFiles.h"
#include "RenderJob.h"
#include "RenderRecipe.h"

#include "ploom/plugin/PloomProcessor.h"

namespace ploom::render
{

float peakOf (const juce::AudioBuffer<float>& audio)
{
    float peak = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        peak = juce::jmax (peak, audio.getMagnitude (ch, 0, audio.getNumSamples()));
    return peak;
}

juce::String decibels (float gain)
{
    // Only a gain of zero or less prints as "-inf"; a very small one stops at -120.0.
    return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain, -120.0f), 1) : juce::String ("-inf");
}

juce::String describe (const FileOutcome& o)
{
    return juce::String (o.seconds, 2) + " s " + (o.numChannels == 1 ? "mono" : "stereo") + " at "
           + juce::String (o.sampleRate, 0) + " Hz, input peak " + decibels (o.inputPeak) + " dBFS, output peak "
           + decibels (o.outputPeak) + " dBFS";
}

FileOutcome renderFile (const juce::File& in, const juce::File& out, const RenderRecipe& recipe, const OutputFormat& format,
                        int blockSize, const std::atomic<bool>* cancel)
{
    FileOutcome outcome;
    LoadedAudio loaded;

    if (auto error = readAudioFile (in, loaded); error.isNotEmpty())
    {
        outcome.error = error;
        return outcome;
    }

    outcome.sampleRate = loaded.sampleRate;
    outcome.numChannels = loaded.audio.getNumChannels();
    outcome.seconds = loaded.audio.getNumSamples() / loaded.sampleRate;
    // Measured now, because the render overwrites this buffer with its output.
    outcome.inputPeak = peakOf (loaded.audio);

    juce::AudioBuffer<float> key;

    if (recipe.hasKey())
    {
        // The key is asked for at the input's rate and length, so that it runs alongside the
        // audio.
        if (auto error = recipe.keyFor (loaded.sampleRate, loaded.audio.getNumSamples(), key); error.isNotEmpty())
        {
            outcome.error = error;
            return outcome;
        }
    }

    ploom::PloomProcessor processor;
    recipe.apply (processor);

    const auto result = RenderJob::process (processor, loaded.audio, loaded.sampleRate, blockSize, {}, {}, cancel,
                                            recipe.hasKey() ? &key : nullptr);
    outcome.latencySamples = result.latencySamples;
    outcome.processingSeconds = result.processingSeconds;

    // Checked before writing, since the buffer may be only partly rendered; the latency and time
    // are already recorded.
    if (result.cancelled)
    {
        outcome.cancelled = true;
        return outcome;
    }

    outcome.outputPeak = peakOf (loaded.audio);
    const auto written = writeAudioFile (out, loaded.audio, loaded.sampleRate, format);
    outcome.error = written.error;
    outcome.clippedSamples = written.clippedSamples;
    return outcome;
}

} // namespace ploom::render
