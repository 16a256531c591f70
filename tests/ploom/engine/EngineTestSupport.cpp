/*
 * Synthesises the drum loop and supplies the drivers and measurements the engine tests share.
 * runEngine feeds a copy of the input through a new engine block by block, while a listener
 * collects the per-sample values into an EngineRun. makeProcessor sets up the complete plug-in
 * instead, using setParameter for its values. The loop's random numbers come from a fixed seed, so
 * equal arguments give equal audio.
 */
#include "EngineTestSupport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace ploom::test
{

namespace
{
constexpr double twoPi = 6.283185307179586;

// Calls voice once per sample frame, outside the channel loop. The voices advance a phase or draw
// random numbers on each call, so calling them per channel would change pitch and noise. Channels
// after the first get 0.9 of the level, which makes the loop slightly uneven.
template <typename Voice>
void addVoice (juce::AudioBuffer<float>& out, int start, int length, Voice&& voice)
{
    // A voice that starts near the end is cut off at the buffer's last sample.
    const auto end = std::min (out.getNumSamples(), start + length);

    for (int i = start; i < end; ++i)
    {
        const auto v = voice (i - start);

        for (int ch = 0; ch < out.getNumChannels(); ++ch)
            out.addSample (ch, i, v * (ch == 0 ? 1.0f : 0.9f));
    }
}
} // namespace

juce::AudioBuffer<float> makeDrumLoop (double rate, double seconds, int numChannels, std::vector<int>* beatPositions)
{
    juce::AudioBuffer<float> out (numChannels, (int) (seconds * rate));
    out.clear();

    std::mt19937 rng (1234);
    std::uniform_real_distribution<float> white (-1.0f, 1.0f);
    // Half a second, or 24000 samples at 48 kHz.
    const auto beat = (int) std::lround (0.5 * rate);

    for (int b = 0; b * beat < out.getNumSamples(); ++b)
    {
        const auto at = b * beat;

        // Positions are appended; the vector is not cleared first, so callers pass an empty one.
        if (beatPositions != nullptr)
            beatPositions->push_back (at);

        // Even beats are kicks, odd ones snares.
        if (b % 2 == 0)
        {
            double phase = 0.0;
            addVoice (out, at, (int) (0.45 * rate), [&] (int n) {
                const auto t = n / rate;
                // The pitch falls from 150 Hz towards 50 Hz. Adding up the phase step by step
                // keeps the sine continuous while its frequency changes. The 0.5 term below is a
                // click of a few milliseconds that sharpens the onset.
                phase += twoPi * (50.0 + 100.0 * std::exp (-t / 0.03)) / rate;
                return (float) (std::sin (phase) * std::exp (-t / 0.12) + 0.5 * std::exp (-t / 0.002));
            });
        }
        else
        {
            double phase = 0.0;
            addVoice (out, at, (int) (0.45 * rate), [&] (int n) {
                const auto t = n / rate;
                phase += twoPi * 190.0 / rate;
                // Two decays shape the noise: a loud 12 ms snap and a quieter 100 ms rattle that
                // reaches into the tail.
                const auto noise = white (rng) * (0.7 * std::exp (-t / 0.012) + 0.25 * std::exp (-t / 0.1));
                return (float) (0.6 * std::sin (phase) * std::exp (-t / 0.05) + noise);
            });
        }

        float previous = 0.0f;
        // The hat comes half a beat later, 250 ms after the hit. The difference of neighbouring
        // noise samples acts as a simple high-pass, which leaves it little low end.
        addVoice (out, at + beat / 2, (int) (0.1 * rate), [&] (int n) {
            const auto w = white (rng);
            const auto high = w - previous;
            previous = w;
            return (float) (0.25 * high * std::exp (-n / rate / 0.015));
        });
    }

    // A sparse room: decaying echoes give every hit a tail.
    juce::AudioBuffer<float> dry (out);
    const double taps[] = { 0.019, 0.037, 0.061, 0.083, 0.121 };
    const float gains[] = { 0.3f, 0.22f, 0.15f, 0.1f, 0.07f };

    for (int ch = 0; ch < numChannels; ++ch)
        for (size_t k = 0; k < std::size (taps); ++k)
        {
            // Echoes are read from the dry copy, so they do not echo each other. The second
            // channel's are 2 ms later, for example 21 ms instead of 19, so the two sides differ
            // by more than level. Starting at tap keeps the read index from going negative.
            const auto tap = (int) ((taps[k] + 0.002 * ch) * rate);
            for (int i = tap; i < out.getNumSamples(); ++i)
                out.addSample (ch, i, dry.getSample (ch, i - tap) * gains[k]);
        }

    float peak = 0.0f;
    for (int ch = 0; ch < numChannels; ++ch)
        peak = std::max (peak, out.getMagnitude (ch, 0, out.getNumSamples()));

    // One factor for all channels keeps their balance and puts the highest peak at 0.5.
    out.applyGain (0.5f / peak);
    return out;
}

// The flags are summed as numbers, so this is the count of hits as long as a hit is marked with 1
// on a single sample.
int EngineRun::hitCount() const
{
    int count = 0;
    for (auto h : hits)
        count += h;
    return count;
}

namespace
{
// Appends each chunk to the run, so index i in the vectors belongs to sample i of the input,
// however the engine splits its blocks. The run pointer must be set before processing starts.
struct Recorder : TransientEngine::Listener
{
    EngineRun* run = nullptr;

    void engineChunkProcessed (const TransientEngine::ChunkValues& v) noexcept override
    {
        run->gainDb.insert (run->gainDb.end(), v.gainDb, v.gainDb + v.numSamples);
        run->inputPeak.insert (run->inputPeak.end(), v.inputPeak, v.inputPeak + v.numSamples);
        run->outputPeak.insert (run->outputPeak.end(), v.outputPeak, v.outputPeak + v.numSamples);
        run->hits.insert (run->hits.end(), v.hit, v.hit + v.numSamples);
    }
};
} // namespace

EngineRun runEngine (const juce::AudioBuffer<float>& input, double rate, const ShaperSettings& settings,
                     int blockSize, int preparedBlockSize)
{
    EngineRun run;
    run.audio.makeCopyOf (input);

    auto engine = std::make_unique<TransientEngine>();
    engine->prepare (rate, preparedBlockSize, settings);
    engine->reset (settings);
    // Read before any audio is processed; it holds for the complete run because the settings do
    // not change.
    run.latency = engine->getLatency();

    Recorder recorder;
    recorder.run = &run;
    bool first = true;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const auto n = std::min (blockSize, input.getNumSamples() - start);
        juce::AudioBuffer<float> view (run.audio.getArrayOfWritePointers(), run.audio.getNumChannels(), start, n);
        // The lookahead is updated before the block it applies to. Both calls get the same first
        // flag, which is dropped after one block.
        engine->updateLookahead (settings, first);
        engine->process (view, settings, first, &recorder);
        first = false;
    }

    return run;
}

// Takes the value in the parameter's own unit, such as ms or dB, and converts it to the 0 to 1
// range the host call expects. An unknown ID fails the test but does not stop it.
void setParameter (juce::AudioProcessor& processor, const std::string& id, float plainValue)
{
    for (auto* p : processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->getParameterID() == juce::String (id))
        {
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (plainValue));
            return;
        }
    }

    ADD_FAILURE() << "no parameter " << id;
}

std::unique_ptr<PloomProcessor> makeProcessor (double rate, int maximumBlockSize, int numChannels,
                                               const std::map<std::string, float>& values)
{
    auto processor = std::make_unique<PloomProcessor>();
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    EXPECT_TRUE (processor->setBusesLayout (kelvo::test::layoutFor (*processor, set)));

    // Values are set before prepareToPlay, so playback starts from them instead of moving to them
    // during the first blocks.
    for (const auto& [id, value] : values)
        setParameter (*processor, id, value);

    processor->prepareToPlay (rate, maximumBlockSize);
    return processor;
}

// Takes the highest peak of any channel over the RMS of all of them; a sine of equal level in each
// gives about 3 dB. The range must contain some signal, since silence would divide zero by zero.
float crestFactorDb (const juce::AudioBuffer<float>& audio, int start, int numSamples)
{
    float peak = 0.0f;
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        peak = std::max (peak, audio.getMagnitude (ch, start, numSamples));

    return (float) juce::Decibels::gainToDecibels (peak / rmsOf (audio, start, numSamples));
}

} // namespace ploom::test
