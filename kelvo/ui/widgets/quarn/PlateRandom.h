#pragma once

#include <cstdint>

namespace kelvo::quarn
{

// The faceplate's own random sequence: a 32-bit linear congruential generator whose draws are
// the top 24 bits of the state as a float in [0, 1). A plate's texture depends only on its
// variant, so the same plate looks the same on every machine and every paint.
class PlateRandom
{
public:
    explicit PlateRandom (std::uint32_t seed) noexcept : state (seed) {}

    // The seed of a plate variant: 1234567 + variant x 2654435761 (mod 2^32).
    static std::uint32_t seedFor (int variant) noexcept;

    // Advances the state, then returns one draw in [0, 1).
    float next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float> (state >> 8) * (1.0f / 16777216.0f);
    }

    std::uint32_t state;
};

} // namespace kelvo::quarn
