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

struct Choice
{
    const char* id;
    const char* name;
    const char* const* choices;
    int numChoices;
    int defaultIndex;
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

// Added in 1.1, after "bypass". Each filter is out of the detector's path at its "Off" end.
inline constexpr Range focusLow { "focusLow", "Low Cut", 20.0f, 10000.0f, 20.0f };       // Hz, logarithmic; off at 20 Hz
inline constexpr Range focusHigh { "focusHigh", "High Cut", 100.0f, 20000.0f, 20000.0f }; // Hz, logarithmic; off at 20 kHz
inline constexpr const char* keyChoices[] { "Internal", "External" };
inline constexpr Choice key { "key", "Key", keyChoices, 2, 0 };
// Also added in 1.1: how the detection and the gain treat the two channels.
inline constexpr const char* stereoChoices[] { "Linked", "Dual", "Mid/Side" };
inline constexpr Choice stereo { "stereo", "Stereo", stereoChoices, 3, 0 };

// The log range's ends come back from a normalised 0 or 1 within a few units in the last place.
inline constexpr bool focusLowIsOff (float hz) noexcept { return hz <= focusLow.minimum * 1.0001f; }
inline constexpr bool focusHighIsOff (float hz) noexcept { return hz >= focusHigh.maximum * 0.9999f; }

// Every ID once, in layout order. The framework's "bypass" follows the first nine; IDs added
// later come after it, so that no released parameter ever moves.
inline constexpr const char* ids[] { attack.id, sustain.id, speed.id, length.id, clip.id,
                                     mix.id, output.id, lookahead.id, clipGuard.id };
inline constexpr const char* laterIds[] { focusLow.id, focusHigh.id, key.id, stereo.id };

} // namespace ploom::ParameterTable
