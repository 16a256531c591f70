#include "ploom/engine/FocusFilter.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

namespace ploom
{

namespace
{
constexpr double glideSeconds = 0.05;
constexpr double jumpOctaves = 0.5;
constexpr float lowestHz = 10.0f;
constexpr double butterworthDamping = 1.4142135623730951; // 1 / Q with Q = 1 / sqrt 2
} // namespace

FocusFilter::FocusFilter (Kind filterKind, float offAtHz)
    : kind (filterKind), offHz (offAtHz), cornerHz (offAtHz), targetHz (offAtHz)
{
}

void FocusFilter::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    highestHz = (float) (0.45 * sampleRate); // a corner near Nyquist would not be a corner
    stepsPerGlide = std::max (1, (int) std::lround (glideSeconds * sampleRate / stepLength));
    reset();
}

void FocusFilter::reset()
{
    std::memset (state, 0, sizeof (state));
    finishGlide();
    entering = engaged && kind == Kind::lowPass;
    setCorner (cornerHz);
}

void FocusFilter::finishGlide() noexcept
{
    if (remainingSteps == 0)
        return;

    remainingSteps = 0;
    setCorner (targetHz);

    if (leaving)
    {
        engaged = false;
        leaving = false;
        std::memset (state, 0, sizeof (state));
    }
}

bool FocusFilter::wouldChange (bool on, float hz) const noexcept
{
    if (! engaged)
        return on;

    const auto target = on ? std::clamp (hz, lowestHz, highestHz) : std::clamp (offHz, lowestHz, highestHz);
    return target != targetHz || leaving == on;
}

bool FocusFilter::setTarget (bool on, float hz) noexcept
{
    const auto off = std::clamp (offHz, lowestHz, highestHz);
    const auto target = on ? std::clamp (hz, lowestHz, highestHz) : off;

    if (! engaged)
    {
        if (! on)
            return false;

        // Enters at its "Off" end, from where it changes the sound least, with the state of a
        // filter that has been there all along: a low-pass starts from the input it sees, so
        // that what the detector hears does not drop to nothing for a sample.
        engaged = true;
        entering = kind == Kind::lowPass;
        std::memset (state, 0, sizeof (state));
        cornerHz = off;
        setCorner (cornerHz);
        targetHz = cornerHz;
    }

    leaving = ! on;

    if (target == targetHz)
        return false;

    targetHz = target;

    // A small move (a knob turned, automation) glides. A jump (a preset, a reset, a step in the
    // automation) goes at once: gliding would only spread the same change of level over 50 ms.
    if (std::abs (std::log2 ((double) target / (double) cornerHz)) > jumpOctaves)
    {
        remainingSteps = 1;
        finishGlide();
        return true;
    }

    stepRatio = (float) std::pow ((double) target / (double) cornerHz, 1.0 / stepsPerGlide);
    remainingSteps = stepsPerGlide;
    samplesToStep = 0;
    return false;
}

void FocusFilter::setCorner (float hz) noexcept
{
    cornerHz = hz;

    const auto g = std::tan (3.141592653589793 * (double) hz / sampleRate);
    const auto r = butterworthDamping;
    const auto a1 = 1.0 / (1.0 + g * (g + r));
    const auto a2 = g * a1;
    const auto a3 = g * a2;

    k.a11 = (float) (2.0 * a1 - 1.0);
    k.a12 = (float) (-2.0 * a2);
    k.a21 = (float) (2.0 * a2);
    k.a22 = (float) (1.0 - 2.0 * a3);
    k.b1 = (float) (2.0 * a2);
    k.b2 = (float) (2.0 * a3);

    if (kind == Kind::lowPass)
    {
        k.c1 = (float) a2;
        k.c2 = (float) (1.0 - a3);
        k.d = (float) a3;
    }
    else
    {
        k.c1 = (float) (-r * a1 - a2);
        k.c2 = (float) (r * a2 - 1.0 + a3);
        k.d = (float) (1.0 - r * a2 - a3);
    }
}

void FocusFilter::process (const float* const* in, float* const* out, int numChannels, int numSamples) noexcept
{
    numChannels = std::min (numChannels, 2);

    if (entering && numSamples > 0)
    {
        // A low-pass at rest on a constant input holds it in its second state.
        entering = false;
        for (int ch = 0; ch < numChannels; ++ch)
            state[ch][1] = in[ch][0];
    }

    for (int done = 0; done < numSamples;)
    {
        if (! engaged)
        {
            for (int ch = 0; ch < numChannels; ++ch)
                if (out[ch] != in[ch])
                    std::memcpy (out[ch] + done, in[ch] + done, sizeof (float) * (size_t) (numSamples - done));
            return;
        }

        if (remainingSteps == 0)
        {
            const float* from[2] = { in[0] + done, in[numChannels - 1] + done };
            float* to[2] = { out[0] + done, out[numChannels - 1] + done };
            processSteady (from, to, numChannels, numSamples - done);
            return;
        }

        if (samplesToStep == 0)
        {
            --remainingSteps;
            setCorner (remainingSteps == 0 ? targetHz : cornerHz * stepRatio);
            samplesToStep = stepLength;
        }

        const auto length = std::min (samplesToStep, numSamples - done);
        const float* from[2] = { in[0] + done, in[numChannels - 1] + done };
        float* to[2] = { out[0] + done, out[numChannels - 1] + done };
        processSteady (from, to, numChannels, length);
        samplesToStep -= length;
        done += length;

        // Arrived at its "Off" end: out of the path from the next sample on.
        if (remainingSteps == 0 && samplesToStep == 0 && leaving)
        {
            engaged = false;
            leaving = false;
            std::memset (state, 0, sizeof (state));
        }
    }
}

void FocusFilter::processSteady (const float* const* in, float* const* out, int numChannels, int numSamples) noexcept
{
    const auto c = k;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto s1 = state[ch][0], s2 = state[ch][1];
        const auto* x = in[ch];
        auto* y = out[ch];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto v = x[i];
            y[i] = c.c1 * s1 + c.c2 * s2 + c.d * v;
            const auto n1 = c.a11 * s1 + c.a12 * s2 + c.b1 * v;
            const auto n2 = c.a21 * s1 + c.a22 * s2 + c.b2 * v;
            s1 = n1;
            s2 = n2;
        }

        state[ch][0] = s1;
        state[ch][1] = s2;
    }
}

double FocusFilter::magnitudeAt (double hz) const noexcept
{
    if (! engaged)
        return 1.0;

    // H(z) = C (zI - A)^-1 B + D
    const auto z = std::polar (1.0, 2.0 * 3.141592653589793 * hz / sampleRate);
    const std::complex<double> m11 = z - (double) k.a11, m12 = -(double) k.a12;
    const std::complex<double> m21 = -(double) k.a21, m22 = z - (double) k.a22;
    const auto det = m11 * m22 - m12 * m21;
    const auto x1 = (m22 * (double) k.b1 - m12 * (double) k.b2) / det;
    const auto x2 = (m11 * (double) k.b2 - m21 * (double) k.b1) / det;
    return std::abs ((double) k.c1 * x1 + (double) k.c2 * x2 + (double) k.d);
}

} // namespace ploom
