/*
 * Chooses, chunk by chunk, between running the two filters as one combined block system and
 * running them one after the other. setRange passes on new targets, and process then takes the
 * combined path only while neither filter is moving. The filter states have one current owner at a
 * time, so a switch between the paths goes through blocks.start or blocks.stop.
 */
#include "ploom/engine/DetectorFocus.h"

#include "ploom/engine/ParameterTable.h"

#include <algorithm>
#include <cmath>

namespace ploom
{

void DetectorFocus::prepare (double sampleRate, int newBlockSize)
{
    blockSize = std::max (1, newBlockSize);

    for (int ch = 0; ch < 2; ++ch)
    {
        buffers[ch].assign ((size_t) blockSize, 0.0f);
        outputs[ch] = buffers[ch].data();
    }

    lowCut.prepare (sampleRate);
    highCut.prepare (sampleRate);
}

void DetectorFocus::reset()
{
    // drop discards the combined state, whereas stop would write it back into the filters.
    blocks.drop();
    lowCut.reset();
    highCut.reset();
}

bool DetectorFocus::setRange (float lowCutHz, float highCutHz, bool first) noexcept
{
    const auto lowOn = ! ParameterTable::focusLowIsOff (lowCutHz);
    const auto highOn = ! ParameterTable::focusHighIsOff (highCutHz);

    // Both off and out of the path (nearly always): nothing to do, on every chunk.
    if (! lowOn && ! highOn && ! lowCut.isEngaged() && ! highCut.isEngaged())
        return false;

    // Done before the comparison below, so the filters see the adjusted corners: 4000 and 1000 Hz
    // both become 2000 Hz.
    if (lowOn && highOn && lowCutHz > highCutHz)
        lowCutHz = highCutHz = std::sqrt (lowCutHz * highCutHz);

    // A change hands the states back to the filters, which glide or jump on their own.
    if (blocks.isRunning() && (lowCut.wouldChange (lowOn, lowCutHz) || highCut.wouldChange (highOn, highCutHz)))
        blocks.stop (lowCut, highCut);

    // Two separate statements, because joining the calls with || would skip the second whenever
    // the first returned true.
    const auto lowJumped = lowCut.setTarget (lowOn, lowCutHz);
    const auto highJumped = highCut.setTarget (highOn, highCutHz);

    if (first)
    {
        lowCut.finishGlide();
        highCut.finishGlide();
    }

    return lowJumped || highJumped;
}

const float* const* DetectorFocus::process (const float* const* in, int numChannels, int numSamples) noexcept
{
    numChannels = std::clamp (numChannels, 1, 2);
    numSamples = std::min (numSamples, blockSize);

    const float* from[2] = { in[0], in[numChannels - 1] };
    outputs[0] = buffers[0].data();
    outputs[1] = buffers[1].data();

    // A filter out of the path counts as steady, since the combined system can represent it as a
    // plain pass-through.
    const auto steady = (! lowCut.isEngaged() || lowCut.isSteady()) && (! highCut.isEngaged() || highCut.isSteady());

    if (steady)
    {
        // The running blocks hold states and pending inputs for a fixed channel count, so a new
        // count needs a stop and a fresh start.
        if (blocks.isRunning() && blocks.getNumChannels() != numChannels)
            blocks.stop (lowCut, highCut);

        if (! blocks.isRunning())
            blocks.start (lowCut, highCut, numChannels, from);

        blocks.process (from, outputs, numSamples);
    }
    // The high-pass reads the input; the low-pass works in place on what it wrote.
    else if (lowCut.isEngaged())
    {
        blocks.stop (lowCut, highCut);
        lowCut.process (from, outputs, numChannels, numSamples);
        highCut.process (outputs, outputs, numChannels, numSamples);
    }
    else
    {
        blocks.stop (lowCut, highCut);
        highCut.process (from, outputs, numChannels, numSamples);
    }

    heard[0] = outputs[0];
    // In mono the second pointer repeats the first, because only outputs[0] was written.
    heard[1] = outputs[numChannels - 1];
    return heard;
}

} // namespace ploom
