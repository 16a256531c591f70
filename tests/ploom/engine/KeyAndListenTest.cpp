// The key input and Listen, through the whole processor as a host drives it.

#include "EngineTestSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace ploom;
using namespace ploom::test;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// A steady 200 Hz tone: nothing in it to shape.
juce::AudioBuffer<float> steadyTone (int numSamples)
{
    juce::AudioBuffer<float> tone (2, numSamples);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < numSamples; ++i)
            tone.setSample (ch, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * i / rate));
    return tone;
}

// Clicks: decaying noise bursts every 250 ms, from 100 ms on.
juce::AudioBuffer<float> clicks (int numChannels, int numSamples, float level = 0.8f)
{
    juce::AudioBuffer<float> out (numChannels, numSamples);
    out.clear();
    juce::Random random (4);

    for (int start = (int) (0.1 * rate); start < numSamples; start += (int) (0.25 * rate))
        for (int i = 0; i < (int) (0.05 * rate) && start + i < numSamples; ++i)
        {
            const auto x = level * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-(float) i / (0.01f * (float) rate));
            for (int ch = 0; ch < numChannels; ++ch)
                out.setSample (ch, start + i, x);
        }

    return out;
}

struct Render
{
    juce::AudioBuffer<float> out;
    int latency = 0;
};

// Runs main (stereo) through a prepared processor, with key (mono or stereo, or nullptr: the key
// input off) on its key input. beforeBlock runs before every block.
Render render (const juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>* key,
               const std::map<std::string, float>& values,
               const std::function<void (PloomProcessor&, int block)>& beforeBlock = {})
{
    PloomProcessor p;
    const auto keySet = key == nullptr ? juce::AudioChannelSet::disabled()
                        : key->getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    EXPECT_TRUE (p.setBusesLayout (kelvo::test::layoutFor (p, juce::AudioChannelSet::stereo(), keySet)));

    for (const auto& [id, value] : values)
        setParameter (p, id, value);

    p.prepareToPlay (rate, blockSize);

    const auto numKey = key == nullptr ? 0 : key->getNumChannels();
    Render r;
    r.out.makeCopyOf (main);
    juce::AudioBuffer<float> block (2 + numKey, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0, b = 0; start < main.getNumSamples(); start += blockSize, ++b)
    {
        const auto n = std::min (blockSize, main.getNumSamples() - start);
        block.setSize (2 + numKey, n, false, false, true);

        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, main, ch, start, n);
        for (int ch = 0; ch < numKey; ++ch)
            block.copyFrom (2 + ch, 0, *key, ch, start, n);

        if (beforeBlock)
            beforeBlock (p, b);

        p.processBlock (block, midi);

        for (int ch = 0; ch < 2; ++ch)
            r.out.copyFrom (ch, start, block, ch, 0, n);
    }

    r.latency = p.getLatencySamples();
    return r;
}

bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;
    return true;
}

// How much louder the output is than the input over 10 ms from `at` (output read `latency` later).
double liftDb (const Render& r, const juce::AudioBuffer<float>& in, int at)
{
    const auto length = (int) (0.01 * rate);
    const juce::AudioBuffer<float> out (const_cast<float* const*> (r.out.getArrayOfReadPointers()), 2, at + r.latency, length);
    return 20.0 * std::log10 (rmsOf (out, 0, length) / rmsOf (in, at, length));
}

TEST (KeyInput, TheKeysHitsShapeTheMainSignal)
{
    const auto length = (int) rate;
    const auto tone = steadyTone (length);
    const auto stereoKey = clicks (2, length);
    const auto monoKey = clicks (1, length);
    const auto silentKey = clicks (2, length, 0.0f);
    const std::map<std::string, float> external { { "attack", 80.0f }, { "key", 1.0f } };
    const auto click = (int) (0.35 * rate);

    const auto internal = render (tone, nullptr, { { "attack", 80.0f } });
    EXPECT_NEAR (liftDb (internal, tone, click), 0.0, 0.01) << "a steady tone has no hits of its own";

    // Present: the key's clicks lift the tone.
    const auto keyed = render (tone, &stereoKey, external);
    EXPECT_GT (liftDb (keyed, tone, click), 3.0);
    EXPECT_TRUE (kelvo::test::allFinite (keyed.out));

    // A mono key drives the detector exactly as the same key on both channels.
    EXPECT_TRUE (identical (render (tone, &monoKey, external).out, keyed.out));

    // Silent: nothing to shape, the input comes out delayed and untouched, as with nothing to do.
    EXPECT_TRUE (identical (render (tone, &silentKey, external).out, render (tone, nullptr, {}).out));

    // Absent (the key input off), or Key "Internal" with a key connected: the detector hears the
    // main input, exactly as without a key.
    EXPECT_TRUE (identical (render (tone, nullptr, external).out, internal.out));
    EXPECT_TRUE (identical (render (tone, &stereoKey, { { "attack", 80.0f } }).out, internal.out));
}

TEST (KeyInput, AppearingAndVanishingBetweenBlocksStaysSafeAndAllocationFree)
{
    PloomProcessor p;
    ASSERT_TRUE (p.setBusesLayout (kelvo::test::layoutFor (p, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    setParameter (p, "attack", 80.0f);
    setParameter (p, "key", 1.0f);
    setParameter (p, "focusLow", 200.0f);
    setParameter (p, "focusHigh", 4000.0f);
    p.prepareToPlay (rate, blockSize);

    const auto key = clicks (2, blockSize * 200);
    juce::AudioBuffer<float> block (4, blockSize);
    juce::MidiBuffer midi;
    std::size_t allocations = 0;

    for (int b = 0; b < 200; ++b)
    {
        // The host turns the key on and off, and sometimes hands over fewer channels than the
        // layout says; Listen comes and goes, and so do the stereo modes.
        p.getBus (true, 1)->enable (b % 7 < 4);
        p.listenOn = b % 11 < 5;
        setParameter (p, "stereo", (float) (b / 3 % 3));
        const auto channels = b % 5 == 0 ? 2 : 4;

        block.setSize (channels, blockSize, false, false, true);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (ch, i, ch < 2 ? 0.2f * std::sin (0.05f * (float) i) : key.getSample (ch - 2, b * blockSize + i));

        // This thread plays the audio thread. The processor's own signal thread may allocate when it
        // passes a latency change on to the message thread: that is not the audio thread's doing.
        kelvo::test::ScopedAllocationCount count (kelvo::test::ScopedAllocationCount::Threads::thisOne);
        p.processBlock (block, midi);
        allocations += count.allocations();
        ASSERT_TRUE (kelvo::test::allFinite (block)) << "block " << b;
    }

    EXPECT_EQ (allocations, 0u);
}

TEST (Listen, FadesOverTwentyMillisecondsToWhatTheDetectorHears)
{
    const auto length = (int) rate;
    auto input = steadyTone (length);
    const auto drums = clicks (2, length);
    for (int ch = 0; ch < 2; ++ch)
        input.addFrom (ch, 0, drums, ch, 0, length);

    const auto listenFrom = 40; // blocks: about 213 ms
    const auto listenTo = 120;
    const auto listening = [&] (PloomProcessor& p, int b) { p.listenOn = b >= listenFrom && b < listenTo; };
    const std::map<std::string, float> shaping { { "attack", 80.0f }, { "sustain", -50.0f }, { "lookahead", 2.0f } };

    const auto shaped = render (input, nullptr, shaping);
    const auto heard = render (input, nullptr, shaping, listening);
    const auto latency = heard.latency;
    ASSERT_GT (latency, 0);

    const auto on = listenFrom * blockSize, off = listenTo * blockSize;
    const auto fade = (int) (0.02 * rate);

    for (int i = 0; i < length; ++i)
    {
        // Before Listen and once it has faded out, the shaped output; in between, from 20 ms
        // after it came on, exactly the input (the detector's, without focus) delayed by the latency.
        const auto expected = i < on || i >= off + fade ? shaped.out.getSample (0, i)
                              : i >= on + fade && i < off ? (i >= latency ? input.getSample (0, i - latency) : 0.0f)
                                                          : std::numeric_limits<float>::quiet_NaN();
        if (! std::isnan (expected))
            ASSERT_EQ (heard.out.getSample (0, i), expected) << i;
    }

    // Half way through the fade in, half of each.
    const auto mid = on + fade / 2;
    const auto halfWay = 0.5f * (shaped.out.getSample (0, mid) + input.getSample (0, mid - latency));
    EXPECT_NEAR (heard.out.getSample (0, mid), halfWay, 0.01f);
}

TEST (Listen, PlaysTheKeyThroughTheFocusFilters)
{
    const auto length = (int) rate;
    const auto tone = steadyTone (length);
    const auto key = clicks (2, length);
    const auto listening = [] (PloomProcessor& p, int) { p.listenOn = true; };

    const auto keyHeard = render (tone, &key, { { "key", 1.0f } }, listening);
    const auto focused = render (tone, &key, { { "key", 1.0f }, { "focusHigh", 300.0f } }, listening);

    // After the fade: the key itself, delayed by the latency; through High Cut at 300 Hz much
    // of the clicks' noise is gone.
    const auto from = (int) (0.1 * rate), span = (int) (0.8 * rate);
    const auto latency = keyHeard.latency;

    for (int i = from; i < from + span; ++i)
        ASSERT_EQ (keyHeard.out.getSample (0, i), key.getSample (0, i - latency)) << i;

    EXPECT_LT (rmsOf (focused.out, from, span), 0.5 * rmsOf (keyHeard.out, from, span));
}

} // namespace
