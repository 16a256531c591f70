#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "kelvo/dsp/DelayLine.h"
#include "kelvo/dsp/LoudnessMatcher.h"

namespace kelvo
{

// The part of every product's audio path that surrounds the product: a dry path delayed by
// the product's latency, a click-free bypass that holds the processed signal back while the
// latency settles, Match, Delta, a declick after resets, and a quiet restart after the host
// paused. It never sees the parameter tree or the host: each block's inputs come in a Block,
// the clock included, so tests can run it with a clock of their own.
class OutputStage
{
public:
    // The product around which the stage works; called from process() only.
    struct Product
    {
        virtual ~Product() = default;
        virtual void processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) = 0;
        virtual void resetDsp() = 0;
        virtual bool renderDry (juce::AudioBuffer<float>& dry, int numChannels, int numSamples) = 0;
        virtual void processBypassed (juce::AudioBuffer<float>& main) = 0;
        virtual int getDspLatency() const = 0; // the product's current wish, or -1 for none
    };

    // One block's inputs.
    struct Block
    {
        bool bypass = false;               // the "bypass" parameter
        bool delta = false;
        bool match = false;
        bool resetRequested = false;       // the host asked for a reset since the last block
        bool offline = false;              // the host renders faster than realtime
        juce::uint32 nowMs = 0;            // a millisecond clock that wraps like the system's
        juce::int64 timelinePosition = -1; // the host's position in samples while playing, else -1
    };

    static constexpr int maximumDelay = 65536;

    // Sizes everything for numChannels main output channels (allocates). The smoothers start
    // at bypass and delta; the declick, the pause watch and the timeline are cleared.
    void prepare (double sampleRate, int maximumBlockSize, int numChannels, bool bypass, bool delta);

    // Starts a new run, as after prepare: the next block is a first block and starts at its
    // targets without a fade-in; the dry delay jumps to the latency.
    void reset();

    // The whole stage for one block, in place on main's first channels. Audio thread.
    void process (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain, const Block&, Product&);

    // The product's latency. While the dry path is audible (or about to be) the dry delay
    // moves there with a crossfade, else at once. deltaOn is the live Delta switch.
    void setLatency (int samples, bool preparing, bool deltaOn);
    int getLatency() const noexcept { return latency; }

    bool isFirstBlock() const noexcept { return firstBlock; }
    float getMatchGainDb() const noexcept { return loudnessMatcher.getGainDb(); }

private:
    void startBlock (const Block&, Product&);
    void restartRun (Product&);
    void processEffect (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain, int numChannels,
                        int numSamples, const Block&, Product&);
    void processFullyBypassed (juce::AudioBuffer<float>& main, int numChannels, int numSamples, Product&);
    void finishBlock (juce::AudioBuffer<float>& main, int numChannels, int numSamples, const Block&);
    int clampedLatency() const noexcept { return juce::jlimit (0, maximumDelay, latency); }
    bool dryPathAudible (bool deltaOn) const noexcept;

    juce::AudioBuffer<float> dryBuffer, productDryBuffer;
    DelayLine dryDelay;
    int crossfadeLength = 441;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> bypassSmoother { 0.0f }, deltaSmoother { 0.0f };
    LoudnessMatcher loudnessMatcher;
    double sampleRate = 44100.0;
    int latency = 0;
    bool firstBlock = true;

    // Start of a run: the processed signal is held back (mute) or faded out and in again
    // while the product's latency settles.
    struct StartUp
    {
        bool rampSkip = false;
        int muteCount = 0;
        int fadeCount = 0, fadeLength = 0;
        float fadeStart = 0.0f;
        int postFadeMute = 0;
        bool watch = false;
        int watchedSamples = 0;
        int samplesSinceStart = 0;
        int productDryOffset = 0;
    } startUp;

    // Hides the step when processing restarts after a reset in a running stream.
    struct Declick
    {
        int length = 308;
        int position = 308;
        bool pending = false;
        float lastSamples[2] {};
        float jumps[2] {};
        juce::uint32 lastBlockTime = 0;
    } declick;

    juce::int64 nextTimelinePosition = -1;
};

} // namespace kelvo
