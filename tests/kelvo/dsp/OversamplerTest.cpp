#include "kelvo/dsp/Oversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

using kelvo::Oversampler;

// Runs a low sine through up- and downsampling in blocks and returns the whole-sample lag at
// which the output best matches the input, with the remaining error at that lag.
std::pair<int, float> measureDelay (Oversampler& os, int blockSize)
{
    const int total = 16384;
    juce::AudioBuffer<float> in (1, total), out (1, total);

    for (int i = 0; i < total; ++i)
        in.setSample (0, i, 0.5f * (float) std::sin (6.283185307 * 300.0 * i / 48000.0));

    for (int start = 0; start < total; start += blockSize)
    {
        const auto n = std::min (blockSize, total - start);
        out.copyFrom (0, start, in, 0, start, n);
        juce::dsp::AudioBlock<float> block (out.getArrayOfWritePointers(), 1, (size_t) start, (size_t) n);
        os.processUp (block);
        os.processDown (block);
    }

    int bestLag = -1;
    float bestError = 1.0e9f;

    for (int lag = 0; lag < 80; ++lag) // within half a period of the sine
    {
        float error = 0.0f;
        for (int i = 8000; i < total; ++i)
            error = std::max (error, std::abs (out.getSample (0, i) - in.getSample (0, i - lag)));

        if (error < bestError)
        {
            bestError = error;
            bestLag = lag;
        }
    }

    return { bestLag, bestError };
}

TEST (Oversampler, OffPassesTheBlockThroughWithoutLatency)
{
    Oversampler os;
    os.prepare (2, 64, false);
    os.setFactorIndex (0);

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::dsp::AudioBlock<float> block (buffer);
    const auto up = os.processUp (block);

    EXPECT_EQ (up.getChannelPointer (0), buffer.getReadPointer (0));
    EXPECT_EQ (up.getNumSamples(), 64u);
    EXPECT_EQ (os.getLatencySamples (0), 0);
}

TEST (Oversampler, FactorIndexIsClamped)
{
    Oversampler os;
    os.prepare (1, 32, false);

    os.setFactorIndex (7);
    EXPECT_EQ (os.getFactorIndex(), 4);
    os.setFactorIndex (-1);
    EXPECT_EQ (os.getFactorIndex(), 0);
    EXPECT_EQ (os.getLatencySamples (7), 0);
}

TEST (Oversampler, IirLatencyIsJucesWholeSampleLatency)
{
    Oversampler os;
    os.prepare (2, 512, false);

    for (int k = 1; k <= 4; ++k)
    {
        juce::dsp::Oversampling<float> juceOversampling (2, (size_t) k, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
        juceOversampling.initProcessing (512);
        EXPECT_EQ (os.getLatencySamples (k), (int) std::round (juceOversampling.getLatencyInSamples())) << "index " << k;
        EXPECT_EQ (os.getExtraDelay (k - 1), 0);
    }
}

// The reported latency is what the signal actually takes through up- and downsampling, so
// owners can compensate their other paths exactly. In the FIR design the alignment ring fills
// the gap up to the next whole sample.
TEST (Oversampler, ReportedLatencyIsTheAudibleDelay)
{
    struct Case { bool fir; int index; float tolerance; };
    const Case cases[] = {
        { false, 1, 0.01f }, { false, 2, 0.01f }, { false, 3, 0.01f }, { false, 4, 0.01f },
        { true, 1, 0.001f }, { true, 2, 0.001f }, { true, 3, 0.001f }, { true, 4, 0.001f },
    };

    Oversampler iir, fir;
    iir.prepare (1, 256, false);
    fir.prepare (1, 256, true);

    for (const auto& c : cases)
    {
        auto& os = c.fir ? fir : iir;
        os.setFactorIndex (c.index);
        const auto [lag, error] = measureDelay (os, 100);

        EXPECT_EQ (lag, os.getLatencySamples (c.index)) << (c.fir ? "FIR" : "IIR") << " index " << c.index;
        EXPECT_LT (error, c.tolerance) << (c.fir ? "FIR" : "IIR") << " index " << c.index;
    }
}

// The IIR design computes JUCE's own filters (both channels at once): the same oversampled
// samples and the same output as juce::dsp::Oversampling, block for block. (Bit-identical in
// our builds; the tolerance leaves room for compilers that fuse multiply-adds differently.)
TEST (Oversampler, IirDesignGivesJucesSamples)
{
    std::mt19937 rng (9);
    std::uniform_real_distribution<float> noise (-0.9f, 0.9f);
    std::uniform_int_distribution<int> blockSize (1, 256);

    for (int channels : { 1, 2 })
    {
        for (int k = 1; k <= 4; ++k)
        {
            Oversampler ours;
            ours.prepare (channels, 256, false);
            ours.setFactorIndex (k);

            juce::dsp::Oversampling<float> juceOversampling ((size_t) channels, (size_t) k,
                                                             juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, true);
            juceOversampling.initProcessing (256);

            juce::AudioBuffer<float> a (channels, 256), b (channels, 256);
            float worstUp = 0.0f, worstDown = 0.0f;

            for (int block = 0; block < 60; ++block)
            {
                const auto n = blockSize (rng);
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < n; ++i)
                        a.setSample (ch, i, noise (rng));
                b.makeCopyOf (a);

                juce::dsp::AudioBlock<float> blockA (a.getArrayOfWritePointers(), (size_t) channels, (size_t) n);
                juce::dsp::AudioBlock<float> blockB (b.getArrayOfWritePointers(), (size_t) channels, (size_t) n);
                auto upA = ours.processUp (blockA);
                auto upB = juceOversampling.processSamplesUp (juce::dsp::AudioBlock<const float> (blockB));
                ASSERT_EQ (upA.getNumSamples(), upB.getNumSamples());

                for (size_t ch = 0; ch < (size_t) channels; ++ch)
                    for (size_t i = 0; i < upA.getNumSamples(); ++i)
                        worstUp = std::max (worstUp, std::abs (upA.getSample ((int) ch, (int) i) - upB.getSample ((int) ch, (int) i)));

                ours.processDown (blockA);
                juceOversampling.processSamplesDown (blockB);

                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < n; ++i)
                        worstDown = std::max (worstDown, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
            }

            EXPECT_LT (worstUp, 1.0e-6f) << channels << " channels, index " << k;
            EXPECT_LT (worstDown, 1.0e-6f) << channels << " channels, index " << k;
        }
    }
}

// 4x up, a nonlinearity at the high rate and down in one pass gives bit for bit what the three
// steps give one after another, block after block, in both designs and with one or two
// channels (the IIR design's one pass carries every filter's state and the fractional delay
// across blocks itself).
TEST (Oversampler, FourTimesInOnePassEqualsUpShapeDown)
{
    struct Case { bool fir; int channels; };

    for (const auto c : { Case { false, 2 }, Case { false, 1 }, Case { true, 2 } })
    {
        Oversampler onePass, steps;
        for (auto* os : { &onePass, &steps })
        {
            os->prepare (c.channels, 256, c.fir);
            os->setFactorIndex (2);
        }

        // Folds everything above 0.5 back down, and counts the base-rate samples it saw.
        const auto fold = [] (float x) { return std::abs (x) > 0.5f ? std::copysign (1.0f - std::abs (x), x) : x; };
        int calls = 0, lastIndex = -1;
        const auto shape = [&] (kelvo::Float4& first, kelvo::Float4& second, int i)
        {
            float a[4], b[4];
            first.store (a);
            second.store (b);
            for (int k = 0; k < 4; ++k)
            {
                a[k] = fold (a[k]);
                b[k] = fold (b[k]);
            }
            first = kelvo::Float4::load (a);
            second = kelvo::Float4::load (b);
            ++calls;
            lastIndex = i;
        };

        std::mt19937 rng (21);
        std::uniform_real_distribution<float> noise (-0.9f, 0.9f);
        std::uniform_int_distribution<int> blockSize (1, 256);
        juce::AudioBuffer<float> a (c.channels, 256), b (c.channels, 256);
        int mismatches = 0;

        for (int block = 0; block < 40; ++block)
        {
            const auto n = blockSize (rng);
            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n; ++i)
                    a.setSample (ch, i, noise (rng));
            b.makeCopyOf (a);

            juce::dsp::AudioBlock<float> blockA (a.getArrayOfWritePointers(), (size_t) c.channels, (size_t) n);
            juce::dsp::AudioBlock<float> blockB (b.getArrayOfWritePointers(), (size_t) c.channels, (size_t) n);

            calls = 0;
            onePass.processFourTimes (blockA, shape);
            EXPECT_EQ (calls, n);
            EXPECT_EQ (lastIndex, n - 1);

            auto up = steps.processUp (blockB);
            for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                    up.setSample ((int) ch, (int) i, fold (up.getSample ((int) ch, (int) i)));
            steps.processDown (blockB);

            for (int ch = 0; ch < c.channels; ++ch)
                for (int i = 0; i < n; ++i)
                    mismatches += a.getSample (ch, i) != b.getSample (ch, i) ? 1 : 0;
        }

        EXPECT_EQ (mismatches, 0) << (c.fir ? "FIR" : "IIR") << ", " << c.channels << " channel(s)";
    }
}

} // namespace
