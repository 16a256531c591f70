/*
 * Clamps a copy of the settings field by field, leaving the original and the two switches as they
 * are.
 */
#include "ploom/ShaperSettings.h"

#include <algorithm>
#include <cmath>

namespace ploom
{

namespace
{
// NaN has to be caught before std::clamp, whose comparisons it would slip through. An attack of
// 250 becomes 100, an infinite one 0.
float limited (float value, float low, float high, float fallback) noexcept
{
    return std::isfinite (value) ? std::clamp (value, low, high) : fallback;
}
} // namespace

ShaperSettings ShaperSettings::sanitised() const noexcept
{
    const ShaperSettings defaults;
    auto s = *this;
    s.attack = limited (attack, -100.0f, 100.0f, defaults.attack);
    s.sustain = limited (sustain, -100.0f, 100.0f, defaults.sustain);
    s.speedMs = limited (speedMs, 2.0f, 60.0f, defaults.speedMs);
    s.lengthMs = limited (lengthMs, 40.0f, 1500.0f, defaults.lengthMs);
    s.mix = limited (mix, 0.0f, 100.0f, defaults.mix);
    s.outputDb = limited (outputDb, -24.0f, 24.0f, defaults.outputDb);
    s.lookaheadMs = limited (lookaheadMs, 0.0f, 5.0f, defaults.lookaheadMs);
    return s;
}

} // namespace ploom
