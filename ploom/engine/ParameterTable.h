#pragma once

// The product's parameters, defined once: IDs, names, ranges and defaults, in layout order.
// The layout, the engine's settings, the factory presets and the tests all read them here.
namespace ploom::ParameterTable
{

struct Range
{
    const char* id;
    const char* name;
    float minimum, maximum, defaultValue;

    constexpr float limit (float value) const noexcept
    {
        return value < minimum ? minimum : (value > maximum ? maximum : value);
    }
};

struct Switch
{
    const char* id;
    const char* name;
    bool defaultValue;
};

inline constexpr Range attack { "attack", "Attack", -100.0f, 100.0f, 0.0f };            // percent
inline constexpr Range sustain { "sustain", "Sustain", -100.0f, 100.0f, 0.0f };         // percent
inline constexpr Range speed { "speed", "Speed", 2.0f, 60.0f, 15.0f };                  // ms, logarithmic
inline constexpr Range length { "length", "Length", 40.0f, 1500.0f, 250.0f };           // ms, logarithmic
inline constexpr Switch clip { "clip", "Soft Clip", false };
inline constexpr Range mix { "mix", "Mix", 0.0f, 100.0f, 100.0f };                      // percent
inline constexpr Range output { "output", "Output", -24.0f, 24.0f, 0.0f };              // dB
inline constexpr Range lookahead { "lookahead", "Lookahead", 0.0f, 5.0f, 0.0f };        // ms, not automatable
inline constexpr Switch clipGuard { "clipGuard", "Clip Guard", false };

// Every ID once, in layout order (the framework appends "bypass" after these).
inline constexpr const char* ids[] { attack.id, sustain.id, speed.id, length.id, clip.id,
                                     mix.id, output.id, lookahead.id, clipGuard.id };

} // namespace ploom::ParameterTable
