#pragma once

#include "kelvo/dsp/DelayLine.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace ploom
{

// Listen: plays what the detector hears in place of the output, so that the focus filters can
// be set by ear. It keeps what the engine reports the detector heard, delays it by the
// plug-in's latency so that it lines up with the audio it shaped, and crossfades to it and back
// over 20 ms. Idle (off and faded out) it costs nothing.
class ListenMonitor
{
public:
    // Allocates: call from prepare. maximumLatency: the longest latency the engine can have.
    void prepare (double sampleRate, int maximumBlockSize, int maximumLatency);
    void reset();

    // Whether the engine should hand over what its detector heard in this block.
    bool wantsHeard (bool on) const noexcept { return on || fade > 0.0f; }

    // Keeps numSamples samples of what the detector heard, at offset in the current block.
    void keep (const float* const* heard, int numChannels, int offset, int numSamples) noexcept;

    // The detector heard nothing this block (the effect did not run): silence is kept.
    void forget() noexcept;

    // Replaces the block's output by what was kept, delayed by latency samples, along the fade.
    void apply (juce::AudioBuffer<float>& output, bool on, int latency) noexcept;

    bool isAudible() const noexcept { return fade > 0.0f; }

private:
    kelvo::DelayLine line;
    juce::AudioBuffer<float> kept;
    int keptChannels = 1;
    float fade = 0.0f, fadeStep = 1.0f / 882.0f;
    int latencyFade = 441;
};

} // namespace ploom
