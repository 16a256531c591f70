#include "support/ShaperStandIn.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <thread>

using kelvo::test::ManualPlayHead;
using kelvo::test::ShaperStandIn;

namespace
{
    constexpr double rate = 48000.0;
    // 10 ms at 48 kHz, so times turn into blocks easily: the 30 ms crossfade lasts 1440 samples,
    // or three blocks.
    constexpr int block = 480;

    // Uniform noise between -level and +level. The same seed gives the same samples, so a failure
    // can be repeated. One generator fills the channels in turn, so left and right differ and a
    // mix-up between them would show.
    juce::AudioBuffer<float> noise (int samples, int seed, float level = 0.5f)
    {
        juce::AudioBuffer<float> audio (2, samples);
        juce::Random random (seed);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < samples; ++i)
                audio.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * level);
        return audio;
    }

    // Feeds the input in blocks and returns the output; `before` runs ahead of each block.
    juce::AudioBuffer<float> run (ShaperStandIn& p, const juce::AudioBuffer<float>& input,
                                  const std::function<void (int start)>& before = {})
    {
        // Processing happens in place on this copy; the caller's input stays untouched as the
        // reference for the expected values.
        juce::AudioBuffer<float> out (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < out.getNumSamples(); start += block)
        {
            if (before)
                before (start);
            // The last block may be shorter: 1000 samples go out as 480, 480 and 40. The view
            // shares out's memory, so what processBlock writes is already in the result.
            const auto n = juce::jmin (block, out.getNumSamples() - start);
            juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, n);
            p.processBlock (view, midi);
        }

        return out;
    }

    // The dry path as it should come out: silence until the delay line has filled, then the input
    // shifted. With a latency of 240, output sample 240 is input sample 0.
    float delayedInput (const juce::AudioBuffer<float>& in, int ch, int i, int latency)
    {
        return i >= latency ? in.getSample (ch, i - latency) : 0.0f;
    }

    // Pools both channels into one level. The -200 dB floor gives silence a finite value, so two
    // levels can be subtracted. The length must be above zero, since it divides the sum.
    float rmsDb (const juce::AudioBuffer<float>& a, int start, int length)
    {
        double sum = 0.0;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = start; i < start + length; ++i)
                sum += a.getSample (ch, i) * a.getSample (ch, i);
        return juce::Decibels::gainToDecibels ((float) std::sqrt (sum / (length * a.getNumChannels())), -200.0f);
    }
} // namespace

// Bypass is set before prepareToPlay, so the run starts fully dry with no crossfade and the
// comparison can be exact from sample 0. The gain of 3 makes leaked processed signal obvious, and
// the call count shows that the product is not run at all.
TEST (Bypass, OutputsTheInputDelayedByTheLatencyWhateverTheProductDoes)
{
    for (const auto latency : { 0, 240 })
    {
        ShaperStandIn p;
        p.gain = 3.0f;
        p.wantedLatency = latency;
        p.setBypass (true);
        p.prepareToPlay (rate, block);

        const auto in = noise (block * 20, 1);
        const auto out = run (p, in);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < in.getNumSamples(); ++i)
                ASSERT_EQ (out.getSample (ch, i), delayedInput (in, ch, i, latency)) << "latency " << latency << " sample " << i;

        EXPECT_EQ (p.processCalls, 0);
    }
}

TEST (Bypass, SwitchingOnCrossfadesLinearlyOver30ms)
{
    ShaperStandIn p;
    p.gain = 2.0f;
    p.prepareToPlay (rate, block);

    juce::AudioBuffer<float> in (2, block * 10);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (in.getWritePointer (ch), 0.25f, in.getNumSamples());

    // Must be a multiple of the block size, because the callback sees block starts and nothing
    // between them; any other value would never match and bypass would stay off.
    const auto switchAt = block * 2;
    const auto out = run (p, in, [&] (int start) { if (start == switchAt) p.setBypass (true); });

    // Wet is 0.5 and dry 0.25: the output walks from one to the other in 1440 linear steps.
    const auto ramp = (int) std::floor (0.03 * rate);
    EXPECT_FLOAT_EQ (out.getSample (0, switchAt - 1), 0.5f);

    for (int k = 0; k < ramp; k += 97)
    {
        // The processed signal's share after step k + 1. At k = 679 it is 1 - 680/1440 = 0.528, so
        // the output should be 0.25 + 0.25 * 0.528 = 0.382.
        const auto e = 1.0f - (float) (k + 1) / (float) ramp;
        EXPECT_NEAR (out.getSample (0, switchAt + k), 0.25f + 0.25f * e, 1.0e-5f) << k;
    }

    EXPECT_FLOAT_EQ (out.getSample (1, switchAt + ramp + 10), 0.25f);
}

// The product is not called during bypass, so after the switch it needs 300 samples of new input
// before its delayed output carries signal. Fading at once would fade towards a hole.
TEST (Bypass, SwitchingOffHoldsTheProcessedSignalBackForTheLatencyFirst)
{
    ShaperStandIn p;
    p.gain = 2.0f;
    p.wantedLatency = 300;
    p.setBypass (true);
    p.prepareToPlay (rate, block);

    juce::AudioBuffer<float> in (2, block * 10);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (in.getWritePointer (ch), 0.25f, in.getNumSamples());

    const auto switchAt = block * 2;
    const auto out = run (p, in, [&] (int start) { if (start == switchAt) p.setBypass (false); });

    // The constant input makes the delayed dry signal 0.25 as well once 300 samples have passed,
    // and the switch at 960 lies well after that.
    for (int i = switchAt; i < switchAt + 300; ++i)
        ASSERT_FLOAT_EQ (out.getSample (0, i), 0.25f) << "still dry at " << i;

    EXPECT_GT (out.getSample (0, switchAt + 300 + 100), 0.25f);
    // 300 samples of waiting and 1440 of crossfade are over, with 10 to spare, so the output is
    // the input times the gain of 2.
    EXPECT_FLOAT_EQ (out.getSample (0, switchAt + 300 + 1440 + 10), 0.5f);
}

TEST (Bypass, LatencyChangeWhileBypassedMovesOnlyTheDryDelay)
{
    ShaperStandIn p;
    p.setBypass (true);
    p.prepareToPlay (rate, block);

    const auto in = noise (block * 20, 2);
    const auto out = run (p, in, [&] (int start) { if (start == block * 4) p.wantedLatency = 240; });

    EXPECT_EQ (p.processCalls, 0);
    // The host compensates for the delay the dry path now has, once the message thread told it.
    EXPECT_TRUE (kelvo::test::runMessagesUntil ([&] { return p.getLatencySamples() == 240; }));

    // After the 10 ms move the dry signal is delayed by the new latency.
    const auto settled = block * 5 + 480 + 10;
    // The change comes at sample 1920. Checking starts at 2890: one block for it to be picked up,
    // 480 samples for the move and 10 of margin. From there the match is exact again.
    for (int i = settled; i < in.getNumSamples(); ++i)
        ASSERT_EQ (out.getSample (0, i), in.getSample (0, i - 240)) << i;
}

// Hosts deliver Lookahead and bypass changes on the audio thread. Telling the host takes JUCE's
// listener lock there, so the audio thread only publishes the new latency and the message
// thread reports it.
TEST (Bypass, LatencyChangedOnTheAudioThreadIsReportedFromTheMessageThread)
{
    for (const auto bypassed : { false, true })
    {
        ShaperStandIn p;
        p.setBypass (bypassed);
        p.prepareToPlay (rate, block);
        p.wantedLatency = 240;

        std::thread audio ([&] { run (p, noise (block * 4, 4)); });
        audio.join();

        // The audio thread has been joined and this thread has run no messages yet, so a value of
        // 240 here could only have been set by the audio thread itself.
        EXPECT_EQ (p.getLatencySamples(), 0) << "reported from the audio thread, bypassed " << bypassed;
        EXPECT_TRUE (kelvo::test::runMessagesUntil ([&] { return p.getLatencySamples() == 240; })) << "bypassed " << bypassed;
    }
}

// Two ways to reach silence: a gain of 1 makes processed and dry equal, and bypass outputs dry
// whatever the gain. The latency of 120 matters, because noise cancels only if both sides are
// delayed by the same amount.
TEST (Delta, NeutralProductOrBypassGivesSilence)
{
    for (const auto bypassed : { false, true })
    {
        ShaperStandIn p;
        p.gain = bypassed ? 2.0f : 1.0f;
        p.wantedLatency = 120;
        p.setBypass (bypassed);
        p.deltaOn = true;
        p.prepareToPlay (rate, block);

        const auto out = run (p, noise (block * 20, 3));
        EXPECT_LT (juce::Decibels::gainToDecibels (kelvo::test::peakOf (out), -200.0f), -120.0f) << "bypassed " << bypassed;
    }
}

TEST (Delta, FullDeltaIsProcessedMinusDry)
{
    ShaperStandIn p;
    p.gain = 1.5f;
    p.deltaOn = true;
    p.prepareToPlay (rate, block);

    const auto in = noise (block * 10, 4);
    const auto out = run (p, in);

    // 1.5 times the input minus the input leaves half of it. No latency is set, so input and
    // output indices line up without a shift.
    for (int i = block; i < in.getNumSamples(); i += 13)
        ASSERT_NEAR (out.getSample (1, i), 0.5f * in.getSample (1, i), 1.0e-6f);
}

TEST (Match, LevelsALouderEffectToTheInputLoudness)
{
    ShaperStandIn p;
    p.gain = 2.0f; // +6 dB
    p.setMatchOn (true);
    p.prepareToPlay (rate, block);

    const auto in = noise ((int) rate * 8, 5, 0.1f);
    const auto out = run (p, in);

    // Compares just the last of the eight seconds, when the measured gain has had time to settle.
    const auto last = (int) rate;
    EXPECT_NEAR (rmsDb (out, out.getNumSamples() - last, last) - rmsDb (in, in.getNumSamples() - last, last), 0.0f, 0.5f);
    EXPECT_NEAR (p.getMatchGainDb(), -6.0f, 0.5f);

    // Off stops measuring and glides back to unity with the same time constant.
    p.setMatchOn (false);
    run (p, noise ((int) rate / 2, 6, 0.1f));
    // Half a second after switching off, the gain must still be clearly below unity, so a jump
    // straight back to 0 dB would fail here.
    EXPECT_LT (p.getMatchGainDb(), -1.0f);
    run (p, noise ((int) rate * 12, 6, 0.1f));
    EXPECT_NEAR (p.getMatchGainDb(), 0.0f, 0.01f);
}

TEST (Declick, HostResetDuringPlaybackSmoothsTheStepButNotAfterAGap)
{
    for (const auto gapMs : { 0, 150 })
    {
        ShaperStandIn p;
        p.stepping = true;
        p.prepareToPlay (rate, block);

        juce::AudioBuffer<float> silence (2, block);
        juce::MidiBuffer midi;
        float lastOut = 0.0f;

        for (int b = 0; b < 20; ++b)
        {
            silence.clear();
            p.processBlock (silence, midi);
            lastOut = silence.getSample (0, block - 1);
        }

        ASSERT_NEAR (lastOut, 0.5f, 1.0e-6f);

        p.clockMs += (juce::uint32) gapMs;

        p.reset();
        silence.clear();
        p.processBlock (silence, midi);

        if (gapMs == 0)
            EXPECT_NEAR (silence.getSample (0, 0), lastOut, 0.01f) << "the step is hidden";
        else
            EXPECT_NEAR (silence.getSample (0, 0), 0.0f, 1.0e-6f) << "after a gap the restart is clean";
    }
}

// The wall clock shows the same 300 ms pause in both cases; the play head tells them apart. If it
// moved on by 14400 samples, playback ran without the plug-in and the effect fades in. If it stood
// still, the effect is there from the first sample.
TEST (Resume, AfterAPauseFadesInOnlyIfTheTransportKeptRunning)
{
    for (const auto transportRan : { true, false })
    {
        ShaperStandIn p;
        p.gain = 2.0f;
        ManualPlayHead head;
        head.playing = true;
        p.setPlayHead (&head);
        p.prepareToPlay (rate, block);

        juce::AudioBuffer<float> ones (2, block);
        juce::MidiBuffer midi;

        for (int b = 0; b < 10; ++b)
        {
            ones.clear();
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (ones.getWritePointer (ch), 0.25f, block);
            p.processBlock (ones, midi);
            head.samples += block;
        }

        p.clockMs += 300;
        if (transportRan)
            head.samples += (juce::int64) (0.3 * rate);

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (ones.getWritePointer (ch), 0.25f, block);
        p.processBlock (ones, midi);

        if (transportRan)
        {
            EXPECT_NEAR (ones.getSample (0, 0), 0.25f, 0.001f) << "starts from dry";
            // One block after the restart the output lies between dry (0.25) and processed (0.5),
            // so the fade lasts longer than 10 ms.
            EXPECT_GT (ones.getSample (0, block - 1), 0.25f);
            EXPECT_LT (ones.getSample (0, block - 1), 0.5f);
        }
        else
        {
            EXPECT_FLOAT_EQ (ones.getSample (0, 0), 0.5f) << "starts at once";
        }

        EXPECT_EQ (p.resetCalls, 2);
        // The play head was declared after the processor and is destroyed before it, so the
        // pointer must be cleared first.
        p.setPlayHead (nullptr);
    }
}

// A slow chain before the plug-in can leave any time between the blocks of an offline render:
// that is no pause, and restarting would drop the audio the delay lines hold.
TEST (Resume, OfflineRenderIgnoresWallClockGapsBetweenBlocks)
{
    const auto input = noise (block * 20, 11);

    struct Render
    {
        juce::AudioBuffer<float> output;
        int resetCalls = 0;
    };

    const auto render = [&input] (bool offline, juce::uint32 msBetweenBlocks)
    {
        ShaperStandIn p;
        p.wantedLatency = 200;
        p.gain = 1.5f;
        p.setNonRealtime (offline);
        p.prepareToPlay (rate, block);
        auto output = run (p, input, [&p, msBetweenBlocks] (int) { p.clockMs += msBetweenBlocks; });
        return Render { output, p.resetCalls };
    };

    // 10 ms is exactly the length of one block, so this render has no gaps and serves as the
    // reference.
    const auto steady = render (true, 10);
    const auto gaps = render (true, 300);

    EXPECT_EQ (gaps.resetCalls, steady.resetCalls);
    // The latency of 200 keeps audio in the delay at each block boundary, so a restart there would
    // lose samples and break the exact match.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (gaps.output.getSample (ch, i), steady.output.getSample (ch, i)) << ch << ", " << i;

    // The same gaps in a realtime stream are pauses: each one restarts the run.
    const auto live = render (false, 300);
    EXPECT_GT (live.resetCalls, steady.resetCalls);
}

TEST (LoudnessCompare, AltClickBypassesWithMatchAndRestores)
{
    ShaperStandIn p;
    auto* bypass = p.getBypassParameter();

    EXPECT_TRUE (p.toggleLoudnessCompare());
    EXPECT_EQ (bypass->getValue(), 1.0f);
    EXPECT_TRUE (p.matchOn.load());

    EXPECT_FALSE (p.toggleLoudnessCompare());
    EXPECT_EQ (bypass->getValue(), 0.0f);
    EXPECT_FALSE (p.matchOn.load());

    // The Match chip during a compare ends it without restoring the saved Match.
    p.toggleLoudnessCompare();
    p.setMatchOn (true);
    // Had the compare still been running, this toggle would have ended it and returned false.
    EXPECT_TRUE (p.toggleLoudnessCompare()); // a new compare starts
}

TEST (Meter, IsFedFromTheOutput)
{
    ShaperStandIn p;
    p.gain = 2.0f;
    p.prepareToPlay (rate, block);

    juce::AudioBuffer<float> in (2, block * 2);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (in.getWritePointer (ch), 0.25f, in.getNumSamples());
    run (p, in);

    // The peak of 0.5 is the input after the gain of 2, so the meter sits behind the processing.
    // The count of 960 shows that both blocks add up until the reading is taken.
    const auto reading = p.getOutputMeter().take();
    EXPECT_FLOAT_EQ (reading.channels[0].peak, 0.5f);
    EXPECT_EQ (reading.channels[1].sampleCount, block * 2);
}

TEST (OutputStage, AllocatesNothingWhileTogglingEverything)
{
    ShaperStandIn p;
    p.gain = 1.5f;
    p.wantedLatency = 64;
    p.prepareToPlay (rate, block);
    run (p, noise (block * 4, 7));

    auto audio = noise (block * 200, 8);
    juce::MidiBuffer midi;
    std::size_t allocations = 0;

    for (int b = 0; b < 200; ++b)
    {
        // Host and editor actions happen between blocks, outside the count.
        p.deltaOn = (b / 20) % 2 == 1;
        // The periods of 20, 30 and 25 blocks differ so that the switches overlap in changing
        // combinations: at block 30 all three are on, at block 60 only delta is.
        p.matchOn = (b / 30) % 2 == 1;
        p.setBypass ((b / 25) % 2 == 1);

        juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), 2, b * block, block);
        // Starts after the view is built and is read straight after processBlock, so the test's
        // own work stays out of the count.
        kelvo::test::ScopedAllocationCount count;
        p.processBlock (view, midi);
        allocations += count.allocations();
    }

    EXPECT_EQ (allocations, 0u);
    const auto& out = audio;
    EXPECT_TRUE (kelvo::test::allFinite (out));
}
