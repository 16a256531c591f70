#pragma once

#include <cstdint>

namespace ploom
{

// One millisecond of engine activity, as the hit screen draws it.
struct SweepFrame
{
    float inputDb = -120.0f;  // peak-with-release of the engine's input, dBFS, floored at -120
    float outputDb = -120.0f; // the same measure on the engine's output
    float gainDb = 0.0f;      // the shaper's gain of largest magnitude in the frame, signed
    std::uint8_t hit = 0;     // 1 when a hit was detected on any sample of the frame
};

} // namespace ploom
