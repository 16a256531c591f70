#include "ploom/engine/TransientEngine.h"

#include "ploom/engine/FastMath.h"

#include <algorithm>
#include <cmath>

namespace ploom
{

namespace
{
constexpr float smootherSeconds = 0.05f;
constexpr double lookaheadFadeSeconds = 0.01;
constexpr double maximumLookaheadSeconds = 0.005;

// Fills values with the smoother's next numSamples values; returns true when they are all
// the same (the smoother is at rest), in which case only values[0] is written.
template <typename Smoother>
bool fillSmoothed (Smoother& smoother, float* values, int numSamples) noexcept
{
    if (! smoother.isSmoothing())
    {
        values[0] = smoother.getTargetValue();
        return true;
    }

    for (int i = 0; i < numSamples; ++i)
        values[i] = smoother.getNextValue();

    return false;
}
} // namespace

void TransientEngine::prepare (double newSampleRate, int maximumBlockSize, const ShaperSettings& settings)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    blockSize = std::max (1, maximumBlockSize);
    latencyRate = (float) sampleRate;

    shaper.prepare (sampleRate, blockSize);
    focus.prepare (sampleRate, blockSize);
    clipStage.prepare (sampleRate, blockSize);
    clipLatency = clipStage.getLatency();

    const auto smootherSteps = (int) std::floor (smootherSeconds * sampleRate);
    mixSmoother.reset (smootherSteps);
    outputSmoother.reset (smootherSteps);

    // Room for the longest lookahead plus one chunk, so that a chunk passes the line as two
    // block copies per channel.
    lookahead.setSize (2, (int) std::ceil (maximumLookaheadSeconds * sampleRate) + 1 + blockSize);
    lookahead.setDelayNow (lookaheadSamples (settings.sanitised().lookaheadMs));

    for (auto* v : { &mixValues, &outputValues, &displayGain, &outputPeak, &mainPeak, &heardCopy[0], &heardCopy[1] })
        v->assign ((size_t) blockSize, 0.0f);
}

void TransientEngine::reset (const ShaperSettings& settings)
{
    shaper.reset();
    focus.reset();
    clipStage.reset (settings.softClip || settings.clipGuard);
    lookahead.reset();
}

int TransientEngine::lookaheadSamples (float lookaheadMs) const noexcept
{
    return juce::roundToInt (lookaheadMs * 0.001f * latencyRate.load (std::memory_order_relaxed));
}

int TransientEngine::getLatency() const noexcept
{
    return lookahead.getTargetDelay() + clipStage.getLatency();
}

int TransientEngine::getLatencyFor (float lookaheadMs) const noexcept
{
    ShaperSettings s;
    s.lookaheadMs = lookaheadMs;
    return lookaheadSamples (s.sanitised().lookaheadMs) + clipLatency.load (std::memory_order_relaxed);
}

bool TransientEngine::updateLookahead (const ShaperSettings& settings, bool firstBlock) noexcept
{
    const auto d = lookaheadSamples (sanitisedOf (settings).lookaheadMs);

    if (d == lookahead.getTargetDelay())
        return false;

    if (firstBlock)
        lookahead.setDelayNow (d);
    else
        lookahead.moveDelay (d, juce::roundToInt (lookaheadFadeSeconds * sampleRate));

    return true;
}

const ShaperSettings& TransientEngine::sanitisedOf (const ShaperSettings& raw) noexcept
{
    if (! sanitisedKnown || raw != lastRaw)
    {
        lastRaw = raw;
        lastSanitised = raw.sanitised();
        sanitisedKnown = true;
    }

    return lastSanitised;
}

void TransientEngine::process (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>* key,
                               const ShaperSettings& rawSettings, bool firstBlock, Listener* listener,
                               bool afterSilence) noexcept
{
    const auto numChannels = std::min (buffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();

    if (blockSize <= 0 || numChannels <= 0 || numSamples <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;
    const auto& settings = sanitisedOf (rawSettings);

    if (firstBlock)
        shaper.startRun (afterSilence);

    // Key "External" with no key channels: the detector hears the main input (the editor says so).
    const auto useKey = settings.externalKey && key != nullptr && key->getNumChannels() > 0
                        && key->getNumSamples() >= numSamples;
    const auto numKeyChannels = useKey ? std::min (key->getNumChannels(), 2) : 0;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto length = std::min (blockSize, numSamples - start);
        float* channels[2] = { buffer.getWritePointer (0, start),
                               buffer.getWritePointer (numChannels - 1, start) };
        const float* keyChannels[2] = { useKey ? key->getReadPointer (0, start) : nullptr,
                                        useKey ? key->getReadPointer (numKeyChannels - 1, start) : nullptr };
        processChunk (channels, numChannels, keyChannels, numKeyChannels, start, length, settings, firstBlock, listener);
    }
}

void TransientEngine::processChunk (float* const* channels, int numChannels, const float* const* key, int numKeyChannels,
                                    int offset, int numSamples, const ShaperSettings& settings, bool firstBlock,
                                    Listener* listener) noexcept
{
    // What the detector hears: the key or the main input, through the focus filters when on.
    const float* source[2] = { channels[0], channels[1] };
    auto numHeard = numChannels;

    if (numKeyChannels > 0)
    {
        source[0] = key[0];
        source[1] = key[1];
        numHeard = numKeyChannels;
    }

    // A jump of the focus changes what the detector hears at once, as if playback had started
    // in the middle of a note: the detector starts again the same way, so that the jump in
    // level does not read as a hit.
    if (focus.setRange (settings.focusLowHz, settings.focusHighHz, firstBlock) && ! firstBlock)
        shaper.requestWarmStart();
    const auto* heard = focus.isEngaged() ? focus.process (source, numHeard, numSamples) : source;

    shaper.analyse (heard, numHeard, numChannels, numSamples, settings.stereo,
                    { settings.attack, settings.sustain, settings.speedMs, settings.lengthMs }, firstBlock);

    // Listen plays what the detector heard; the main input is about to become the output.
    const float* const* kept = nullptr;
    const float* copies[2] = { heardCopy[0].data(), heardCopy[1].data() };

    if (keepHeard)
    {
        kept = heard;

        if (heard[0] == channels[0])
        {
            for (int ch = 0; ch < numHeard; ++ch)
                std::copy (channels[ch], channels[ch] + numSamples, heardCopy[ch].data());

            copies[1] = copies[numHeard - 1];
            kept = copies;
        }
    }

    // The screen's input level is the main input's, whatever the detectors heard.
    const float* inputPeak = shaper.getLinkedInputPeaks();

    if (heard[0] != channels[0] || inputPeak == nullptr)
    {
        auto* peaks = mainPeak.data();

        for (int i = 0; i < numSamples; ++i)
            peaks[i] = std::abs (channels[0][i]);

        if (numChannels > 1)
            for (int i = 0; i < numSamples; ++i)
                peaks[i] = std::max (peaks[i], std::abs (channels[1][i]));

        inputPeak = peaks;
    }

    const auto mixTarget = settings.mix / 100.0f;
    const auto outputTarget = std::pow (10.0f, 0.05f * settings.outputDb);

    if (firstBlock)
    {
        mixSmoother.setCurrentAndTargetValue (mixTarget);
        outputSmoother.setCurrentAndTargetValue (outputTarget);
    }
    else
    {
        mixSmoother.setTargetValue (mixTarget);
        outputSmoother.setTargetValue (outputTarget);
    }

    auto* mix = mixValues.data();
    auto* out = outputValues.data();
    const auto mixSteady = fillSmoothed (mixSmoother, mix, numSamples);
    const auto outputSteady = fillSmoothed (outputSmoother, out, numSamples);

    // The audio path: lookahead delay, then the shaping gain mixed with the unshaped
    // sample, then Output.
    lookahead.processBlock (channels, numChannels, numSamples);

    shaper.apply (channels, numChannels, numSamples, mix, mixSteady, out, outputSteady);

    // The gain the display shows: the shaping gain as mixed, without Output.
    const float* shownGain = shaper.getGainDb();

    if (! (mixSteady && mix[0] >= 1.0f))
    {
        auto* shown = displayGain.data();
        const auto* gainDb = shaper.getGainDb();
        const auto* gain = shaper.getGains();

        for (int i = 0; i < numSamples; ++i)
        {
            const auto m = mixSteady ? mix[0] : mix[i];

            if (m >= 1.0f)
            {
                shown[i] = gainDb[i];
            }
            else
            {
                const auto mixed = 1.0f + (gain[i] - 1.0f) * m;
                shown[i] = mixed > 1.0e-6f ? fastmath::decibels (mixed) : -120.0f;
            }
        }

        shownGain = shown;
    }

    clipStage.process (channels, numChannels, numSamples, settings.softClip, settings.clipGuard,
                       firstBlock, outputPeak.data());

    if (listener != nullptr)
        listener->engineChunkProcessed ({ inputPeak, shownGain, shaper.getHits(), outputPeak.data(), numSamples,
                                          kept, numHeard, offset });
}

} // namespace ploom
