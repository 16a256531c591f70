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
        { FocusFilter::Kind::highPass, 5000.0f, 96000.0 }, { FocusFilter::Kind::lowPass, 100.0f, 44100.0 },
        { FocusFilter::Kind::lowPass, 1000.0f, 48000.0 },  { FocusFilter::Kind::lowPass, 200.0f, 96000.0 },
        { FocusFilter::Kind::lowPass, 3000.0f, 96000.0 },
    };

    for (const auto& c : cases)
    {
        const auto high = c.kind == FocusFilter::Kind::highPass;
        SCOPED_TRACE ((high ? "high-pass " : "low-pass ") + juce::String (c.cornerHz) + " Hz at " + juce::String (c.rate));

        FocusFilter filter (c.kind, high ? 20.0f : 20000.0f);
        filter.prepare (c.rate);
        filter.setTarget (true, c.cornerHz);
        filter.finishGlide();

        // A Butterworth response with its frequencies warped as the sample rate asks: -3 dB at
        // the corner, 12 dB per octave away from it.
        const auto warped = [&] (double hz) { return std::tan (juce::MathConstants<double>::pi * hz / c.rate); };
        const auto butterworthDb = [&] (double hz)
        {
            const auto ratio = high ? warped (c.cornerHz) / warped (hz) : warped (hz) / warped (c.cornerHz);
            return -10.0 * std::log10 (1.0 + std::pow (ratio, 4.0));
        };

        const auto stop = high ? c.cornerHz / 8.0 : c.cornerHz * 8.0;
        const auto pass = high ? c.cornerHz * 8.0 : c.cornerHz / 8.0;

        EXPECT_NEAR (toDb (filter.magnitudeAt (c.cornerHz)), -3.01, 0.02);
        for (auto hz : { stop, stop / 2.0, stop * 2.0, pass })
            if (hz < 0.45 * c.rate)
                EXPECT_NEAR (toDb (filter.magnitudeAt (hz)), butterworthDb (hz), 0.05) << hz << " Hz";

        // Far below Nyquist the slope is the analogue one.
        if (stop * 2.0 < c.rate / 40.0)
            EXPECT_NEAR (toDb (filter.magnitudeAt (stop)) - toDb (filter.magnitudeAt (high ? stop / 2.0 : stop * 2.0)), 12.0, 0.3);

        // The running filter does what its coefficients say.
        EXPECT_NEAR (measuredDb (filter, c.cornerHz, c.rate), -3.01, 0.05);
        EXPECT_NEAR (measuredDb (filter, stop, c.rate), butterworthDb (stop), 0.1);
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

// Two recorded drums, the second one over the ring of the first.
struct Scene
{
    juce::AudioBuffer<float> audio;
    double rate = 44100.0;
    int firstStart = 0, secondStart = 0;
};

Scene scene (const char* first, const char* second, double gapSeconds)
{
    const juce::File kit ("/usr/share/hydrogen/data/drumkits/The Black Pearl 1.0");
    Scene k;
    const auto a = kelvo::test::readAudioFile (kit.getChildFile (first), &k.rate, 2);
    const auto b = kelvo::test::readAudioFile (kit.getChildFile (second), nullptr, 2);

    k.firstStart = (int) (0.1 * k.rate);
    k.secondStart = k.firstStart + (int) (gapSeconds * k.rate);
    k.audio.setSize (2, k.secondStart + (int) k.rate);
    k.audio.clear();

    for (int ch = 0; ch < 2; ++ch)
    {
        k.audio.addFrom (ch, k.firstStart, a, ch, 0, std::min (a.getNumSamples(), k.audio.getNumSamples() - k.firstStart));
        k.audio.addFrom (ch, k.secondStart, b, ch, 0, std::min (b.getNumSamples(), k.audio.getNumSamples() - k.secondStart));
    }

    return k;
}

Scene kickThenClosedHat() { return scene ("PearlKick-Hard.wav", "SabianHatClosed-Hard.wav", 0.25); }
Scene openHatThenKick() { return scene ("SabianHatOpen-Med.wav", "PearlKick-Hard.wav", 0.15); }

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
    struct Case
    {
        const char* name;
        Scene (*makeScene)();
        float lowCut, highCut;
        bool firstShaped, secondShaped;
    };

    // A closed hat over the tail of a kick, and a kick over the ring of an open hat: with the
    // focus off the second drum is shaped less (the first one's ring hides part of its rise),
    // with the focus on the first drum's band it is not shaped at all, and the first drum keeps
    // its boost.
    const Case cases[] = {
        { "hat over kick, focus off", kickThenClosedHat, 20.0f, 20000.0f, true, true },
        { "hat over kick, High Cut 300 Hz", kickThenClosedHat, 20.0f, 300.0f, true, false },
        { "kick over open hat, focus off", openHatThenKick, 20.0f, 20000.0f, true, true },
        { "kick over open hat, Low Cut 3 kHz", openHatThenKick, 3000.0f, 20000.0f, true, false },
    };

    ShaperSettings s;
    s.attack = 60.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto k = c.makeScene();
        ASSERT_GT (k.audio.getNumSamples(), k.secondStart) << "the recorded drums come with Debian's hydrogen-drumkits";

        s.focusLowHz = c.lowCut;
        s.focusHighHz = c.highCut;
        const auto run = runEngine (k.audio, k.rate, s);

        const auto first = boostAfter (run, k.firstStart, k.rate);
        const auto second = boostAfter (run, k.secondStart, k.rate);

        EXPECT_GT (first, 6.0f);
        if (c.secondShaped) EXPECT_GT (second, 2.5f); else EXPECT_LT (second, 0.5f);

        // The filters shape what the detector hears, never the audio, and the screen's input
        // level stays the main input's.
        const auto i = k.secondStart + 100;
        EXPECT_FLOAT_EQ (run.inputPeak[(size_t) i], std::max (std::abs (k.audio.getSample (0, i)), std::abs (k.audio.getSample (1, i))));
    }
}

TEST (DetectorFocus, CrossedCornersStillDetectAndStayFinite)
{
    const auto k = kickThenClosedHat();
    ASSERT_GT (k.audio.getNumSamples(), 0);

    ShaperSettings s;
    s.attack = 60.0f;
    s.sustain = -40.0f;
    s.focusLowHz = 2000.0f; // above High Cut: the two meet at 1 kHz
    s.focusHighHz = 500.0f;

    const auto run = runEngine (k.audio, k.rate, s);
    EXPECT_TRUE (kelvo::test::allFinite (run.audio));
    EXPECT_GE (run.hitCount(), 1);
    EXPECT_GT (boostAfter (run, k.firstStart, k.rate), 2.0f);
}

TEST (DetectorFocus, TurningOrJumpingTheFiltersDoesNotReadAsHits)
{
    // A steady tone: nothing to shape. A filter opening over it makes what the detector hears
    // rise; a knob turned over the whole range in 1.5 s must not read as a hit (the glide keeps
    // the rise slow), nor a jump across the range (a preset, a reset, an automation step: the
    // detector starts again as on a start in mid-note). A hit at these settings: about +14 dB.
    constexpr double rate = 48000.0;
    constexpr int block = 480;

    struct Case
    {
        const char* name;
        bool lowCut;  // else High Cut
        bool jumps;   // else a turn
        float most;
    };

    const Case cases[] = {
        { "Low Cut turned", true, false, 4.0f },   { "High Cut turned", false, false, 4.0f },
        { "Low Cut jumping", true, true, 1.5f },   { "High Cut jumping", false, true, 1.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioBuffer<float> tone (2, (int) (rate * 4.0));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (ch, i, 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / rate));

        auto engine = std::make_unique<TransientEngine>();
        ShaperSettings s;
        s.attack = 100.0f;
        engine->prepare (rate, block, s);
        engine->reset (s);

        struct Largest : TransientEngine::Listener
        {
            float value = 0.0f;
            void engineChunkProcessed (const TransientEngine::ChunkValues& v) noexcept override
            {
                for (int i = 0; i < v.numSamples; ++i)
                    value = std::max (value, std::abs (v.gainDb[i]));
            }
        } largest;

        for (int b = 0; b < tone.getNumSamples() / block; ++b)
        {
            // Settled for a second, then the filter swept or jumping over its whole range.
            const auto position = b < 100 ? 0.0
                                  : c.jumps ? ((b / 50) % 2 == 0 ? 1.0 : 0.0)
                                            : std::abs (std::sin ((b - 100) * juce::MathConstants<double>::pi / 150.0));
            if (c.lowCut)
                s.focusLowHz = (float) (20.0 * std::pow (500.0, position));     // Off .. 10 kHz
            else
                s.focusHighHz = (float) (20000.0 * std::pow (0.005, position)); // Off .. 100 Hz

            juce::AudioBuffer<float> view (tone.getArrayOfWritePointers(), 2, b * block, block);
            engine->process (view, s, b == 0, &largest);

            if (b == 99)
                largest.value = 0.0f; // the tone's own start is a hit
        }

        EXPECT_TRUE (kelvo::test::allFinite (tone));
        EXPECT_LT (largest.value, c.most);
    }
}

} // namespace
