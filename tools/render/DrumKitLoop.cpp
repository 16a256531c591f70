/*
 * Mixes a four-bar drum loop from recorded samples. Each file is loaded, its onset and peak are
 * found, and the hits of a fixed pattern are then added into a stereo buffer at their places on a
 * grid of sixteenths. The buffer is sized from the same hits before the mixing starts, so the
 * mixing loop writes without bounds checks; both passes must agree on where a hit starts and how
 * long it may ring. An error leaves the caller's result untouched, because it is written only
 * after the checks.
 */
#include "DrumKitLoop.h"

#include <array>
#include <cmath>
#include <vector>

namespace ploom::render
{

namespace
{
    // The order matters: the values index sampleFiles and the loaded samples, pattern() reaches
    // hat2 and hat3 by counting up from hat1, and isHat takes everything from hat1 on as a hi-hat.
    enum Sound { kick, kickSoft, kickSofter, snare, snareDry, rimshot, hat1, hat2, hat3, openHat, numSounds };

    const std::array<const char*, numSounds> sampleFiles {
        "bassdrum-4mics-br-stereo-normal3.flac",
        "bassdrum-4mics-br-stereo-soft2.flac",
        "bassdrum-4mics-br-stereo-soft4.flac",
        "snare-opaque-normal-mic-normal_shot2.flac",
        "snare-opaque-2mics_normal-shot1.flac",
        "snare-opaque-normal-mic-rimshot2.flac",
        "hihat-closed-1.flac",
        "hihat-closed-4.flac",
        "hihat-closed-6.flac",
        "hihat-open-1.flac",
    };

    bool isHat (Sound s) { return s >= hat1; }

    struct Hit
    {
        int sixteenth;
        Sound sound;
        float gain;
    };

    std::vector<Hit> pattern()
    {
        std::vector<Hit> hits;

        for (int bar = 0; bar < DrumKitLoop::bars; ++bar)
        {
            const auto at = bar * 16;
            const auto even = bar % 2 == 0;
            const auto last = bar == DrumKitLoop::bars - 1;

            hits.push_back ({ at, kick, 1.0f });
            hits.push_back ({ at + 8, kick, 0.9f });
            // Even bars get a soft kick on sixteenth 10, odd bars a softer one on sixteenth 6.
            hits.push_back (even ? Hit { at + 10, kickSoft, 0.55f } : Hit { at + 6, kickSofter, 0.5f });
            hits.push_back ({ at + 4, even ? snare : snareDry, 0.8f });
            hits.push_back ({ at + 12, last ? rimshot : snare, 0.85f });

            // The closed hats take turns through three recordings so that neighbouring strokes
            // differ. The hats are added in order of time, which the search for the closing stroke
            // in build relies on.
            for (int eighth = 0; eighth < 8; ++eighth)
            {
                if (last && eighth == 7)
                    hits.push_back ({ at + 14, openHat, 0.4f });
                else
                    hits.push_back ({ at + 2 * eighth, (Sound) (hat1 + eighth % 3), eighth % 2 == 0 ? 0.4f : 0.28f });
            }
        }

        // The loop ends on the next downbeat, which also closes the open hat.
        hits.push_back ({ DrumKitLoop::bars * 16, kick, 1.0f });
        hits.push_back ({ DrumKitLoop::bars * 16, hat1, 0.4f });
        return hits;
    }

    // A recorded sample with its lead-in trimmed, so that the hit lands on the grid.
    struct Sample
    {
        juce::AudioBuffer<float> audio;
        int onset = 0;
        float peak = 0.0f;
    };

    Sample prepare (LoadedAudio&& loaded)
    {
        Sample s { std::move (loaded.audio) };

        for (int ch = 0; ch < s.audio.getNumChannels(); ++ch)
            s.peak = juce::jmax (s.peak, s.audio.getMagnitude (ch, 0, s.audio.getNumSamples()));

        // The first sample above -30 dB of the peak, less half a millisecond of lead-in.
        const auto threshold = s.peak * 0.03f;
        auto first = s.audio.getNumSamples();

        // Each channel is searched only up to the earliest onset found so far, so the result is
        // the earliest over the channels and they stay aligned with each other.
        for (int ch = 0; ch < s.audio.getNumChannels(); ++ch)
            for (int i = 0; i < first; ++i)
                if (std::abs (s.audio.getSample (ch, i)) >= threshold)
                {
                    first = i;
                    break;
                }

        // At 44100 Hz the lead-in is 22 samples; a hit that begins sooner than that starts at 0.
        s.onset = juce::jmax (0, first - (int) (0.0005 * loaded.sampleRate));
        return s;
    }
} // namespace

juce::File DrumKitLoop::defaultKitFolder()
{
    return juce::File ("/usr/share/hydrogen/data/drumkits/ColomboAcousticDrumkit");
}

juce::int64 DrumKitLoop::sampleAt (int sixteenth, double sampleRate)
{
    // A sixteenth lasts 15 / 100 = 0.15 s, so at 44100 Hz sixteenth 4 falls on sample 26460.
    // Counting from the start of the loop keeps rounding errors from adding up.
    return std::llround (sixteenth * 15.0 / beatsPerMinute * sampleRate);
}

juce::String DrumKitLoop::build (const juce::File& kitFolder, LoadedAudio& result)
{
    if (! kitFolder.isDirectory())
        return "the drum kit is not installed (no " + kitFolder.getFullPathName() + ")";

    std::array<Sample, numSounds> samples;
    double rate = 0.0;

    for (size_t i = 0; i < samples.size(); ++i)
    {
        LoadedAudio loaded;

        if (auto error = readAudioFile (kitFolder.getChildFile (sampleFiles[i]), loaded); error.isNotEmpty())
            return error;

        // The first file sets the rate, with 0.0 meaning none yet. Nothing is resampled, so a file
        // at another rate would play at the wrong pitch.
        if (rate == 0.0)
            rate = loaded.sampleRate;
        else if (loaded.sampleRate != rate)
            return "the drum kit's samples do not share one sample rate";

        samples[i] = prepare (std::move (loaded));

        // The mix divides by this peak, so it must be above zero.
        if (samples[i].peak <= 0.0f)
            return juce::String (sampleFiles[i]) + " is silent";
    }

    const auto hits = pattern();
    juce::int64 end = 0;

    // The longest tail decides the length, which need not be that of the last hit.
    for (const auto& hit : hits)
    {
        const auto& s = samples[(size_t) hit.sound];
        end = juce::jmax (end, sampleAt (hit.sixteenth, rate) + s.audio.getNumSamples() - s.onset);
    }

    if (end > std::numeric_limits<int>::max() / 2)
        return "the drum kit's samples are too long";

    result.sampleRate = rate;
    result.audio.setSize (2, (int) end);
    result.audio.clear();

    const auto chokeFade = (int) (0.01 * rate);

    for (size_t h = 0; h < hits.size(); ++h)
    {
        const auto& hit = hits[h];
        const auto& s = samples[(size_t) hit.sound];
        const auto start = (int) sampleAt (hit.sixteenth, rate);
        auto length = s.audio.getNumSamples() - s.onset;

        // The next stroke on the hi-hat closes an open one: it stops after a short fade.
        auto choke = length;
        // The open hat falls on sixteenth 62 and the next hat on 64, so at 44100 Hz it is choked
        // after 13230 samples and fades out over 441 more.
        if (hit.sound == openHat)
            for (auto next = h + 1; next < hits.size(); ++next)
                if (isHat (hits[next].sound) && hits[next].sixteenth > hit.sixteenth)
                {
                    choke = (int) sampleAt (hits[next].sixteenth, rate) - start;
                    length = juce::jmin (length, choke + chokeFade);
                    break;
                }

        // Dividing by the sample's own peak makes the pattern's gains comparable, however loud
        // each recording is.
        const auto gain = hit.gain / s.peak;

        for (int ch = 0; ch < 2; ++ch)
        {
            // A mono sample feeds both sides, as the right one falls back to its last channel.
            const auto* source = s.audio.getReadPointer (juce::jmin (ch, s.audio.getNumChannels() - 1), s.onset);
            auto* dest = result.audio.getWritePointer (ch, start);

            for (int i = 0; i < length; ++i)
            {
                // For a hit that is not choked, choke equals length and the fade stays at 1.
                const auto fade = i < choke ? 1.0f : 1.0f - (float) (i - choke) / (float) chokeFade;
                dest[i] += source[i] * gain * fade;
            }
        }
    }

    // The same headroom as the synthesised loop, so the shaped demo has room to grow.
    const auto peak = juce::jmax (result.audio.getMagnitude (0, 0, (int) end), result.audio.getMagnitude (1, 0, (int) end));
    result.audio.applyGain (juce::Decibels::decibelsToGain (-6.0f) / peak);
    return {};
}

} // namespace ploom::render
