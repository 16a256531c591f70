#pragma once

#include "kelvo/dsp/Float4.h"
#include "ploom/engine/FocusFilter.h"

namespace ploom
{

// The two focus filters in series, run as one four-state system four samples at a time: the
// outputs of a block and the state after it are each one small matrix product, so the filters'
// step-by-step recursion no longer sets the pace. Used while both filters hold still.
//
// Blocks are counted from when the filters last changed, not from chunk boundaries: a chunk that
// ends inside a block keeps its last inputs and gives their outputs at once (an output depends
// only on the inputs up to it), and the next chunk completes the block. So the output does not
// depend on how the host cuts the audio into blocks.
class FocusBlocks
{
public:
    // Takes over the filters' coefficients and their states (numChannels 1 or 2); in: the first
    // inputs to come, for a low-pass that was just switched on.
    void start (FocusFilter& lowCut, FocusFilter& highCut, int numChannels, const float* const* in) noexcept;

    // Hands the states back to the filters, advanced through any inputs of an unfinished block.
    void stop (FocusFilter& lowCut, FocusFilter& highCut) noexcept;

    // Forgets the states (the filters were reset).
    void drop() noexcept { running = false; numPending = 0; }

    bool isRunning() const noexcept { return running; }
    int getNumChannels() const noexcept { return channels; }

    void process (const float* const* in, float* const* out, int numSamples) noexcept;

private:
    struct Matrices
    {
        kelvo::Float4 p[4], q[4]; // outputs of a block: columns over the four samples
        kelvo::Float4 m[4], r[4]; // state after a block: columns over the four states
    };

    void build (const FocusFilter& lowCut, const FocusFilter& highCut) noexcept;
    kelvo::Float4 outputs (kelvo::Float4 state, kelvo::Float4 x) const noexcept;
    kelvo::Float4 advance (kelvo::Float4 state, kelvo::Float4 x) const noexcept;

    Matrices mats {};
    kelvo::Float4 state[2] {};
    float pending[2][4] {};
    int numPending = 0;
    int channels = 1;
    bool running = false;
};

} // namespace ploom
