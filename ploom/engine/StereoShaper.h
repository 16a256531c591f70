#pragma once

#include "ploom/engine/HitDetector.h"
#include "ploom/engine/ShaperSettings.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ploom
{

// Detection and shaping gains for each stereo mode. Linked: one detector hears both channels
// and one gain moves them together. Dual: each channel has its own detector and gain.
// Mid/Side: the mid (L + R) / 2 and the side (L - R) / 2 each have their own; the audio is
// shaped in mid/side and decoded back. One channel is always Linked.
//
// A change of mode while audio plays crossfades the output of the old mode into the new one
// over 20 ms. The new mode's detectors start afresh with the warm start (as when playback
// starts in the middle of a note), so that the sound already playing does not read as a hit.
// Changes that come during a fade wait for it to end.
class StereoShaper
{
public:
    // Allocates: call from the engine's prepare.
    void prepare (double sampleRate, int blockSize);
    void reset();

    // The start of a run, before its first chunk: the detectors start primed from the first
    // audio, or at rest after silence (see HitDetector).
    void startRun (bool afterSilence) noexcept;

    // What the detectors hear changed level at once (the focus jumped): they start again the
    // way a run does in the middle of a note.
    void requestWarmStart() noexcept;

    // Runs the detectors on numSamples (at most the block size) of what they hear: heard has
    // numHeard (1 or 2) channels. numChannels: the main input's channels (one ignores the mode).
    void analyse (const float* const* heard, int numHeard, int numChannels, int numSamples, StereoMode,
                  const HitDetector::Settings&, bool firstBlock) noexcept;

    // Applies the gains of the last analyse to the (delayed) audio in place, mixed with the
    // unshaped audio by mix and scaled by output: one value each when steady, else one per sample.
    void apply (float* const* channels, int numChannels, int numSamples, const float* mix, bool mixSteady,
                const float* output, bool outputSteady) noexcept;

    // For the hit display, per sample of the last analyse: the gain of larger magnitude over
    // the detectors of the mode playing (dB, and as a factor, worked out when first asked for),
    // and a hit from any of them.
    const float* getGainDb() const noexcept { return shownGainDb; }
    const float* getGains() noexcept;
    const std::uint8_t* getHits() const noexcept { return shownHits; }
    // Largest |input| over what the Linked detector heard, when it ran on the last chunk;
    // else null.
    const float* getLinkedInputPeaks() const noexcept { return linkedRan ? detectors[0].getInputPeaks() : nullptr; }

private:
    // The detectors of a mode: Linked uses the first only.
    struct Pair
    {
        HitDetector* first;
        HitDetector* second;
    };

    Pair detectorsOf (StereoMode) noexcept;
    void analyseMode (StereoMode, const float* const* heard, int numHeard, int numSamples, const HitDetector::Settings&) noexcept;
    bool isUnity (StereoMode) noexcept;
    void applyMode (StereoMode, float* const* channels, int numChannels, int numSamples, const float* mix,
                    bool mixSteady, const float* output, bool outputSteady) noexcept;
    void showGains (StereoMode, int numSamples) noexcept;

    // Linked, then Dual's left and right, then Mid/Side's mid and side.
    std::array<HitDetector, 5> detectors;
    StereoMode mode = StereoMode::linked;
    StereoMode fadingFrom = StereoMode::linked;
    int fadeLength = 1, fadeRemaining = 0;
    bool linkedRan = false, runAfterSilence = false;
    int shownLength = 0;

    const float* shownGainDb = nullptr;
    const float* shownGain = nullptr;
    const std::uint8_t* shownHits = nullptr;
    std::vector<float> midSide[2], faded[2], gainDbBuffer, gainBuffer;
    std::vector<std::uint8_t> hitBuffer;
};

} // namespace ploom
