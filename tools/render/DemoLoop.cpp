/*
 * Builds the drum loop for the demo, from recorded samples when the kit can be read and by
 * synthesis when it gives an error. The synthesis walks the beats at 112 bpm in bars of four, adds
 * kick, snare and hat hits into one stereo buffer, then puts echoes on the whole mix and scales
 * its peak to -6 dB. The snare and the hats draw their noise from one shared random generator, so
 * the order of the hits is part of the sound: adding or moving one changes the noise of those
 * after it.
 */
#include "DemoLoop.h"

#include "DrumKitLoop.h"

#include <cmath>

namespace ploom::render
{

namespace
{
    constexpr double twoPi = 6.283185307179586;

    // Adds one voice into both channels, panned by gains.
    template <typename Voice>
    void addHit (juce::AudioBuffer<float>& out, int start, int length, float left, float right, Voice&& voice)
    {
        // A hit is cut at the end of the buffer, and one that starts beyond it adds nothing, so
        // the callers need no bounds check. The voice is called once per sample in ascending
        // order, which matters because the voices carry phase and filter state from one call to
        // the next.
        const auto end = juce::jmin (out.getNumSamples(), start + length);

        for (int i = start; i < end; ++i)
        {
            const auto v = voice (i - start);
            out.addSample (0, i, v * left);
            out.addSample (1, i, v * right);
        }
    }

    void addKick (juce::AudioBuffer<float>& out, int start, double rate, float level)
    {
        double phase = 0.0;
        addHit (out, start, (int) (0.6 * rate), level, level, [&] (int n)
        {
            const auto t = n / rate;
            const auto freq = 48.0 + 110.0 * std::exp (-t / 0.035);
            // The pitch falls from 158 Hz at the onset towards 48 Hz, so the phase has to be
            // summed step by step; multiplying the current frequency by t would give another
            // sweep.
            phase += twoPi * freq / rate;
            const auto body = std::sin (phase) * std::exp (-t / 0.28);
            const auto click = std::exp (-t / 0.0015) * 0.6;
            return (float) (body + click);
        });
    }

    void addSnare (juce::AudioBuffer<float>& out, int start, double rate, float level, juce::Random& random)
    {
        double phase = 0.0, low = 0.0;
        addHit (out, start, (int) (0.45 * rate), level * 0.9f, level, [&] (int n)
        {
            const auto t = n / rate;
            phase += twoPi * 185.0 / rate;
            const auto body = std::sin (phase) * std::exp (-t / 0.05) * 0.7;
            const auto white = random.nextFloat() * 2.0 - 1.0;
            low += 0.35 * (white - low); // keep the crack and lose only the fizz
            const auto noise = (white - 0.5 * low) * (0.8 * std::exp (-t / 0.012) + 0.35 * std::exp (-t / 0.16));
            return (float) (body + noise);
        });
    }

    void addHat (juce::AudioBuffer<float>& out, int start, double rate, float level, double decay, float pan, juce::Random& random)
    {
        double previous = 0.0;
        // Six time constants, where the envelope is down to about 0.25 %: a decay of 0.018 s lasts
        // 108 ms, one of 0.09 s lasts 540 ms.
        addHit (out, start, (int) (decay * 6.0 * rate), level * (1.0f - pan), level * (1.0f + pan), [&] (int n)
        {
            const auto t = n / rate;
            const auto white = random.nextFloat() * 2.0 - 1.0;
            const auto high = white - previous; // first difference: a bright, thin hiss
            previous = white;
            return (float) (high * std::exp (-t / decay) * 0.5);
        });
    }

    // A few sparse decaying echoes give the hits a tail for Sustain to work on.
    void addRoom (juce::AudioBuffer<float>& audio, double rate)
    {
        const int taps[] = { (int) (0.023 * rate), (int) (0.041 * rate), (int) (0.067 * rate), (int) (0.089 * rate) };
        const float gains[] = { 0.22f, 0.16f, 0.11f, 0.08f };

        // The echoes read from this copy, since reading the buffer being written would make echoes
        // of echoes.
        juce::AudioBuffer<float> dry (audio);

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (size_t k = 0; k < std::size (taps); ++k)
            {
                // The right channel's echoes come 3.1 ms after the left's, 148 samples at 48 kHz,
                // so the two sides differ.
                const auto tap = taps[k] + (int) (ch * 0.0031 * rate);
                for (int i = tap; i < audio.getNumSamples(); ++i)
                    audio.addSample (ch, i, dry.getSample (ch, i - tap) * gains[k]);
            }
    }
} // namespace

juce::AudioBuffer<float> synthesiseDemoLoop (double sampleRate, double seconds, int seed)
{
    juce::AudioBuffer<float> out (2, juce::jmax (1, (int) std::lround (seconds * sampleRate)));
    out.clear();

    juce::Random random (seed);
    const auto beat = 60.0 / 112.0 * sampleRate; // 112 bpm
    // The extra beat covers the partial one at the end: 8 s at 48 kHz hold 14.93 beats, which
    // gives 15.
    const auto beats = (int) (out.getNumSamples() / beat) + 1;

    for (int b = 0; b < beats; ++b)
    {
        // Rounded from the exact position each time, so rounding errors do not add up over the
        // loop.
        const auto at = [&] (double fraction) { return (int) std::lround ((b + fraction) * beat); };
        const auto inBar = b % 4;

        if (inBar == 0 || inBar == 2)
            addKick (out, at (0.0), sampleRate, 0.85f);
        if (inBar == 2 && (b / 4) % 2 == 1)
            addKick (out, at (0.75), sampleRate, 0.55f);
        if (inBar == 1 || inBar == 3)
            addSnare (out, at (0.0), sampleRate, 0.6f, random);

        for (int e = 0; e < 2; ++e)
        {
            const auto open = (inBar == 3 && e == 1);
            addHat (out, at (e * 0.5), sampleRate, e == 0 ? 0.28f : 0.18f, open ? 0.09 : 0.018, 0.3f, random);
        }
    }

    addRoom (out, sampleRate);

    // Leave headroom so that the shaped demo has room to grow.
    const auto peak = juce::jmax (out.getMagnitude (0, 0, out.getNumSamples()), out.getMagnitude (1, 0, out.getNumSamples()));
    if (peak > 0.0f)
        out.applyGain (juce::Decibels::decibelsToGain (-6.0f) / peak);

    return out;
}

DemoLoop makeDemoLoop (const juce::File& kitFolder)
{
    DemoLoop demo;
    const auto error = DrumKitLoop::build (kitFolder, demo.loop);

    if (error.isEmpty())
    {
        demo.source = "recorded drums from the Colombo acoustic kit by Marcos Guglielmetti (Debian's hydrogen-drumkits, GPL)";
        return demo;
    }

    demo.source = "synthesised drums, since " + error + "; install Debian's hydrogen-drumkits for recorded ones";
    // build sets its result only after the kit's samples have passed its checks, so the loop is
    // still untouched here.
    demo.loop.sampleRate = 48000.0;
    demo.loop.audio = synthesiseDemoLoop (demo.loop.sampleRate);
    return demo;
}

} // namespace ploom::render
