#pragma once

#include <cstdint>
#include <cstring>

// Branch-free, table-free approximations for the engine's per-sample level maths. They are
// plain arithmetic on floats and their bit patterns, so loops built from them vectorise, and
// every lane computes exactly what the scalar code computes: results never depend on how
// the audio was split into blocks. Accuracy is about a part in 1e7, far inside the 0.001 dB
// that the engine allows itself against the exact formulas.
namespace ploom::fastmath
{

inline std::int32_t bitsOf (float x) noexcept
{
    std::int32_t i;
    std::memcpy (&i, &x, sizeof (i));
    return i;
}

inline float floatOf (std::int32_t i) noexcept
{
    float x;
    std::memcpy (&x, &i, sizeof (x));
    return x;
}

// log2 of a positive, normal float.
inline float log2 (float x) noexcept
{
    // Split x = 2^e * m with m in [sqrt(0.5), sqrt(2)), then log2(m) from the series of
    // atanh((m - 1) / (m + 1)), which converges fast on that interval.
    constexpr std::int32_t sqrtHalfBits = 0x3f3504f3;
    const auto bits = bitsOf (x);
    const auto e = (bits - sqrtHalfBits) >> 23;
    const auto m = floatOf (bits - e * (1 << 23));

    const auto t = (m - 1.0f) / (m + 1.0f);
    const auto t2 = t * t;
    constexpr float c1 = 2.8853900817779268f;  // 2 / ln 2
    constexpr float c3 = 0.96179669392597560f; // 2 / (3 ln 2)
    constexpr float c5 = 0.57707801635558536f;
    constexpr float c7 = 0.41219858311113240f; // the next term is below 5e-8
    return (float) e + t * (c1 + t2 * (c3 + t2 * (c5 + t2 * c7)));
}

// 2^x for -126 <= x <= 126. Callers keep to that range themselves: a clamp in here would
// stop GCC from vectorising the loops that use it.
inline float exp2 (float x) noexcept
{
    // Adding 1.5 * 2^23 rounds to an integer, which then sits in the low mantissa bits: no
    // float-to-int conversion, so loops of this stay branch-free and vectorise.
    constexpr float roundingMagic = 12582912.0f;
    const auto shifted = x + roundingMagic;
    const auto n = bitsOf (shifted) - bitsOf (roundingMagic);
    const auto f = x - (shifted - roundingMagic); // -0.5 .. 0.5

    // Taylor series of e^(f ln 2) to degree 6 (relative error below 1.3e-7).
    constexpr float k1 = 0.69314718055994531f;
    constexpr float k2 = 0.24022650695910071f;
    constexpr float k3 = 0.055504108664821580f;
    constexpr float k4 = 0.0096181291076284772f;
    constexpr float k5 = 0.0013333558146428443f;
    constexpr float k6 = 0.00015403530393381609f;
    const auto p = 1.0f + f * (k1 + f * (k2 + f * (k3 + f * (k4 + f * (k5 + f * k6)))));

    return p * floatOf ((n + 127) << 23);
}

// tanh(x) for 0 <= x <= 40 (tanh is 1 in single precision from about 9 on).
inline float tanhPositive (float x) noexcept
{
    constexpr float minusTwoLog2e = -2.8853900817779268f;
    const auto e = exp2 (x * minusTwoLog2e);
    return (1.0f - e) / (1.0f + e);
}

// 20 * log10 (x) for a positive, normal x.
inline float decibels (float x) noexcept
{
    constexpr float dbPerOctave = 6.0205999132796239f; // 20 log10 (2)
    return dbPerOctave * log2 (x);
}

// 10^(dB / 20) for |dB| <= 750.
inline float gainFromDecibels (float db) noexcept
{
    constexpr float octavesPerDb = 0.16609640474436813f; // log2 (10) / 20
    return exp2 (db * octavesPerDb);
}

} // namespace ploom::fastmath
