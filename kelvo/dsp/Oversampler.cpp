/*
 * Keeps one complete oversampler for each factor and sends audio through the one that factorIndex
 * selects. prepare builds them all, and setFactorIndex then switches by clearing the chosen entry
 * and the shared rings. processUp and processDown work as a pair at an unchanged factor: the first
 * leaves the signal in the entry's own buffers, the caller shapes it there, and the second reads
 * it back. The IIR design with one or two channels runs through fastEntries, while the JUCE
 * entries still supply the latency figures. The FIR design always runs through JUCE and delays the
 * upsampled signal slightly to reach a whole-sample latency.
 */
#include "kelvo/dsp/Oversampler.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{

namespace
{
using Oversampling = juce::dsp::Oversampling<float>;

constexpr float firTransitionUp = 0.1f;
constexpr float firTransitionDownStart = 0.12f;
constexpr float firStopbandDb = -90.0f;
constexpr int firSearchTries = 24;

int roundHalfAway (double x)
{
    return (int) std::round (x);
}
} // namespace

void Oversampler::prepare (int numChannels, int maximumBlockSize, bool useFirDesign)
{
    numChannels = std::max (1, numChannels);
    maximumBlockSize = std::max (1, maximumBlockSize);
    firDesign = useFirDesign;
    channels = numChannels;

    for (int i = 0; i < numEntries; ++i)
    {
        if (firDesign)
            buildFirEntry (i, numChannels, maximumBlockSize);
        else
            buildIirEntry (i, numChannels, maximumBlockSize);
    }

    rings.assign ((size_t) numChannels, {});
    ringPosition = 0;
}

void Oversampler::buildIirEntry (int entry, int numChannels, int maximumBlockSize)
{
    // The second argument counts two-times stages, so entry 2 gets three stages and runs at 8x.
    entries[(size_t) entry] = std::make_unique<Oversampling> ((size_t) numChannels,
                                                              (size_t) entry + 1,
                                                              Oversampling::filterHalfBandPolyphaseIIR,
                                                              true,
                                                              true);
    entries[(size_t) entry]->initProcessing ((size_t) maximumBlockSize);
    extraDelay[(size_t) entry] = 0;

    // The JUCE object must exist first, because the fast version derives its fractional delay from
    // that object's latency. With more channels this entry is not prepared, and usesFastIir()
    // keeps it out of the audio path.
    if (numChannels <= PolyphaseOversampling::maxChannels)
        fastEntries[(size_t) entry].prepare (entry + 1, maximumBlockSize, *entries[(size_t) entry]);
}

void Oversampler::buildFirEntry (int entry, int numChannels, int maximumBlockSize)
{
    auto oversampling = std::make_unique<Oversampling> ((size_t) numChannels);
    oversampling->clearOversamplingStages(); // drop JUCE's pass-through stage

    for (int stage = 0; stage <= entry; ++stage)
    {
        // The first stage filters closest to the audio band, so its transitions are half as wide:
        // 0.05 up and 0.06 down to start with.
        const auto base = stage == 0 ? 0.5f : 1.0f;
        const auto widthUp = firTransitionUp * base;
        auto widthDown = firTransitionDownStart * base;

        // Narrow the downsampling transition until the stage's latency in oversampled
        // samples is whole, so that the stages add up to a latency we can align exactly.
        for (int attempt = 0; attempt < firSearchTries; ++attempt)
        {
            Oversampling probe ((size_t) numChannels);
            probe.clearOversamplingStages();
            probe.addOversamplingStage (Oversampling::filterHalfBandFIREquiripple,
                                        widthUp, firStopbandDb, widthDown, firStopbandDb);
            const auto twice = 2.0 * (double) probe.getLatencyInSamples();

            // A single stage reports its latency in base-rate samples, so doubling gives samples
            // at its own output rate. 10.5 passes as 21, while 10.3 gives 20.6 and narrows the
            // width again.
            if (std::abs (twice - std::round (twice)) < 0.001)
                break;

            widthDown *= 0.97f;
        }

        oversampling->addOversamplingStage (Oversampling::filterHalfBandFIREquiripple,
                                            widthUp, firStopbandDb, widthDown, firStopbandDb);
    }

    oversampling->initProcessing ((size_t) maximumBlockSize);

    const auto latency = (double) oversampling->getLatencyInSamples();
    // The small tolerance stops rounding noise just above a whole number from costing an extra
    // sample. At 4x (entry 1) a latency of 30.25 lacks 0.75, which becomes 3 oversampled samples.
    // The clamp matters because a delay of 16 would wrap to no delay in the ring.
    const auto missing = std::ceil (latency - 0.0001) - latency;
    extraDelay[(size_t) entry] = std::clamp (roundHalfAway (missing * (double) (2 << entry)), 0, ringLength - 1);
    entries[(size_t) entry] = std::move (oversampling);
}

void Oversampler::setFactorIndex (int k)
{
    k = std::clamp (k, 0, numEntries);

    // Selecting the current factor again must not clear filters that are in the middle of a
    // signal.
    if (k == factorIndex)
        return;

    factorIndex = k;

    if (k > 0 && entries[(size_t) k - 1] != nullptr)
    {
        // This entry may still hold states from the last time it was selected.
        entries[(size_t) k - 1]->reset();
        fastEntries[(size_t) k - 1].reset();
    }

    clearRings();
}

int Oversampler::getLatencySamples (int k) const
{
    if (k < 1 || k > numEntries || entries[(size_t) k - 1] == nullptr)
        return 0;

    const auto latency = (double) entries[(size_t) k - 1]->getLatencyInSamples();
    // The FIR rounding must match buildFirEntry, so that the reported figure includes the ring
    // delay: 30.25 is reported as 31.
    return firDesign ? (int) std::ceil (latency - 0.0001) : roundHalfAway (latency);
}

juce::dsp::AudioBlock<float> Oversampler::processUp (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (factorIndex == 0 || entries[(size_t) factorIndex - 1] == nullptr)
        return block;

    if (usesFastIir())
        return fastEntries[(size_t) factorIndex - 1].processUp (juce::dsp::AudioBlock<const float> (block));

    auto up = entries[(size_t) factorIndex - 1]->processSamplesUp (juce::dsp::AudioBlock<const float> (block));
    const auto extra = extraDelay[(size_t) factorIndex - 1];

    if (firDesign && extra > 0)
        applyExtraDelay (up, extra);

    return up;
}

// The block is purely the destination here; the input is whatever the caller left in the block
// that processUp returned.
void Oversampler::processDown (juce::dsp::AudioBlock<float>& block) noexcept
{
    if (factorIndex == 0 || entries[(size_t) factorIndex - 1] == nullptr)
        return;

    if (usesFastIir())
        fastEntries[(size_t) factorIndex - 1].processDown (block);
    else
        entries[(size_t) factorIndex - 1]->processSamplesDown (block);
}

void Oversampler::reset() noexcept
{
    for (auto& entry : entries)
        if (entry != nullptr)
            entry->reset();

    for (auto& entry : fastEntries)
        entry.reset();

    clearRings();
}

int Oversampler::getExtraDelay (int entry) const noexcept
{
    return entry >= 0 && entry < numEntries ? extraDelay[(size_t) entry] : 0;
}

void Oversampler::clearRings() noexcept
{
    for (auto& ring : rings)
        ring.fill (0.0f);

    ringPosition = 0;
}

void Oversampler::applyExtraDelay (juce::dsp::AudioBlock<float>& block, int extra) noexcept
{
    // The ring length is a power of two, so the mask also wraps negative indices: position 1 with
    // a delay of 3 reads slot 14.
    constexpr int mask = ringLength - 1;
    const auto numChannels = std::min (rings.size(), block.getNumChannels());
    const auto numSamples = block.getNumSamples();

    for (size_t s = 0; s < numSamples; ++s)
    {
        for (size_t ch = 0; ch < numChannels; ++ch)
        {
            auto& ring = rings[ch];
            auto* data = block.getChannelPointer (ch);
            ring[(size_t) ringPosition] = data[s];
            data[s] = ring[(size_t) ((ringPosition - extra) & mask)];
        }

        // One position serves all channels, so it moves on after each of them has written and read
        // its slot.
        ringPosition = (ringPosition + 1) & mask;
    }
}

} // namespace kelvo
