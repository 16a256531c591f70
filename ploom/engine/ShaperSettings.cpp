/*
 * Brings settings into their parameters' ranges and compares two sets field by field.
 */
#include "ploom/engine/ShaperSettings.h"

#include <cmath>

namespace ploom
{

namespace
{
// The finite check has to come first: a NaN fails both comparisons in limit and would pass through
// unchanged. For speed, 100 becomes 60, while NaN or infinity becomes the default 15.
float limited (float value, const ParameterTable::Range& range) noexcept
{
    return std::isfinite (value) ? range.limit (value) : range.defaultValue;
}
} // namespace

ShaperSettings ShaperSettings::sanitised() const noexcept
{
    namespace t = ParameterTable;

    auto s = *this;
    s.attack = limited (attack, t::attack);
    s.sustain = limited (sustain, t::sustain);
    s.speedMs = limited (speedMs, t::speed);
    s.lengthMs = limited (lengthMs, t::length);
    s.mix = limited (mix, t::mix);
    s.outputDb = limited (outputDb, t::output);
    s.lookaheadMs = limited (lookaheadMs, t::lookahead);
    s.focusLowHz = limited (focusLowHz, t::focusLow);
    s.focusHighHz = limited (focusHighHz, t::focusHigh);

    // An enum cast from an integer can hold a value outside the list; it falls back to linked.
    if (stereo != StereoMode::dual && stereo != StereoMode::midSide)
        s.stereo = StereoMode::linked;
    return s;
}

// Compares exact, unlimited values: speeds of 70 and 80 differ here although both sanitise to 60.
// A new field must be added here too.
bool ShaperSettings::operator== (const ShaperSettings& o) const noexcept
{
    return attack == o.attack && sustain == o.sustain && speedMs == o.speedMs && lengthMs == o.lengthMs && mix == o.mix
           && outputDb == o.outputDb && lookaheadMs == o.lookaheadMs && softClip == o.softClip && clipGuard == o.clipGuard
           && focusLowHz == o.focusLowHz && focusHighHz == o.focusHighHz && externalKey == o.externalKey && stereo == o.stereo;
}

} // namespace ploom
