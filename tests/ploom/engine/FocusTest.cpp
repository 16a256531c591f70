// Low Cut and High Cut: second-order filters on what the detector hears, never on the audio.

#include "EngineTestSupport.h"
#include "ploom/engine/FocusFilter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace ploom;
using namespace ploom::test;

double toDb (double gain) { return 20.0 * std::log10 (gain); }

// The level a sine keeps through the filter, measured after it has settled.
double measuredDb (FocusFilter& filter, double hz, double rate)
{
    const auto length = (int) (rate * 0.5);
    std::vector<float> in ((size_t) length), out ((size_t) length);

    for (int i = 0; i < length; ++i)
        in[(size_t) i] = (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);

    const float* from[1] = { in.data() };
    float* to[1] = { out.data() };
    filter.reset();
    filter.process (from, to, 1, length);

    double inSum = 0.0, outSum = 0.0;
    for (int i = length / 2; i < length; ++i)
    {
        inSum += (double) in[(size_t) i] * in[(size_t) i];
        outSum += (double) out[(size_t) i] * out[(size_t) i];
    }

    return 10.0 * std::log10 (outSum / inSum);
}

TEST (FocusFilter, CornerAtMinus3dBAnd12dBPerOctave)
{
    struct Case
    {
        FocusFilter::Kind kind;
        float cornerHz;
        double rate;
    };

    const Case cases[] = {
        { FocusFilter::Kind::highPass, 100.0f, 44100.0 },  { FocusFilter::Kind::highPass, 1000.0f, 48000.0 },
        { FocusFilter::Kind::highPass, 5000.0f, 96000.0 }, { FocusFilter::Kind::lowPass, 200.0f, 44100.0 },
        { FocusFilter::Kind::lowPass, 1000.0f, 48000.0 },  { FocusFilter::Kind::lowPass, 3000.0f, 96000.0 },
    };

    for (const auto& c : cases)
    {
        const auto high = c.kind == FocusFilter::Kind::highPass;
        SCOPED_TRACE ((high ? "high-pass " : "low-pass ") + juce::String (c.cornerHz) + " Hz at " + juce::String (c.rate));

        FocusFilter filter (c.kind, high ? 20.0f : 20000.0f);
        filter.prepare (c.rate);
        filter.setTarget (true, c.cornerHz);
        filter.finishGlide();

        // Three octaves into the stop band: 12 dB per octave, 36 dB (Butterworth: 36.1).
        const auto stop = high ? c.cornerHz / 8.0 : c.cornerHz * 8.0;
        const auto pass = high ? c.cornerHz * 8.0 : c.cornerHz / 8.0;

        EXPECT_NEAR (toDb (filter.magnitudeAt (c.cornerHz)), -3.01, 0.05);
        EXPECT_NEAR (toDb (filter.magnitudeAt (stop)), -36.1, 1.0);
        EXPECT_NEAR (toDb (filter.magnitudeAt (stop / 2.0)) - toDb (filter.magnitudeAt (stop)), -12.0, 0.3);
        EXPECT_NEAR (toDb (filter.magnitudeAt (pass)), 0.0, 0.05);

        // The running filter does what its coefficients say.
        EXPECT_NEAR (measuredDb (filter, c.cornerHz, c.rate), -3.01, 0.1);
        EXPECT_NEAR (measuredDb (filter, stop, c.rate), -36.1, 1.0);
    }
}

TEST (FocusFilter, GlidesWithoutAJumpAndLeavesThePathAtOff)
{
    constexpr double rate = 48000.0;
    FocusFilter filter (FocusFilter::Kind::lowPass, 20000.0f);
    filter.prepare (rate);

    // Off: out of the path, the input passes bit for bit.
    std::vector<float> in (48000), out (48000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * (double) i / rate);

    const float* from[1] = { in.data() };
    float* to[1] = { out.data() };
    EXPECT_FALSE (filter.isEngaged());

    // Switched on at 200 Hz: it enters at 20 kHz and glides down over 50 ms.
    filter.setTarget (true, 200.0f);
    EXPECT_TRUE (filter.isEngaged());
    filter.process (from, to, 1, 2400);
    EXPECT_FALSE (filter.isGliding());
    EXPECT_FLOAT_EQ (filter.getCornerHz(), 200.0f);

    // Sample to sample the output never moves more than the input can (440 Hz at 0.5: 0.029).
    for (size_t i = 1; i < 2400; ++i)
        ASSERT_LT (std::abs (out[i] - out[i - 1]), 0.03f) << i;

    // Off again: back to 20 kHz, then out of the path.
    filter.setTarget (false, 0.0f);
    filter.process (from, to, 1, 2400);
    EXPECT_FALSE (filter.isEngaged());

    for (size_t i = 1; i < 2400; ++i)
        ASSERT_LT (std::abs (out[i] - out[i - 1]), 0.03f) << i;

    const float* rest[1] = { in.data() + 2400 };
    float* restOut[1] = { out.data() + 2400 };
    filter.process (rest, restOut, 1, 4800);
    for (size_t i = 2400; i < 7200; ++i)
        ASSERT_EQ (out[i], in[i]);
}

// A recorded kick with a closed hi-hat over its tail, 150 ms later.
struct KickAndHat
{
    juce::AudioBuffer<float> audio;
    double rate = 44100.0;
    int kickStart = 0, hatStart = 0;
};

KickAndHat kickAndHat()
{
    const juce::File kit ("/usr/share/hydrogen/data/drumkits/The Black Pearl 1.0");
    double rate = 0.0;
    const auto kick = kelvo::test::readAudioFile (kit.getChildFile ("PearlKick-Hard.wav"), &rate, 2);
    const auto hat = kelvo::test::readAudioFile (kit.getChildFile ("SabianHatClosed-Hard.wav"), nullptr, 2);

    KickAndHat k;
    k.rate = rate;
    k.kickStart = (int) (0.1 * rate);
    k.hatStart = k.kickStart + (int) (0.15 * rate);
    k.audio.setSize (2, k.hatStart + (int) rate);
    k.audio.clear();

    for (int ch = 0; ch < 2; ++ch)
    {
        k.audio.addFrom (ch, k.kickStart, kick, ch, 0, std::min (kick.getNumSamples(), k.audio.getNumSamples() - k.kickStart));
        k.audio.addFrom (ch, k.hatStart, hat, ch, 0, std::min (hat.getNumSamples(), k.audio.getNumSamples() - k.hatStart), 0.5f);
    }

    return k;
}

// The largest gain the engine applies in the 20 ms after a start.
float boostAfter (const EngineRun& run, int start, double rate)
{
    float most = -100.0f;
    for (int i = start; i < start + (int) (0.02 * rate); ++i)
        most = std::max (most, run.gainDb[(size_t) i]);
    return most;
}

TEST (DetectorFocus, HighCutKeepsTheHatOutAndLowCutTheKick)
{
    const auto k = kickAndHat();
    ASSERT_GT (k.audio.getNumSamples(), 0) << "the recorded drums come with Debian's hydrogen-drumkits (scripts/setup.sh)";

    ShaperSettings s;
    s.attack = 60.0f;

    struct Case
    {
        const char* name;
        float lowCut, highCut;
        bool kickShaped, hatShaped;
    };

    const Case cases[] = {
        { "focus off", 20.0f, 20000.0f, true, true },
        { "High Cut 300 Hz", 20.0f, 300.0f, true, false },
        { "Low Cut 5 kHz", 5000.0f, 20000.0f, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        s.focusLowHz = c.lowCut;
        s.focusHighHz = c.highCut;
        const auto run = runEngine (k.audio, k.rate, s);

        const auto kick = boostAfter (run, k.kickStart, k.rate);
        const auto hat = boostAfter (run, k.hatStart, k.rate);

        if (c.kickShaped) EXPECT_GT (kick, 4.0f); else EXPECT_LT (kick, 0.5f);
        if (c.hatShaped) EXPECT_GT (hat, 4.0f); else EXPECT_LT (hat, 0.5f);

        // The filters shape what the detector hears, never the audio: the screen's input level
        // is the main input's.
        EXPECT_FLOAT_EQ (run.inputPeak[(size_t) k.kickStart + 100], std::max (std::abs (k.audio.getSample (0, k.kickStart + 100)),
                                                                             std::abs (k.audio.getSample (1, k.kickStart + 100))));
    }
}

TEST (DetectorFocus, CrossedCornersStillDetectAndStayFinite)
{
    const auto k = kickAndHat();
    ASSERT_GT (k.audio.getNumSamples(), 0);

    ShaperSettings s;
    s.attack = 60.0f;
    s.sustain = -40.0f;
    s.focusLowHz = 2000.0f; // above High Cut: the two meet at 1 kHz
    s.focusHighHz = 500.0f;

    const auto run = runEngine (k.audio, k.rate, s);
    EXPECT_TRUE (kelvo::test::allFinite (run.audio));
    EXPECT_GE (run.hitCount(), 1);
    EXPECT_GT (boostAfter (run, k.kickStart, k.rate), 2.0f);
}

TEST (DetectorFocus, SweepingTheFiltersNeverSpikesTheGain)
{
    // A steady tone: nothing to shape. Sweeping both filters over their whole range as fast as
    // a knob turns (a setting per 10 ms block) must not read as hits. (A closing filter makes
    // the level fall, which Sustain may treat as a tail; an opening one must not make onsets.)
    constexpr double rate = 48000.0;
    juce::AudioBuffer<float> tone (2, (int) (rate * 3.0));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < tone.getNumSamples(); ++i)
            tone.setSample (ch, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate));

    auto engine = std::make_unique<TransientEngine>();
    ShaperSettings s;
    s.attack = 100.0f;
    engine->prepare (rate, 480, s);
    engine->reset (s);

    float largest = 0.0f;
    struct Largest : TransientEngine::Listener
    {
        float* value;
        void engineChunkProcessed (const TransientEngine::ChunkValues& v) noexcept override
        {
            for (int i = 0; i < v.numSamples; ++i)
                *value = std::max (*value, std::abs (v.gainDb[i]));
        }
    } listener;
    listener.value = &largest;

    const auto blocks = tone.getNumSamples() / 480;
    for (int b = 0; b < blocks; ++b)
    {
        // Settled first, then three sweeps up and down over the rest.
        const auto phase = b < 100 ? 0.0 : std::abs (std::sin ((b - 100) * juce::MathConstants<double>::pi / 60.0));
        s.focusLowHz = (float) (20.0 * std::pow (500.0, phase));          // 20 Hz .. 10 kHz
        s.focusHighHz = (float) (20000.0 * std::pow (0.005, 1.0 - phase)); // 100 Hz .. 20 kHz
        juce::AudioBuffer<float> view (tone.getArrayOfWritePointers(), 2, b * 480, 480);
        engine->process (view, s, b == 0, &listener);

        if (b == 99)
            largest = 0.0f; // the tone's own start is a hit
    }

    EXPECT_TRUE (kelvo::test::allFinite (tone));
    EXPECT_LT (largest, 6.0f) << "a hit would move the gain by up to 18 dB";
}

} // namespace
