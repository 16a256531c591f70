/*
 * Shapes one or two channels with gains from hit detectors, either linked, per side or on mid and
 * side. For each block analyse comes first: it settles the mode, runs the detectors and picks the
 * arrays to display; apply then uses the detectors' gains on the audio. A mode change starts a
 * crossfade in analyse, which apply counts down, and until it ends both modes are analysed and
 * applied.
 */
#include "ploom/engine/StereoShaper.h"

#include "kelvo/dsp/WideLoops.h"

#include <algorithm>
#include <cmath>

namespace ploom
{

namespace
{
constexpr double fadeSeconds = 0.02;

// The shaping gain mixed with the unshaped sample, then Output, on one channel in place.
struct ShapeChannel
{
    // Mix is a fraction and output a linear factor: a sample of 0.5 with gain 2, mix 0.5 and
    // output 1 becomes 0.75. With a steady flag set, only element 0 of that array is read.
    static KELVO_KERNEL void run (float* data, const float* gain, int numSamples, const float* mix, bool mixSteady,
                                  const float* output, bool outputSteady) noexcept
    {
        if (mixSteady && outputSteady)
        {
            const auto m = mix[0], o = output[0];

            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = data[i];
                data[i] = (x + (x * gain[i] - x) * m) * o;
            }
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = data[i];
                const auto m = mixSteady ? mix[0] : mix[i];
                const auto o = outputSteady ? output[0] : output[i];
                data[i] = (x + (x * gain[i] - x) * m) * o;
            }
        }
    }
};

// The same on the mid and side of a channel pair, decoded back to left and right in place.
struct ShapeMidSide
{
    // With left 1 and right 0, mid and side are both 0.5; at full mix and output 1, a mid gain of
    // 2 and a side gain of 1 give left 1.5 and right 0.5.
    static KELVO_KERNEL void run (float* left, float* right, const float* midGain, const float* sideGain, int numSamples,
                                  const float* mix, bool mixSteady, const float* output, bool outputSteady) noexcept
    {
        const auto shape = [] (float x, float g, float m, float o) { return (x + (x * g - x) * m) * o; };

        if (mixSteady && outputSteady)
        {
            const auto m = mix[0], o = output[0];

            for (int i = 0; i < numSamples; ++i)
            {
                // Mid and side are both computed before either channel is written, since the loop
                // works in place.
                const auto mid = shape ((left[i] + right[i]) * 0.5f, midGain[i], m, o);
                const auto side = shape ((left[i] - right[i]) * 0.5f, sideGain[i], m, o);
                left[i] = mid + side;
                right[i] = mid - side;
            }
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto m = mixSteady ? mix[0] : mix[i];
                const auto o = outputSteady ? output[0] : output[i];
                const auto mid = shape ((left[i] + right[i]) * 0.5f, midGain[i], m, o);
                const auto side = shape ((left[i] - right[i]) * 0.5f, sideGain[i], m, o);
                left[i] = mid + side;
                right[i] = mid - side;
            }
        }
    }
};
} // namespace

// Sizes the work buffers. Later calls must not pass more than blockSize samples, as the loops that
// fill these buffers do not check.
void StereoShaper::prepare (double sampleRate, int blockSize)
{
    blockSize = std::max (1, blockSize);

    for (auto& d : detectors)
        d.prepare (sampleRate, blockSize);

    fadeLength = std::max (1, (int) std::lround (fadeSeconds * sampleRate));

    for (auto* v : { &midSide[0], &midSide[1], &faded[0], &faded[1], &gainDbBuffer, &gainBuffer })
        v->assign ((size_t) blockSize, 0.0f);

    hitBuffer.assign ((size_t) blockSize, 0);
    reset();
}

// Drops a running crossfade but keeps the mode.
void StereoShaper::reset()
{
    for (auto& d : detectors)
        d.reset();

    fadeRemaining = 0;
    linkedRan = false;
    // Gives the shown arrays valid pointers before the first analyse.
    showGains (mode, 0);
}

void StereoShaper::startRun (bool afterSilence) noexcept
{
    // Remembered for analyse, which may reset a new mode's detectors in the first block and must
    // then repeat this choice.
    runAfterSilence = afterSilence;

    for (auto& d : detectors)
    {
        if (afterSilence)
            d.startAfterSilence();
        else
            d.requestWarmStart();
    }
}

// Asks every detector, not just the current mode's, because the previous mode may still be fading
// out.
void StereoShaper::requestWarmStart() noexcept
{
    for (auto& d : detectors)
        d.requestWarmStart();
}

// Each mode owns its detectors, so that two modes can run side by side during a crossfade. A null
// second means that one detector serves both channels.
StereoShaper::Pair StereoShaper::detectorsOf (StereoMode m) noexcept
{
    switch (m)
    {
        case StereoMode::dual:    return { &detectors[1], &detectors[2] };
        case StereoMode::midSide: return { &detectors[3], &detectors[4] };
        case StereoMode::linked:  break;
    }

    return { &detectors[0], nullptr };
}

// Needs at least one heard channel. A mode requested during a crossfade waits: going from linked
// to dual and then quickly to mid/side first completes the fade to dual, and the next analyse that
// still asks for mid/side starts the second fade.
void StereoShaper::analyse (const float* const* heard, int numHeard, int numChannels, int numSamples,
                            StereoMode requested, const HitDetector::Settings& settings, bool firstBlock) noexcept
{
    // A single audio channel has no pair to split, so it is always linked.
    const auto wanted = numChannels > 1 ? requested : StereoMode::linked;

    if (wanted != mode && fadeRemaining == 0)
    {
        // The new mode's detectors start afresh (reset asks for the warm start); a first block
        // starts them as the run starts.
        const auto [first, second] = detectorsOf (wanted);

        for (auto* d : { first, second })
        {
            if (d == nullptr)
                continue;

            d->reset();

            if (firstBlock && runAfterSilence)
                d->startAfterSilence();
        }

        // In a first block the new mode takes over at once; later it has to fade in from the old
        // one.
        if (! firstBlock)
        {
            fadingFrom = mode;
            fadeRemaining = fadeLength;
        }

        mode = wanted;
    }

    const auto fading = fadeRemaining > 0;
    analyseMode (mode, heard, numHeard, numSamples, settings);

    // The old mode's gains must stay current too, as apply shapes a copy of the audio with them.
    if (fading)
        analyseMode (fadingFrom, heard, numHeard, numSamples, settings);

    // True when the linked detector has processed this block, be it as the current mode or as the
    // one fading out.
    linkedRan = mode == StereoMode::linked || (fading && fadingFrom == StereoMode::linked);
    showGains (mode, numSamples);
}

void StereoShaper::analyseMode (StereoMode m, const float* const* heard, int numHeard, int numSamples,
                                const HitDetector::Settings& settings) noexcept
{
    const auto [first, second] = detectorsOf (m);

    if (second == nullptr)
    {
        first->process (heard, numHeard, numSamples, settings);
        return;
    }

    // Each detector hears one channel; a mono key drives both.
    const float* a = heard[0];
    const float* b = heard[numHeard - 1];

    // A mono key skips the encoding: its side would be zero, leaving the side detector with
    // nothing to hear.
    if (m == StereoMode::midSide && numHeard > 1)
    {
        auto* mid = midSide[0].data();
        auto* side = midSide[1].data();

        for (int i = 0; i < numSamples; ++i)
        {
            mid[i] = (heard[0][i] + heard[1][i]) * 0.5f;
            side[i] = (heard[0][i] - heard[1][i]) * 0.5f;
        }

        a = mid;
        b = side;
    }

    HitDetector::processPair (*first, a, *second, b, numSamples, settings);
}

bool StereoShaper::isUnity (StereoMode m) noexcept
{
    const auto [first, second] = detectorsOf (m);
    return first->gainIsUnity() && (second == nullptr || second->gainIsUnity());
}

// Call after analyse for the same samples, with at most two channels.
void StereoShaper::apply (float* const* channels, int numChannels, int numSamples, const float* mix, bool mixSteady,
                          const float* output, bool outputSteady) noexcept
{
    if (fadeRemaining <= 0)
    {
        applyMode (mode, channels, numChannels, numSamples, mix, mixSteady, output, outputSteady);
        return;
    }

    // Both modes shape the same delayed audio; the output moves from the old one's to the new
    // one's along a straight line.
    float* old[2] = { faded[0].data(), faded[1].data() };

    // The copy has to be taken before the new mode overwrites the channels in place.
    for (int ch = 0; ch < numChannels; ++ch)
        std::copy (channels[ch], channels[ch] + numSamples, old[ch]);

    applyMode (fadingFrom, old, numChannels, numSamples, mix, mixSteady, output, outputSteady);
    applyMode (mode, channels, numChannels, numSamples, mix, mixSteady, output, outputSteady);

    // With a fade of 960 samples and 704 remaining, 256 are done and this block starts at 257/960.
    // The clamp holds the new mode at full level when the fade ends inside the block.
    const auto done = fadeLength - fadeRemaining;
    const auto step = 1.0f / (float) fadeLength;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* data = channels[ch];
        const auto* from = old[ch];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto t = std::min ((float) (done + i + 1) * step, 1.0f);
            data[i] = from[i] + (data[i] - from[i]) * t;
        }
    }

    fadeRemaining = std::max (0, fadeRemaining - numSamples);
}

void StereoShaper::applyMode (StereoMode m, float* const* channels, int numChannels, int numSamples, const float* mix,
                              bool mixSteady, const float* output, bool outputSteady) noexcept
{
    // With every gain at exactly 1 and Output at 0 dB the audio passes untouched, bit for bit.
    const auto plain = mixSteady && outputSteady && output[0] == 1.0f;
    const auto [first, second] = detectorsOf (m);

    if (m == StereoMode::midSide && numChannels > 1)
    {
        // Skipping is decided for the pair, because either gain reaches both channels. Encoding
        // and decoding at unity could still change the last bits through rounding.
        if (! (plain && isUnity (m)))
            kelvo::WideLoops::run<ShapeMidSide> (numSamples, channels[0], channels[1], first->getGains(), second->getGains(),
                                                 numSamples, mix, mixSteady, output, outputSteady);
        return;
    }

    for (int ch = 0; ch < numChannels; ++ch)
    {
        // The linked detector serves both channels; in dual mode the right channel takes the
        // second. Each channel is skipped on its own, so an idle left passes untouched while the
        // right is shaped.
        const auto* d = (second != nullptr && ch > 0) ? second : first;

        if (! (plain && d->gainIsUnity()))
            kelvo::WideLoops::run<ShapeChannel> (numSamples, channels[ch], d->getGains(), numSamples, mix, mixSteady, output, outputSteady);
    }
}

// One detector's arrays are shown directly, without a copy. A pair is merged: the gain further
// from 0 dB wins, so -3 and +2 show -3, a tie takes the first, and a hit in either counts.
void StereoShaper::showGains (StereoMode m, int numSamples) noexcept
{
    const auto [first, second] = detectorsOf (m);

    if (second == nullptr)
    {
        shownGainDb = first->getGainDb();
        shownGain = first->getGains();
        shownHits = first->getHits();
        return;
    }

    const auto* dbA = first->getGainDb();
    const auto* dbB = second->getGainDb();
    const auto* hA = first->getHits();
    const auto* hB = second->getHits();
    auto* db = gainDbBuffer.data();
    auto* hits = hitBuffer.data();

    // Separate plain loops, so that each runs vectorised.
    for (int i = 0; i < numSamples; ++i)
        db[i] = std::abs (dbB[i]) > std::abs (dbA[i]) ? dbB[i] : dbA[i];

    for (int i = 0; i < numSamples; ++i)
        hits[i] = (std::uint8_t) (hA[i] | hB[i]);

    shownGainDb = db;
    shownGain = nullptr; // only the display of a Mix below 100 % needs it
    shownHits = hits;
    shownLength = numSamples;
}

// Builds the pair's linear gains on the first call after analyse and keeps them until the next
// one. A null shownGain occurs only in a mode with two detectors, so second is valid here.
const float* StereoShaper::getGains() noexcept
{
    if (shownGain == nullptr)
    {
        const auto [first, second] = detectorsOf (mode);
        const auto* dbA = first->getGainDb();
        const auto* gA = first->getGains();
        const auto* gB = second->getGains();
        auto* gain = gainBuffer.data();

        for (int i = 0; i < shownLength; ++i)
            gain[i] = shownGainDb[i] == dbA[i] ? gA[i] : gB[i];

        shownGain = gain;
    }

    return shownGain;
}

} // namespace ploom
