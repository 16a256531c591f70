#pragma once

#include "kelvo/dsp/DelayLine.h"
#include "ploom/engine/ClipStage.h"
#include "ploom/engine/DetectorFocus.h"
#include "ploom/engine/ShaperSettings.h"
#include "ploom/engine/StereoShaper.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace ploom
{

// The product's whole sound path: hit detection and gain shaping on the lookahead-delayed
// audio, Mix and Output, then the clip stage. Handles at most two channels, in the settings'
// stereo mode (see StereoShaper); further channels pass through. The detectors hear the main
// input or, with Key "External", the key input, through the focus filters when they are on.
// Its latency is the lookahead plus the clip stage's oversampling latency, whether or not the
// clip stage is active.
class TransientEngine
{
public:
    // What the engine did on every sample of a processed chunk (for the hit display).
    struct ChunkValues
    {
        const float* inputPeak;      // largest |input| over the channels, before any delay
        const float* gainDb;         // shaping gain applied, mixed, without Output
        const std::uint8_t* hit;     // 1 on the sample at which a hit was detected
        const float* outputPeak;     // largest |output| over the channels
        int numSamples;
        const float* const* heard;   // what the detector heard (the key after the focus filters), undelayed;
                                     // nullptr unless setKeepHeard (true)
        int heardChannels;           // 1 or 2
        int offset;                  // the chunk's first sample in the processed buffer
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void engineChunkProcessed (const ChunkValues&) noexcept = 0;
    };

    // Allocates: call from the processor's prepare. The lookahead starts at the settings'
    // value without a crossfade.
    void prepare (double sampleRate, int maximumBlockSize, const ShaperSettings&);
    void reset (const ShaperSettings&);

    // Applies the settings' Lookahead: at once on a first block, else by a 10 ms crossfade.
    // Returns true when the engine's latency changed (read it with getLatency()).
    bool updateLookahead (const ShaperSettings&, bool firstBlock) noexcept;

    // Processes the buffer in place, in chunks of at most the prepared block size.
    // firstBlock: the first block of a run (no smoothing; the detector starts primed from the
    // first audio, or at rest when the run starts after silence).
    // key: the key input's channels (or nullptr), as long as the buffer; used with Key "External".
    void process (juce::AudioBuffer<float>&, const juce::AudioBuffer<float>* key, const ShaperSettings&,
                  bool firstBlock, Listener* = nullptr, bool afterSilence = false) noexcept;

    void process (juce::AudioBuffer<float>& buffer, const ShaperSettings& settings, bool firstBlock,
                  Listener* listener = nullptr, bool afterSilence = false) noexcept
    {
        process (buffer, nullptr, settings, firstBlock, listener, afterSilence);
    }

    // Latency the engine is heading for: the lookahead line's target plus the clip stage's.
    int getLatency() const noexcept;

    // Whether chunk values carry what the detector heard (for Listen); costs a copy per chunk.
    void setKeepHeard (bool shouldKeep) noexcept { keepHeard = shouldKeep; }

    // Latency for the given Lookahead; safe to call from any thread.
    int getLatencyFor (float lookaheadMs) const noexcept;

    int lookaheadSamples (float lookaheadMs) const noexcept;

    const kelvo::DelayLine& getLookaheadLine() const noexcept { return lookahead; }
    const ClipStage& getClipStage() const noexcept { return clipStage; }
    const DetectorFocus& getFocus() const noexcept { return focus; }
    int getBlockSize() const noexcept { return blockSize; }

private:
    void processChunk (float* const* channels, int numChannels, const float* const* key, int numKeyChannels,
                       int offset, int numSamples, const ShaperSettings&, bool firstBlock, Listener*) noexcept;

    // The settings of the last block as the host gave them, and sanitised: most blocks bring
    // the same, and a host calling with a few samples at a time pays for each check.
    const ShaperSettings& sanitisedOf (const ShaperSettings& raw) noexcept;
    ShaperSettings lastRaw, lastSanitised;
    bool sanitisedKnown = false;

    StereoShaper shaper;
    DetectorFocus focus;
    ClipStage clipStage;
    kelvo::DelayLine lookahead;
    juce::SmoothedValue<float> mixSmoother { 1.0f };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> outputSmoother { 1.0f };

    double sampleRate = 44100.0;
    int blockSize = 0;
    std::atomic<float> latencyRate { 44100.0f };
    std::atomic<int> clipLatency { 0 };

    std::vector<float> mixValues, outputValues, displayGain, outputPeak, mainPeak;
    std::vector<float> heardCopy[2];
    bool keepHeard = false;
};

} // namespace ploom
