/*
 * Generates test input for audio processors, from drum-like noise to NaN, infinities and
 * subnormals, and offers random parameter settings and a search for subnormal output. The signals
 * follow the stream position, so the hits and inserted samples continue across block borders; the
 * noise itself comes from the caller's generator.
 */
#include "support/HostSignal.h"

#include <cmath>
#include <limits>

namespace kelvo::test
{

const char* nameOf (HostSignal signal)
{
    switch (signal)
    {
        case HostSignal::noiseBursts: return "noise bursts";
        case HostSignal::dc:          return "DC";
        case HostSignal::notANumber:  return "NaN";
        case HostSignal::infinities:  return "±Inf";
        case HostSignal::hugeValues:  return "±1e30";
        case HostSignal::subnormals:  return "subnormals";
        case HostSignal::silence:     return "silence";
    }

    // Reached only by a value outside the enum. With no default case, compilers can warn about a
    // missing name.
    return "?";
}

void fillHostSignal (juce::AudioBuffer<float>& block, HostSignal signal, juce::int64 position, double sampleRate, juce::Random& random)
{
    // A quarter of a second: 12000 samples at 48000 Hz. The minimum of 1 keeps the modulo below
    // from dividing by zero.
    const auto spacing = juce::jmax ((juce::int64) 1, (juce::int64) (0.25 * sampleRate));
    constexpr auto inf = std::numeric_limits<float>::infinity();

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        const auto n = position + i;
        const auto t = (float) ((double) (n % spacing) / sampleRate);
        // Falls from about 0.9 at the hit with a 30 ms time constant, down to a noise floor of
        // 0.003.
        const auto burst = 0.9f * std::exp (-t / 0.03f) + 0.003f;

        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            auto x = (random.nextFloat() * 2.0f - 1.0f) * burst;

            switch (signal)
            {
                case HostSignal::noiseBursts: break;
                case HostSignal::dc:          x = ch == 0 ? 0.7f : -0.4f; break;
                // Comparing with ch staggers the channels: channel 0 is hit at 0 and 37, channel 1
                // at 1 and 38.
                case HostSignal::notANumber:  if (n % 37 == ch) x = std::numeric_limits<float>::quiet_NaN(); break;
                // n / 29 numbers the hits, so signs alternate: channel 0 gets +Inf at 0 and -Inf
                // at 29.
                case HostSignal::infinities:  if (n % 29 == ch) x = (n / 29) % 2 == 0 ? inf : -inf; break;
                case HostSignal::hugeValues:  if (n % 17 == ch) x = (n / 17) % 2 == 0 ? 1.0e30f : -1.0e30f; break;
                // The factor is 1 to 2^20, below the 2^23 at which floats become normal, and never
                // zero.
                case HostSignal::subnormals:  x = (random.nextBool() ? 1.0f : -1.0f) * std::numeric_limits<float>::denorm_min() * (float) (1 + random.nextInt (1 << 20)); break;
                case HostSignal::silence:     x = 0.0f; break;
            }

            block.setSample (ch, i, x);
        }
    }
}

void setRandomParameters (juce::AudioProcessor& processor, juce::Random& random, bool includeBypass)
{
    // A processor without a bypass parameter returns null here, so all its parameters are set.
    for (auto* parameter : processor.getParameters())
        if (includeBypass || parameter != processor.getBypassParameter())
            parameter->setValueNotifyingHost (random.nextFloat());
}

bool hasSubnormals (const juce::AudioBuffer<float>& audio)
{
    for (int ch = 0; ch < audio.getNumChannels(); ++ch)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (std::fpclassify (audio.getSample (ch, i)) == FP_SUBNORMAL)
                return true;

    return false;
}

} // namespace kelvo::test
