// The stereo modes on recorded drums: Dual shapes each channel by its own hits, Mid/Side the
// mid and the side by theirs; every mode nulls at zero settings, a mono input ignores the mode,
// the key's channels drive the matching detectors, and a mode change while playing is smooth.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

using namespace ploom;
using namespace ploom::test;

constexpr double rate = 44100.0;
constexpr int blockSize = 256;
const juce::File kit ("/usr/share/hydrogen/data/drumkits/The Black Pearl 1.0");

// Kicks (recorded) every 400 ms from 200 ms on; their sample indices in `onsets`.
std::vector<float> kicks (int numSamples, std::vector<int>* onsets = nullptr)
{
    double fileRate = 0.0;
    const auto kick = kelvo::test::readAudioFile (kit.getChildFile ("PearlKick-Hardest.wav"), &fileRate, 1);
    std::vector<float> out ((size_t) numSamples, 0.0f);

    for (int start = (int) (0.2 * rate); start < numSamples; start += (int) (0.4 * rate))
    {
        if (onsets != nullptr)
            onsets->push_back (start);

        for (int i = 0; i < kick.getNumSamples() && start + i < numSamples; ++i)
            out[(size_t) (start + i)] = 0.7f * kick.getSample (0, i);
    }

    return out;
}

float tone (int i) { return 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 150.0 * i / rate); }

// Left and right from per-sample functions.
juce::AudioBuffer<float> stereo (int numSamples, const std::function<float (int)>& left, const std::function<float (int)>& right)
{
    juce::AudioBuffer<float> b (2, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        b.setSample (0, i, left (i));
        b.setSample (1, i, right (i));
    }
    return b;
}

struct Run
{
    juce::AudioBuffer<float> out;
    int latency = 0;
};

// The engine over the input in blocks, with an optional key; `modeAt` picks each block's mode.
Run run (const juce::AudioBuffer<float>& input, ShaperSettings settings, const juce::AudioBuffer<float>* key = nullptr,
         const std::function<StereoMode (int block)>& modeAt = {})
{
    TransientEngine engine;
    engine.prepare (rate, blockSize, settings);
    engine.reset (settings);
    settings.externalKey = key != nullptr;

    Run r;
    r.out.makeCopyOf (input);
    r.latency = engine.getLatency();

    for (int start = 0, b = 0; start < input.getNumSamples(); start += blockSize, ++b)
    {
        const auto n = std::min (blockSize, input.getNumSamples() - start);
        juce::AudioBuffer<float> view (r.out.getArrayOfWritePointers(), r.out.getNumChannels(), start, n);
        std::unique_ptr<juce::AudioBuffer<float>> keyView;

        if (key != nullptr)
            keyView = std::make_unique<juce::AudioBuffer<float>> (const_cast<float* const*> (key->getArrayOfReadPointers()),
                                                                  key->getNumChannels(), start, n);
        if (modeAt)
            settings.stereo = modeAt (b);

        engine.process (view, keyView.get(), settings, b == 0);
    }

    return r;
}

// One channel's worth of a stereo buffer: left, right, mid or side.
enum class Part { left, right, mid, side };

float partOf (const juce::AudioBuffer<float>& b, Part part, int i)
{
    const auto l = b.getSample (0, i), r = b.getSample (b.getNumChannels() - 1, i);
    switch (part)
    {
        case Part::left:  return l;
        case Part::right: return r;
        case Part::mid:   return (l + r) * 0.5f;
        case Part::side:  return (l - r) * 0.5f;
    }
    return 0.0f;
}

// How much louder a part of the output is than the same part of the input over the 20 ms
// after sample `at` of the input, in dB.
double liftDb (const Run& r, const juce::AudioBuffer<float>& in, Part part, int at)
{
    double outSum = 0.0, inSum = 0.0;
    for (int i = at; i < at + (int) (0.02 * rate); ++i)
    {
        outSum += std::pow (partOf (r.out, part, i + r.latency), 2.0f);
        inSum += std::pow (partOf (in, part, i), 2.0f);
    }
    return 10.0 * std::log10 (outSum / inSum);
}

ShaperSettings punchy (StereoMode mode)
{
    ShaperSettings s;
    s.attack = 100.0f;
    s.sustain = -60.0f;
    s.stereo = mode;
    return s;
}

TEST (StereoModes, EachModeShapesOnlyWhereItsOwnHitsAre)
{
    ASSERT_TRUE (kit.isDirectory()) << "the recorded drums come with Debian's hydrogen-drumkits (scripts/setup.sh)";
    const auto length = (int) (1.2 * rate);
    std::vector<int> onsets;
    const auto kick = kicks (length, &onsets);
    const auto k = [&] (int i) { return kick[(size_t) i]; };

    // Kicks on the left, a steady tone on the right; kicks only in the side, the tone in the centre.
    const auto leftKicks = stereo (length, k, tone);
    const auto sideKicks = stereo (length, [&] (int i) { return tone (i) + k (i); }, [&] (int i) { return tone (i) - k (i); });

    struct Case
    {
        const char* name;
        const juce::AudioBuffer<float>& input;
        StereoMode mode;
        Part steady, kicked;
        bool steadyLeftAlone;
    };

    const Case cases[] = {
        { "Dual, kicks left, tone right", leftKicks, StereoMode::dual, Part::right, Part::left, true },
        { "Linked, kicks left, tone right", leftKicks, StereoMode::linked, Part::right, Part::left, false },
        { "Mid/Side, kicks in the side, tone in the centre", sideKicks, StereoMode::midSide, Part::mid, Part::side, true },
        { "Linked, kicks in the side, tone in the centre", sideKicks, StereoMode::linked, Part::mid, Part::side, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = run (c.input, punchy (c.mode));
        ASSERT_TRUE (kelvo::test::allFinite (r.out));
        const auto onset = onsets[1];

        EXPECT_GT (liftDb (r, c.input, c.kicked, onset), 3.0) << "the kick is lifted";

        if (c.steadyLeftAlone)
            EXPECT_NEAR (liftDb (r, c.input, c.steady, onset), 0.0, 0.05) << "the tone stays as it is";
        else
            EXPECT_GT (liftDb (r, c.input, c.steady, onset), 3.0) << "the kick's gain moves the tone too";
    }
}

// The hit screen keeps one trace in every mode: the input level is the peak over the channels,
// the gain the larger of the channels' in magnitude (a boost on the left shows, the right's 0 dB
// does not hide it), and a hit on either channel is a hit (in Dual the left detector hears each
// kick alone, so every kick is a hit there).
TEST (StereoModes, TheScreenShowsThePeakOverTheChannelsAndTheLargerGain)
{
    ASSERT_TRUE (kit.isDirectory()) << "the recorded drums come with Debian's hydrogen-drumkits (scripts/setup.sh)";
    const auto length = (int) (1.2 * rate);
    std::vector<int> onsets;
    const auto kick = kicks (length, &onsets);
    const auto input = stereo (length, [&] (int i) { return kick[(size_t) i]; }, tone);
    for (const auto mode : { StereoMode::dual, StereoMode::midSide })
    {
        SCOPED_TRACE ((int) mode);
        const auto shown = runEngine (input, rate, punchy (mode), blockSize, blockSize);
        ASSERT_EQ (shown.inputPeak.size(), (size_t) length);

        for (int i = 0; i < length; ++i)
            ASSERT_EQ (shown.inputPeak[(size_t) i], std::max (std::abs (input.getSample (0, i)), std::abs (input.getSample (1, i))));

        if (mode == StereoMode::dual)
            EXPECT_EQ (shown.hitCount(), (int) onsets.size()) << "one hit per kick";

        const auto peakGain = *std::max_element (shown.gainDb.begin() + onsets[1], shown.gainDb.begin() + onsets[1] + (int) (0.02 * rate));
        EXPECT_GT (peakGain, 6.0f) << "the kick's boost shows";
    }
}

TEST (StereoModes, ZeroSettingsReturnTheInputDelayedAndMonoIgnoresTheMode)
{
    ASSERT_TRUE (kit.isDirectory()) << "the recorded drums come with Debian's hydrogen-drumkits (scripts/setup.sh)";
    const auto length = (int) (1.0 * rate);
    const auto kick = kicks (length);
    const auto input = stereo (length, [&] (int i) { return kick[(size_t) i] + 0.3f * tone (i); }, tone);

    for (const auto mode : { StereoMode::linked, StereoMode::dual, StereoMode::midSide })
    {
        SCOPED_TRACE ((int) mode);
        ShaperSettings zero;
        zero.stereo = mode;
        zero.lookaheadMs = 2.0f;
        const auto r = run (input, zero);
        float worst = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
            for (int i = r.latency; i < length; ++i)
                worst = std::max (worst, std::abs (r.out.getSample (ch, i) - input.getSample (ch, i - r.latency)));

        if (mode == StereoMode::midSide)
            EXPECT_LE (worst, 1.0e-7f) << "within -140 dBFS";
        else
            EXPECT_EQ (worst, 0.0f) << "bit for bit";

        // One channel has no stereo to treat: every mode sounds as Linked.
        juce::AudioBuffer<float> mono (1, length);
        mono.copyFrom (0, 0, input, 0, 0, length);
        ShaperSettings linkedMono = punchy (StereoMode::linked), asked = punchy (mode);
        const auto expected = run (mono, linkedMono), got = run (mono, asked);

        for (int i = 0; i < length; ++i)
            ASSERT_EQ (got.out.getSample (0, i), expected.out.getSample (0, i)) << "sample " << i;
    }
}

TEST (StereoModes, TheKeysChannelsDriveTheMatchingDetectors)
{
    ASSERT_TRUE (kit.isDirectory()) << "the recorded drums come with Debian's hydrogen-drumkits (scripts/setup.sh)";
    const auto length = (int) (1.2 * rate);
    std::vector<int> onsets;
    const auto kick = kicks (length, &onsets);
    const auto k = [&] (int i) { return kick[(size_t) i]; };
    const auto silent = [] (int) { return 0.0f; };
    const auto main = stereo (length, tone, tone);
    const auto onset = onsets[1];

    // Dual: a key with the kick on its left lifts the left only.
    const auto leftKey = stereo (length, k, silent);
    const auto dual = run (main, punchy (StereoMode::dual), &leftKey);
    EXPECT_GT (liftDb (dual, main, Part::left, onset), 3.0);
    EXPECT_NEAR (liftDb (dual, main, Part::right, onset), 0.0, 0.05);

    // A mono key drives both detectors: both channels move alike.
    juce::AudioBuffer<float> monoKey (1, length);
    for (int i = 0; i < length; ++i)
        monoKey.setSample (0, i, k (i));
    const auto both = run (main, punchy (StereoMode::dual), &monoKey);
    EXPECT_GT (liftDb (both, main, Part::right, onset), 3.0);
    EXPECT_NEAR (liftDb (both, main, Part::left, onset), liftDb (both, main, Part::right, onset), 1.0e-6);

    // Mid/Side: a key whose kick is in its side moves the main side only; the main mid stays.
    const auto leftMain = stereo (length, tone, silent);
    const auto sideKey = stereo (length, k, [&] (int i) { return -k (i); });
    const auto ms = run (leftMain, punchy (StereoMode::midSide), &sideKey);
    EXPECT_GT (liftDb (ms, leftMain, Part::side, onset), 3.0);
    EXPECT_NEAR (liftDb (ms, leftMain, Part::mid, onset), 0.0, 0.05);
}

// Largest second difference (the sharpness of any corner) of a channel over a range.
float sharpest (const juce::AudioBuffer<float>& b, int ch, int from, int to)
{
    float worst = 0.0f;
    for (int i = std::max (from, 2); i < to; ++i)
        worst = std::max (worst, std::abs (b.getSample (ch, i) - 2.0f * b.getSample (ch, i - 1) + b.getSample (ch, i - 2)));
    return worst;
}

TEST (StereoModes, ChangingModeWhilePlayingCrossfadesWithoutAClick)
{
    ASSERT_TRUE (kit.isDirectory()) << "the recorded drums come with Debian's hydrogen-drumkits (scripts/setup.sh)";
    const auto length = (int) (2.4 * rate);
    std::vector<int> onsets;
    const auto kick = kicks (length, &onsets);
    const auto input = stereo (length, [&] (int i) { return kick[(size_t) i]; }, tone);

    // Each change lands 2 ms into a kick, where Linked and Dual treat the tone most differently.
    const StereoMode order[] = { StereoMode::linked, StereoMode::dual, StereoMode::midSide, StereoMode::linked,
                                 StereoMode::midSide, StereoMode::dual };
    std::vector<int> changes;
    for (size_t j = 1; j < onsets.size(); ++j)
        changes.push_back ((onsets[j] + (int) (0.002 * rate)) / blockSize);

    const auto modeAt = [&] (int block)
    {
        size_t index = 0;
        while (index < changes.size() && block >= changes[index])
            ++index;
        return order[index % std::size (order)];
    };

    const auto switched = run (input, punchy (StereoMode::linked), nullptr, modeAt);
    ASSERT_TRUE (kelvo::test::allFinite (switched.out));

    for (size_t j = 0; j < changes.size(); ++j)
    {
        const auto before = order[j % std::size (order)], after = order[(j + 1) % std::size (order)];
        SCOPED_TRACE (::testing::Message() << "change " << j << ": " << (int) before << " to " << (int) after);
        const auto at = changes[j] * blockSize + switched.latency;
        const auto steadyBefore = run (input, punchy (before)), steadyAfter = run (input, punchy (after));

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto from = at - (int) (0.005 * rate), to = at + (int) (0.03 * rate);
            const auto limit = std::max (sharpest (steadyBefore.out, ch, from, to), sharpest (steadyAfter.out, ch, from, to));
            EXPECT_LE (sharpest (switched.out, ch, from, to), 1.25f * limit + 1.0e-4f) << "channel " << ch;
        }
    }
}

} // namespace
