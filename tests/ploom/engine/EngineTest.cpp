/*
 * Drives the transient engine and the complete processor with synthetic audio and checks samples,
 * latency, gain values, allocations and display frames. Some tests go through makeProcessor and
 * processBlock, as a host would; others use runEngine, or call a TransientEngine by hand, to see
 * values the processor does not hand out. Processed audio comes out late by the reported latency,
 * so comparisons with the input shift the index by that amount. The random generators have fixed
 * seeds, which makes a failure repeatable.
 */
#include "EngineTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

using namespace ploom;
using namespace ploom::test;

// One generator fills the channels one after the other, so they carry different samples, and a
// swapped or summed channel shows up in an exact comparison. The same arguments give the same
// buffer again.
juce::AudioBuffer<float> noise (int numChannels, int numSamples, float level, unsigned seed = 5)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-level, level);
    juce::AudioBuffer<float> b (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, dist (rng));
    return b;
}

// Asks a bare clip stage for its delay at this rate. Tests add the lookahead to this figure
// instead of hard-coding a total, so they hold if the clip stage's delay changes.
int clipLatency (double rate)
{
    ClipStage stage;
    stage.prepare (rate, 64);
    return stage.getLatency();
}

// With nothing to shape, the plug-in is a pure delay by exactly the latency it reports.
TEST (PloomEngine, NullsAgainstTheInputDelayedByTheReportedLatency)
{
    struct Case { double rate; int channels; float lookaheadMs; };
    // The last case adds lookahead to the clip stage's delay: 1.5 ms at 48 kHz is 72 samples.
    const Case cases[] = {
        { 44100.0, 1, 0.0f }, { 44100.0, 2, 0.0f }, { 48000.0, 1, 0.0f },
        { 48000.0, 2, 0.0f }, { 96000.0, 1, 0.0f }, { 96000.0, 2, 0.0f },
        { 48000.0, 2, 1.5f },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor (c.rate, 512, c.channels, { { "lookahead", c.lookaheadMs } });
        const auto latency = processor->getLatencySamples();
        // The lookahead part is computed in float and then rounded, so that the expected count is
        // not decided by a different precision.
        EXPECT_EQ (latency, clipLatency (c.rate) + juce::roundToInt (c.lookaheadMs * 0.001f * (float) c.rate));

        // The cast binds before the division: at 44.1 kHz this is 44100 / 2 = 22050 samples, half
        // a second.
        const auto input = noise (c.channels, (int) c.rate / 2, 0.9f);
        juce::AudioBuffer<float> audio (input);
        kelvo::test::processInBlocks (*processor, audio, 512);

        // The comparison is bit for bit, so even a gain very close to one would fail. Samples
        // before the latency must be exact zeros, as the delay starts out empty. ASSERT stops at
        // the first mismatch instead of printing thousands.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (audio.getSample (ch, i), i >= latency ? input.getSample (ch, i - latency) : 0.0f)
                    << c.rate << " Hz, " << c.channels << " channels, sample " << i;
    }
}

// Renders one loop with several block sizes and demands identical bits. State that advances per
// block instead of per sample would make the outputs differ.
TEST (PloomEngine, OutputDoesNotDependOnTheBlockSize)
{
    // Shaping, mix, output gain, clipping and lookahead are all switched on together, so a
    // dependence on block boundaries in one of them can reach the output.
    const std::map<std::string, float> values = { { "attack", 60.0f }, { "sustain", -40.0f }, { "speed", 5.0f },
                                                   { "length", 300.0f }, { "mix", 80.0f }, { "output", 3.0f },
                                                   { "clip", 1.0f }, { "lookahead", 2.0f } };
    const auto input = makeDrumLoop (48000.0, 3.0, 2);

    // Each render starts from a new processor, so no state carries over from the previous size. It
    // is prepared for 4096, the largest block used below, which keeps all sizes within the
    // announced maximum.
    const auto render = [&] (auto nextBlockSize) {
        auto processor = makeProcessor (48000.0, 4096, 2, values);
        juce::AudioBuffer<float> audio (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < audio.getNumSamples();)
        {
            // The last block is cut to what is left. With 144000 samples and blocks of 4096, 35
            // full blocks leave a final one of 640.
            const auto n = std::min (nextBlockSize(), audio.getNumSamples() - start);
            // The view refers to the samples of audio and owns none, so processing it writes the
            // result in place.
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, n);
            processor->processBlock (view, midi);
            start += n;
        }

        return audio;
    };

    const auto expected = render ([] { return 512; });
    std::mt19937 rng (11);
    std::uniform_int_distribution<int> randomSize (1, 4096);

    // Size 0 is a marker for a new random length from 1 to 4096, both included, on each block.
    for (int size : { 1, 7, 64, 4096, 0 })
    {
        const auto audio = size > 0 ? render ([size] { return size; }) : render ([&] { return randomSize (rng); });

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (audio.getSample (ch, i), expected.getSample (ch, i))
                    << "block size " << (size > 0 ? std::to_string (size) : "random") << " sample " << i;
    }
}

// 2.5 ms at 44.1 kHz is 110.25 samples and gives 110; 5 ms at 48 kHz gives 240. The second prepare
// on the same engine also shows that the new rate replaces the old one.
TEST (PloomEngine, LookaheadSamplesAreRoundedInSinglePrecision)
{
    TransientEngine engine;
    engine.prepare (44100.0, 512, {});
    EXPECT_EQ (engine.lookaheadSamples (2.5f), 110);
    engine.prepare (48000.0, 512, {});
    EXPECT_EQ (engine.lookaheadSamples (5.0f), 240);
}

// Lookahead moves by a 10 ms crossfade during playback; a target that arrives during the
// crossfade waits, and only the newest one is kept. After a first block it moves at once.
TEST (PloomEngine, LookaheadChangesCrossfadeAndQueue)
{
    const double rate = 48000.0;
    const auto m = clipLatency (rate);
    TransientEngine engine;
    ShaperSettings s;
    engine.prepare (rate, 480, s);
    engine.reset (s);

    // The block is exactly as long as the crossfade, so one process call completes one fade. A
    // different block length would invalidate the expectations after each play below.
    juce::AudioBuffer<float> block (2, 480); // 10 ms
    block.clear();
    // Keeps the order the engine is driven in: the new target is set first, then the block is
    // processed. The result tells whether the target changed, and s keeps the value for later
    // calls.
    const auto play = [&] (float lookaheadMs, bool first) {
        s.lookaheadMs = lookaheadMs;
        const auto changed = engine.updateLookahead (s, first);
        engine.process (block, s, first);
        return changed;
    };

    EXPECT_FALSE (play (0.0f, true));
    EXPECT_EQ (engine.getLatency(), m);

    // The seventh value is the lookahead: 5 ms, or 240 samples at 48 kHz. The list is positional,
    // so reordering the fields of ShaperSettings would change what this sets. No audio is
    // processed here, which leaves the fade at its start for the next steps.
    EXPECT_TRUE (engine.updateLookahead ({ 0, 0, 15, 250, 100, 0, 5.0f }, false));
    EXPECT_EQ (engine.getLatency(), m + 240);
    EXPECT_TRUE (engine.getLookaheadLine().isFading());

    // Two targets arrive while the fade to 240 is still running: 2 ms (96 samples), then 3 ms
    // (144). The second replaces the first, so 96 is never reached.
    s.lookaheadMs = 2.0f;
    EXPECT_TRUE (engine.updateLookahead (s, false));
    s.lookaheadMs = 3.0f;
    EXPECT_TRUE (engine.updateLookahead (s, false));
    // The two getters differ on purpose here. The line reports the delay it is fading to, 240,
    // while the engine's latency already counts the pending 144.
    EXPECT_EQ (engine.getLookaheadLine().getDelay(), 240);
    EXPECT_EQ (engine.getLatency(), m + 144) << "the newest target is pending";

    play (3.0f, false); // the first crossfade ends, the second starts at once
    EXPECT_EQ (engine.getLookaheadLine().getDelay(), 144);
    EXPECT_TRUE (engine.getLookaheadLine().isFading());
    // Another 10 ms completes the second fade, and with nothing pending no third one starts.
    play (3.0f, false);
    EXPECT_FALSE (engine.getLookaheadLine().isFading());

    // With the first flag set the delay goes straight to 1 ms, 48 samples, without a fade.
    EXPECT_TRUE (play (1.0f, true));
    EXPECT_EQ (engine.getLookaheadLine().getDelay(), 48);
    EXPECT_FALSE (engine.getLookaheadLine().isFading());
}

// The host learns of a Lookahead turn at once (from the parameter change), and the value
// stays right once the audio thread has caught up.
TEST (PloomEngine, ReportsLatencyBeforeAndAfterALookaheadChange)
{
    const double rate = 48000.0;
    const auto m = clipLatency (rate);
    auto processor = makeProcessor (rate, 512, 2);
    EXPECT_EQ (processor->getLatencySamples(), m);

    // Read back before any block is processed, so the new figure can only come from the parameter
    // change itself.
    setParameter (*processor, "lookahead", 5.0f);
    EXPECT_EQ (processor->getLatencySamples(), m + 240);

    // 2048 samples are four blocks, about 43 ms, which outlasts the 10 ms crossfade. The content
    // does not matter, so the processed buffer is used again below.
    auto audio = noise (2, 2048, 0.5f);
    kelvo::test::processInBlocks (*processor, audio, 512);
    EXPECT_EQ (processor->getLatencySamples(), m + 240);

    setParameter (*processor, "lookahead", 0.0f);
    kelvo::test::processInBlocks (*processor, audio, 512);
    EXPECT_EQ (processor->getLatencySamples(), m);
}

// Attack and Sustain are at their maximum, so a leak of the shaped signal at Mix 0 would show at
// once.
TEST (PloomEngine, MixAtZeroIsTheDelayedInputTimesOutput)
{
    ShaperSettings s;
    s.attack = 100.0f;
    s.sustain = 100.0f;
    s.mix = 0.0f;
    s.outputDb = 6.0f;

    const auto input = makeDrumLoop (48000.0, 2.0, 2);
    const auto run = runEngine (input, 48000.0, s);
    // 6 dB is a factor of 10^0.3, about 1.995. It is worked out in float because the samples are
    // compared exactly.
    const auto o = std::pow (10.0f, 0.05f * 6.0f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = run.latency; i < input.getNumSamples(); ++i)
            ASSERT_EQ (run.audio.getSample (ch, i), input.getSample (ch, i - run.latency) * o) << i;

    // The gain passed to the listener already takes Mix into account, so it must be exactly 0 dB
    // here, although hits are still detected.
    for (auto g : run.gainDb)
        ASSERT_EQ (g, 0.0f);

    EXPECT_GT (run.hitCount(), 0) << "the detector still runs";
}

// One gain for both channels (a channel at half the level stays at exactly half), and a
// third channel passes untouched.
TEST (PloomEngine, LinksTheChannelsAndPassesFurtherChannelsThrough)
{
    const auto drums = makeDrumLoop (48000.0, 2.0, 1);
    const auto extra = noise (1, drums.getNumSamples(), 0.3f);
    juce::AudioBuffer<float> input (3, drums.getNumSamples());
    input.copyFrom (0, 0, drums, 0, 0, drums.getNumSamples());
    input.copyFrom (1, 0, drums, 0, 0, drums.getNumSamples());
    // Halving a float only lowers its exponent, so the half-level copy is exact and the outputs
    // can be compared for equality. Separate detectors per channel could give different gains and
    // break the ratio.
    input.applyGain (1, 0, drums.getNumSamples(), 0.5f);
    input.copyFrom (2, 0, extra, 0, 0, drums.getNumSamples());

    ShaperSettings s;
    s.attack = 80.0f;
    s.sustain = -50.0f;
    const auto run = runEngine (input, 48000.0, s);

    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        ASSERT_EQ (run.audio.getSample (1, i), 0.5f * run.audio.getSample (0, i)) << i;
        // Compared at the same index, without the latency shift: the third channel is neither
        // shaped nor delayed.
        ASSERT_EQ (run.audio.getSample (2, i), input.getSample (2, i)) << i;
    }
}

// What users hear on drums: Attack sharpens or softens the hits, Sustain raises or lowers
// the tails between them.
TEST (PloomEngine, ShapesDrumsInTheDirectionAsked)
{
    const double rate = 48000.0;
    std::vector<int> beats;
    const auto input = makeDrumLoop (rate, 8.0, 2, &beats);
    // Crest factor of each beat (peak over RMS of the half second from the hit), averaged.
    const auto crestOf = [&] (const juce::AudioBuffer<float>& audio, int offset) {
        float sum = 0.0f;
        int count = 0;
        // Beats whose window runs past the end are left out. At 48 kHz the last of the 16 beats
        // starts at 360000 and its 24000 samples end exactly at the end of the input; with a
        // latency offset it no longer fits and drops out of the output's average.
        for (auto beat : beats)
            if (beat + offset + (int) (0.5 * rate) <= audio.getNumSamples())
            {
                sum += crestFactorDb (audio, beat + offset, (int) (0.5 * rate));
                ++count;
            }
        return sum / (float) count;
    };

    const auto inputCrest = crestOf (input, 0);

    // Measures 40 to 200 ms after each beat, past the attack and before the off-beat hat at 250
    // ms. The squared RMS values are averaged before the conversion to dB, so this is the mean
    // power of the tails, not a mean of dB values.
    const auto tailLevel = [&] (const juce::AudioBuffer<float>& audio, int offset) {
        double sum = 0.0;
        int count = 0;
        for (auto beat : beats)
        {
            const auto start = beat + offset + (int) (0.04 * rate), length = (int) (0.16 * rate);
            if (start + length <= audio.getNumSamples())
            {
                sum += std::pow (rmsOf (audio, start, length), 2.0);
                ++count;
            }
        }
        return 10.0f * std::log10 ((float) (sum / count));
    };

    const auto inputTails = tailLevel (input, 0);

    // The sign of a change picks the direction to check and its size is the least change in dB.
    // Zero means that measure is not checked in that case.
    struct Case { float attack, sustain; float crestChange, tailChange; };
    const Case cases[] = {
        { 100.0f, 0.0f, +3.0f, 0.0f },
        { -100.0f, 0.0f, -1.0f, 0.0f },
        { 0.0f, 100.0f, 0.0f, +1.0f },
        { 0.0f, -100.0f, 0.0f, -1.0f },
    };

    for (const auto& c : cases)
    {
        ShaperSettings s;
        s.attack = c.attack;
        s.sustain = c.sustain;
        const auto run = runEngine (input, rate, s);
        const auto crest = crestOf (run.audio, run.latency);
        const auto tails = tailLevel (run.audio, run.latency);

        if (c.crestChange > 0.0f)
        {
            EXPECT_GT (crest - inputCrest, c.crestChange) << "attack " << c.attack;
        }
        else if (c.crestChange < 0.0f)
        {
            EXPECT_LT (crest - inputCrest, c.crestChange) << "attack " << c.attack;
        }

        if (c.tailChange > 0.0f)
        {
            EXPECT_GT (tails - inputTails, c.tailChange) << "sustain " << c.sustain;
        }
        else if (c.tailChange < 0.0f)
        {
            EXPECT_LT (tails - inputTails, c.tailChange) << "sustain " << c.sustain;
        }
    }
}

// Whatever the input and the settings, the output stays finite.
TEST (PloomEngine, NoNanOrInfinityUnderAbuse)
{
    const int length = 24000;
    std::vector<std::pair<const char*, juce::AudioBuffer<float>>> inputs;
    inputs.emplace_back ("full-scale noise", noise (2, length, 1.0f));
    inputs.emplace_back ("silence", juce::AudioBuffer<float> (2, length));
    // A new AudioBuffer holds undefined samples until it is cleared, so silence has to be written.
    inputs.back().second.clear();

    juce::AudioBuffer<float> dc (2, length), spikes (2, length), hostile (2, length);
    dc.clear();
    spikes.clear();
    hostile.clear();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
        {
            dc.setSample (ch, i, 1.0f);
            // 997 is odd, so its multiples alternate between even and odd and the spikes alternate
            // in sign: +1e6 at 0, -1e6 at 997, +1e6 at 1994.
            if (i % 997 == 0)
                spikes.setSample (ch, i, i % 2 == 0 ? 1.0e6f : -1.0e6f);
            // Cycles through NaN, infinity and -3e38, which is just inside the range of float, so
            // that even doubling it overflows.
            hostile.setSample (ch, i, i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN()
                                                 : (i % 3 == 1 ? std::numeric_limits<float>::infinity() : -3.0e38f));
        }
    inputs.emplace_back ("DC", dc);
    inputs.emplace_back ("1e6 spikes", spikes);
    inputs.emplace_back ("NaN, infinity and huge values", hostile);

    const std::vector<std::map<std::string, float>> settings = {
        { { "attack", 100.0f }, { "sustain", 100.0f }, { "speed", 2.0f }, { "length", 40.0f }, { "output", 24.0f }, { "clip", 1.0f }, { "lookahead", 5.0f } },
        { { "attack", -100.0f }, { "sustain", -100.0f }, { "speed", 60.0f }, { "length", 1500.0f }, { "output", -24.0f }, { "mix", 0.0f } },
        { { "attack", 100.0f }, { "sustain", -100.0f }, { "mix", 50.0f }, { "output", 24.0f }, { "clipGuard", 1.0f } },
    };

    for (const auto& values : settings)
    {
        for (const auto& [name, input] : inputs)
        {
            // Each pairing of input and settings gets its own processor, so a bad value stuck in
            // one run's state cannot affect the next.
            auto processor = makeProcessor (48000.0, 512, 2, values);
            juce::AudioBuffer<float> audio (input);
            kelvo::test::processInBlocks (*processor, audio, 512);
            EXPECT_TRUE (kelvo::test::allFinite (audio)) << name;
        }
    }

    // Settings the host should never send are made safe by the engine itself.
    ShaperSettings broken;
    // Written straight into the settings, past the parameters and their ranges. runEngine passes
    // them to prepare, reset, updateLookahead and process alike, so each of these has to cope with
    // them.
    broken.attack = std::numeric_limits<float>::quiet_NaN();
    broken.sustain = std::numeric_limits<float>::infinity();
    broken.speedMs = 0.0f;
    broken.lengthMs = -5.0f;
    broken.mix = std::numeric_limits<float>::quiet_NaN();
    broken.outputDb = 1.0e9f;
    broken.lookaheadMs = 1.0e9f;
    const auto run = runEngine (makeDrumLoop (48000.0, 1.0, 2), 48000.0, broken);
    EXPECT_TRUE (kelvo::test::allFinite (run.audio));
}

TEST (PloomEngine, ProcessingDoesNotAllocate)
{
    // Building the processor and the loop allocates, so both are done before counting starts.
    auto processor = makeProcessor (48000.0, 512, 2, { { "attack", 50.0f }, { "sustain", -30.0f }, { "clip", 1.0f } });
    auto audio = makeDrumLoop (48000.0, 1.0, 2);
    juce::MidiBuffer midi;

    const auto process = [&] {
        // This thread plays the audio thread. The processor's own signal thread may allocate when it
        // passes a latency change on to the message thread: that is not the audio thread's doing.
        kelvo::test::ScopedAllocationCount count (kelvo::test::ScopedAllocationCount::Threads::thisOne);
        // Only whole blocks are played: 93 of them in 48000 samples, leaving the last 384
        // untouched.
        for (int start = 0; start + 512 <= audio.getNumSamples(); start += 512)
        {
            juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, start, 512);
            processor->processBlock (view, midi);
        }
        return count.allocations();
    };

    EXPECT_EQ (process(), 0u);

    // Parameter moves, a lookahead crossfade and the clip stage switching over.
    setParameter (*processor, "lookahead", 4.0f);
    setParameter (*processor, "mix", 40.0f);
    setParameter (*processor, "clip", 0.0f);
    setParameter (*processor, "clipGuard", 1.0f);
    setParameter (*processor, "speed", 40.0f);
    EXPECT_EQ (process(), 0u);
}

} // namespace

namespace
{

// The engine's per-sample values reach the hit display: one frame per millisecond, with the
// hits of the loop marked.
TEST (PloomEngine, FeedsTheHitDisplayOneFramePerMillisecond)
{
    auto processor = makeProcessor (48000.0, 512, 2, { { "attack", 50.0f } });
    auto audio = makeDrumLoop (48000.0, 2.0, 2);
    kelvo::test::processInBlocks (*processor, audio, 512);

    auto& feed = processor->getHitDisplayFeed();
    // 96000 samples at 48 per frame make 2000 frames. Nothing reads the feed while the audio runs,
    // so it must be able to hold them all.
    EXPECT_EQ (feed.getNumReady(), 2000);

    std::vector<ploom::SweepFrame> frames (2000);
    // ASSERT rather than EXPECT, because the sums below rely on all 2000 frames being filled.
    ASSERT_EQ (feed.read (frames.data(), 2000), 2000);

    int hitFrames = 0;
    float largestGain = 0.0f;
    for (const auto& f : frames)
    {
        hitFrames += f.hit;
        largestGain = std::max (largestGain, f.gainDb);
    }

    // The beats fall at 0, 0.5, 1 and 1.5 s. The hats between them must not count, and a hit must
    // mark one frame only.
    EXPECT_EQ (hitFrames, 4) << "one per beat";
    EXPECT_GT (largestGain, 3.0f);
}

} // namespace
