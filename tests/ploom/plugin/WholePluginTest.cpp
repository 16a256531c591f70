/*
 * Plays made-up drum hits through a complete processor, block by block as a host would, and checks
 * what comes out. One test renders the same input with several block lengths and demands identical
 * samples. The other keeps one processor running while settings jump and the input turns extreme,
 * and demands finite output and no allocation inside processBlock. Each call of render builds a
 * fresh processor, so nothing carries over from one block schedule to the next.
 */
#include "ploom/plugin/PloomProcessor.h"
#include "support/AllocationCounter.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

namespace
{
    // Drum-like test audio: decaying noise bursts on a grid, with a quiet bed between.
    juce::AudioBuffer<float> hits (double rate, double seconds)
    {
        juce::AudioBuffer<float> audio (2, (int) (rate * seconds));
        juce::Random random (11);
        // At 48 kHz a hit starts every 12000 samples, so the two seconds used below hold eight
        // hits.
        const auto spacing = (int) (0.25 * rate);

        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto t = (float) (i % spacing) / (float) rate;
            // The level is 0.81 at the start of a hit and about 0.30 after 40 ms; the added 0.01
            // keeps the gaps from falling silent.
            const auto level = 0.8f * std::exp (-t / 0.04f) + 0.01f;
            for (int ch = 0; ch < 2; ++ch)
                audio.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * level);
        }

        return audio;
    }

    using Texts = std::vector<std::pair<const char*, const char*>>;

    // nextBlockSize must return at least 1, or the loop would never advance.
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, double rate, const std::function<int()>& nextBlockSize,
                                     const Texts& more = {})
    {
        ploom::PloomProcessor p;
        auto& tree = p.getParameterTree();
        Texts settings {
            { "attack", "60" }, { "sustain", "-40" }, { "speed", "8" }, { "clip", "On" }, { "lookahead", "2" }, { "mix", "90" },
        };
        // The extra settings go last and are applied in order, so one that repeats an id replaces
        // the value above.
        settings.insert (settings.end(), more.begin(), more.end());

        for (const auto& [id, text] : settings)
        {
            auto* param = tree.getParameter (id);
            param->setValueNotifyingHost (param->getValueForText (text));
        }
        p.setMatchOn (true);
        // 4096 is the longest block the schedules ask for.
        p.prepareToPlay (rate, 4096);

        juce::AudioBuffer<float> out (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < out.getNumSamples();)
        {
            // The last block is cut to what is left: 96000 samples in blocks of 4096 end with one
            // of 1792.
            const auto n = juce::jmin (nextBlockSize(), out.getNumSamples() - start);
            // The view shares memory with out, so processBlock writes its result straight into the
            // returned buffer.
            juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, n);
            p.processBlock (view, midi);
            start += n;
        }

        return out;
    }
} // namespace

TEST (WholePlugin, OutputDoesNotDependOnTheHostsBlockSizes)
{
    constexpr double rate = 48000.0;
    const auto input = hits (rate, 2.0);

    // With the detector's focus too: its filters run four samples at a time, across blocks.
    for (const auto& more : { Texts {}, Texts { { "focusLow", "150" }, { "focusHigh", "5000" } } })
    {
        SCOPED_TRACE (more.empty() ? "focus off" : "focus on");
        const auto reference = render (input, rate, [] { return 512; }, more);

        juce::Random random (5);
        const std::pair<const char*, std::function<int()>> schedules[] = {
            { "1", [] { return 1; } },       { "7", [] { return 7; } },         { "64", [] { return 64; } },
            { "4096", [] { return 4096; } }, { "random", [&] { return 1 + random.nextInt (4096); } },
        };

        for (const auto& [name, schedule] : schedules)
        {
            const auto out = render (input, rate, schedule, more);
            // The comparison is exact, without tolerance: even a rounding difference tied to block
            // boundaries fails.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < out.getNumSamples(); ++i)
                    ASSERT_EQ (out.getSample (ch, i), reference.getSample (ch, i)) << "blocks of " << name << ", sample " << i;
        }
    }
}

TEST (WholePlugin, StaysFiniteAndAllocationFreeUnderAbuse)
{
    ploom::PloomProcessor p;
    auto& tree = p.getParameterTree();
    p.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (9);
    std::size_t allocations = 0;

    for (int b = 0; b < 400; ++b)
    {
        // Every parameter jumps somewhere new each block, outside the count.
        for (auto* param : p.getParameters())
            if (param != p.getBypassParameter() && param != tree.getParameter ("lookahead"))
                param->setValueNotifyingHost (random.nextFloat());
        p.deltaOn = random.nextBool();
        p.matchOn = random.nextBool();

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                // Fifty blocks each of noise, constant full level, huge spikes and NaN samples;
                // 400 blocks run the cycle twice, so ordinary noise also follows NaN input.
                const auto kind = (b / 50) % 4;
                const auto x = kind == 0 ? random.nextFloat() * 2.0f - 1.0f
                             : kind == 1 ? 1.0f
                             : kind == 2 ? (i % 97 == 0 ? 1.0e6f : 0.0f)
                                         : (i % 13 == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.5f);
                block.setSample (ch, i, x);
            }

        // This thread plays the audio thread. The processor's own signal thread may allocate when it
        // passes a latency change on to the message thread: that is not the audio thread's doing.
        kelvo::test::ScopedAllocationCount count (kelvo::test::ScopedAllocationCount::Threads::thisOne);
        // Counting starts after the settings and input are in place, and the total is read before
        // the finite check.
        p.processBlock (block, midi);
        allocations += count.allocations();
        ASSERT_TRUE (kelvo::test::allFinite (block)) << "block " << b;
    }

    EXPECT_EQ (allocations, 0u);
}
