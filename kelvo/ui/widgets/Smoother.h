#pragma once

#include <cmath>

namespace kelvo
{

// An animated value that eases toward its target with a time constant, frame by frame.
struct Smoother
{
    float current = 0.0f;
    float target = 0.0f;
    float timeMs = 50.0f;

    // Moves toward the target over dt seconds; returns whether the value changed.
    bool advance (double dt) noexcept
    {
        if (current == target)
            return false;

        const auto before = current;
        const auto factor = 1.0 - std::exp (-dt * 1000.0 / (double) timeMs);
        current += (float) ((double) (target - current) * factor);

        if (std::abs (target - current) < 0.0001f)
            current = target;

        return current != before;
    }

    void jump() noexcept { current = target; }
    void jumpTo (float v) noexcept { current = target = v; }
};

// Seconds since the previous animation frame: 1/60 on the first frame, 0 if the clock went
// backwards, at most 0.1 so a stalled window does not leap.
inline double frameDelta (double& lastFrameTime, double now) noexcept
{
    double dt = lastFrameTime <= 0.0 ? 1.0 / 60.0 : now - lastFrameTime;
    lastFrameTime = now;

    if (dt < 0.0)
        return 0.0;

    return dt > 0.1 ? 0.1 : dt;
}

} // namespace kelvo
