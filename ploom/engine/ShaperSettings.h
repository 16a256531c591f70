#pragma once

#include "ploom/engine/ParameterTable.h"

namespace ploom
{

// How the detection and the gain treat the two channels, in the "stereo" parameter's order.
enum class StereoMode
{
    linked,  // one detector and one gain for both
    dual,    // one each for left and right
    midSide  // one each for mid and side
};

// The engine's view of the product's parameters, in plain units, read once per processed
// block. Kept apart from the parameter tree so tests and the benchmark can drive the engine
// directly.
struct ShaperSettings
{
    float attack = ParameterTable::attack.defaultValue;       // percent
    float sustain = ParameterTable::sustain.defaultValue;     // percent
    float speedMs = ParameterTable::speed.defaultValue;
    float lengthMs = ParameterTable::length.defaultValue;
    float mix = ParameterTable::mix.defaultValue;             // percent
    float outputDb = ParameterTable::output.defaultValue;
    float lookaheadMs = ParameterTable::lookahead.defaultValue;
    bool softClip = ParameterTable::clip.defaultValue;
    bool clipGuard = ParameterTable::clipGuard.defaultValue;
    float focusLowHz = ParameterTable::focusLow.defaultValue;   // detector high-pass; off at its minimum
    float focusHighHz = ParameterTable::focusHigh.defaultValue; // detector low-pass; off at its maximum
    bool externalKey = ParameterTable::key.defaultIndex == 1;   // the key input drives the detector
    StereoMode stereo = (StereoMode) ParameterTable::stereo.defaultIndex;

    // Every value inside its parameter's range; a value that is not finite takes the
    // parameter's default, so no host value can put NaN or infinity into the audio.
    ShaperSettings sanitised() const noexcept;

    // Every field equal (a NaN never is).
    bool operator== (const ShaperSettings&) const noexcept;
    bool operator!= (const ShaperSettings& other) const noexcept { return ! (*this == other); }
};

} // namespace ploom
