#pragma once

#include "kelvo/dsp/DelayLine.h"
#include "kelvo/dsp/Oversampler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace ploom
{

// The engine's last stage: a soft clipper above 0.8 of full scale in the 4x oversampled
// domain (Soft Clip) and a hard limit at +-1.0 on top (Clip Guard). The clipped signal is
// blended into the unclipped one only around the peaks that need it (the clip envelope),
// so between peaks the output is the unclipped signal, delayed by the oversampler's latency
// so that both paths line up. That delay always runs, whether or not the stage is active.
class ClipStage
{
public:
    static constexpr int oversamplingIndex = 2; // 4x
    static constexpr int oversamplingFactor = 1 << oversamplingIndex;

    // Allocates: call from prepare.
    void prepare (double sampleRate, int blockSize);

    // Clears the filters, the delay and the envelope; the stage starts fully in when a
    // switch is on.
    void reset (bool anySwitchOn);

    // The oversampler's latency in samples: the delay this stage adds.
    int getLatency() const noexcept { return latency; }

    // Processes numSamples (<= block size) of numChannels (<= 2) channels in place and writes
    // the largest |output| of each sample into outputPeak.
    void process (float* const* channels, int numChannels, int numSamples,
                  bool softClip, bool clipGuard, bool firstBlock, float* outputPeak) noexcept;

    float getClipEnvelope() const noexcept { return envelope; }
    float getClipBlend() const noexcept { return blend; }
    const std::uint8_t* getClipFlags() const noexcept { return flags.data(); }

    // The curve: unchanged below 0.8, then a tanh knee towards 1.0.
    static float softClip (float v) noexcept;

private:
    // Soft-clips the samples at or above the knee.
    static void clipOversampled (kelvo::Float4& samples) noexcept;
    static void storePeaks (float* const* channels, int numChannels, int numSamples, bool limit, float* outputPeak) noexcept;

    kelvo::Oversampler oversampler;
    kelvo::DelayLine compensation;
    juce::AudioBuffer<float> scratch;
    std::vector<std::uint8_t> flags;
    double sampleRate = 44100.0;
    int blockSize = 0;
    int latency = 0;
    float attack = 0.0f, release = 0.0f;
    float envelope = 0.0f;
    float blend = 0.0f;
};

} // namespace ploom
