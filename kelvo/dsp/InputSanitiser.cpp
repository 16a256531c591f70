#include "kelvo/dsp/InputSanitiser.h"

#include "kelvo/dsp/WideLoops.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace kelvo
{

namespace
{
    constexpr float sanitiseLimit = 1000000.0f;

    // Whether any sample needs sanitising: not finite, beyond the limit, subnormal or a negative
    // zero (which becomes +0). A branch-free scan of the bits that the compiler vectorises, so
    // that clean audio (nearly all of it) costs a fraction of a nanosecond per sample.
    struct NeedsSanitising
    {
        static KELVO_KERNEL void run (const float* data, int numSamples, bool* result) noexcept
        {
            constexpr std::uint32_t smallestNormal = 0x00800000u;
            std::uint32_t limitBits;
            std::memcpy (&limitBits, &sanitiseLimit, sizeof (limitBits));

            std::uint32_t found = 0;

            for (int i = 0; i < numSamples; ++i)
            {
                std::uint32_t bits;
                std::memcpy (&bits, data + i, sizeof (bits));
                const auto magnitude = bits & 0x7fffffffu;
                found |= (std::uint32_t) ((magnitude - smallestNormal) > (limitBits - smallestNormal)) & (std::uint32_t) (bits != 0);
            }

            *result = found != 0;
        }
    };

    bool needsSanitising (const float* data, int numSamples) noexcept
    {
        bool result = false;
        WideLoops::run<NeedsSanitising> (numSamples, data, numSamples, &result);
        return result;
    }
} // namespace

void sanitiseInput (juce::AudioBuffer<float>& buffer) noexcept
{
    constexpr float limit = sanitiseLimit;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);

        if (! needsSanitising (data, buffer.getNumSamples()))
            continue;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = data[i];

            if (! std::isfinite (x))
                data[i] = 0.0f;
            else if (std::abs (x) > limit)
                data[i] = std::copysign (limit, x);
            else if (std::abs (x) < std::numeric_limits<float>::min())
                data[i] = 0.0f; // subnormal: the dry path would copy it through to the host as it is
        }
    }
}

} // namespace kelvo
