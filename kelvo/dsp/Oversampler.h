#pragma once

#include "kelvo/dsp/PolyphaseOversampling.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace kelvo
{

// Switchable oversampling front for nonlinear stages. All four factors (2, 4, 8, 16) are
// built in prepare, so changing the factor on the audio thread only resets filters. The
// latency it reports is always a whole number of base-rate samples, so the owner can
// compensate its other signal paths exactly.
//
// Two filter designs: JUCE's polyphase IIR half-band filters (maximum quality, integer
// latency), or equiripple FIR half-band stages whose transition widths are searched for
// whole-sample stage latencies, with a 16-sample ring absorbing the remaining fraction.
// For one or two channels the IIR filters run through PolyphaseOversampling, which computes
// JUCE's filters for both channels at once.
class Oversampler
{
public:
    static constexpr int numEntries = 4;

    // Builds all four entries. Allocates: call from the owner's prepare.
    void prepare (int numChannels, int maximumBlockSize, bool firDesign);

    // 0 = off (pass-through), k = factor 2^k; clamped to 0..4.
    void setFactorIndex (int k);
    int getFactorIndex() const noexcept { return factorIndex; }

    // Whole-sample latency at the base rate of factor index k (0 when off or not prepared).
    int getLatencySamples (int k) const;

    // The oversampled signal to work on (the input itself when off).
    juce::dsp::AudioBlock<float> processUp (const juce::dsp::AudioBlock<float>& block) noexcept;

    // Back to the base rate, into the given block (nothing when off).
    void processDown (juce::dsp::AudioBlock<float>& block) noexcept;

    // At factor index 2 (4x): up, shape (first, second, i) and down, in place, as
    // PolyphaseOversampling::processFourTimes describes; one pass for one or two channels in
    // the IIR design. Otherwise the same through processUp and processDown, each pair of
    // channels shaped in turn. At any other factor the block is left as it is.
    template <typename Shape>
    void processFourTimes (juce::dsp::AudioBlock<float>& block, Shape&& shape) noexcept
    {
        if (factorIndex != 2 || entries[1] == nullptr || block.getNumChannels() == 0)
            return;

        if (usesFastIir() && fastEntries[1].processFourTimes (block, shape))
            return;

        auto up = processUp (block);
        const auto numChannels = up.getNumChannels();

        for (size_t c = 0; c < numChannels; c += 2)
        {
            auto* high0 = up.getChannelPointer (c);
            auto* high1 = up.getChannelPointer (std::min (c + 1, numChannels - 1));

            for (int i = 0; i < (int) block.getNumSamples(); ++i)
            {
                auto first = Float4::fromPairs (high0 + 4 * i, high1 + 4 * i);
                auto second = Float4::fromPairs (high0 + 4 * i + 2, high1 + 4 * i + 2);
                shape (first, second, i);
                first.storePairs (high0 + 4 * i, high1 + 4 * i);
                second.storePairs (high0 + 4 * i + 2, high1 + 4 * i + 2);
            }
        }

        processDown (block);
    }

    void reset() noexcept;

    bool isFirDesign() const noexcept { return firDesign; }

    // Alignment delay in oversampled samples of entry i (0..3); 0 in the IIR design.
    int getExtraDelay (int entry) const noexcept;

private:
    void buildIirEntry (int entry, int numChannels, int maximumBlockSize);
    void buildFirEntry (int entry, int numChannels, int maximumBlockSize);
    void clearRings() noexcept;
    void applyExtraDelay (juce::dsp::AudioBlock<float>& block, int extra) noexcept;

    static constexpr int ringLength = 16;

    bool usesFastIir() const noexcept { return ! firDesign && channels <= PolyphaseOversampling::maxChannels; }

    std::array<std::unique_ptr<juce::dsp::Oversampling<float>>, numEntries> entries;
    std::array<PolyphaseOversampling, numEntries> fastEntries;
    int channels = 1;
    std::array<int, numEntries> extraDelay {};
    std::vector<std::array<float, ringLength>> rings;
    int ringPosition = 0;
    int factorIndex = 0;
    bool firDesign = false;
};

} // namespace kelvo
