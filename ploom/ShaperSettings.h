#pragma once

namespace ploom
{

// The engine's view of the product's parameters, in plain units, read once per processed
// block. Kept apart from the parameter tree so tests and the benchmark can drive the engine
// directly.
struct ShaperSettings
{
    float attack = 0.0f;       // percent, -100..100
    float sustain = 0.0f;      // percent, -100..100
    float speedMs = 15.0f;     // 2..60
    float lengthMs = 250.0f;   // 40..1500
    float mix = 100.0f;        // percent, 0..100
    float outputDb = 0.0f;     // -24..24
    float lookaheadMs = 0.0f;  // 0..5
    bool softClip = false;
    bool clipGuard = false;

    // Every value inside its parameter's range; a value that is not finite takes the
    // parameter's default, so no host value can put NaN or infinity into the audio.
    ShaperSettings sanitised() const noexcept;
};

} // namespace ploom
