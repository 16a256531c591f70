#pragma once

#include "ploom/engine/FocusBlocks.h"
#include "ploom/engine/FocusFilter.h"

#include <vector>

namespace ploom
{

// Low Cut and High Cut: what the detector listens to. A high-pass and a low-pass in series
// on the detector's input only, never on the audio. With both at "Off" neither is in the
// path and the detector hears its input untouched.
//
// Low Cut set above High Cut would leave nothing to hear; the two corners then meet at the
// geometric mean of the settings, so the detector listens to a narrow band between them.
class DetectorFocus
{
public:
    // Allocates: call from prepare.
    void prepare (double sampleRate, int blockSize);
    void reset();

    // The settings for the next chunk, in Hz, each at its "Off" end when off. first: the first
    // block of a run, which takes the settings at once instead of gliding. Returns true when a
    // filter jumped (see FocusFilter): what the detector hears may have changed level at once.
    bool setRange (float lowCutHz, float highCutHz, bool first) noexcept;

    // Whether either filter is in the path.
    bool isEngaged() const noexcept { return lowCut.isEngaged() || highCut.isEngaged(); }

    // Filters numSamples (at most the block size) of numChannels (1 or 2) channels; returns
    // the filtered channels (valid until the next call). Call only while engaged.
    const float* const* process (const float* const* in, int numChannels, int numSamples) noexcept;

    const FocusFilter& getLowCut() const noexcept { return lowCut; }
    const FocusFilter& getHighCut() const noexcept { return highCut; }

private:
    FocusFilter lowCut { FocusFilter::Kind::highPass, 20.0f };
    FocusFilter highCut { FocusFilter::Kind::lowPass, 20000.0f };
    FocusBlocks blocks; // runs both while they hold still
    std::vector<float> buffers[2];
    float* outputs[2] {};
    const float* heard[2] {};
    int blockSize = 0;
};

} // namespace ploom
