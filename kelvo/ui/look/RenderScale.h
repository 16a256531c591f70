#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace kelvo
{

// The pixel scale at which an editor's cached surfaces (faceplates, a screen's backdrop) are
// rendered. One per editor: the shell owns it, hands it to the widgets that cache surfaces and
// marks the live resizes. While the window is being resized live the scale stays the one the
// resize began with, so a drag does not render every surface again at each step. Message
// thread only.
class RenderScale
{
public:
    // Cached surfaces are rendered at 2 to 4 device pixels per logical pixel: sharp enough for
    // the window's scale, without huge images at extreme ones.
    static float clamp (float scale) noexcept { return juce::jlimit (2.0f, 4.0f, std::isfinite (scale) ? scale : 2.0f); }

    // The scale to render at for a context with this physical pixel scale: that scale, clamped,
    // remembered for later; during a live resize, the one remembered before it began.
    float resolve (float physicalScale) noexcept
    {
        if (! liveResize || current <= 0.0f)
            current = clamp (physicalScale);

        return clamp (current);
    }

    void setLiveResize (bool isLive) noexcept { liveResize = isLive; }
    bool isLiveResize() const noexcept { return liveResize; }

    // The scale last rendered at; 0 before the first render.
    float getCurrent() const noexcept { return current; }
    void setCurrent (float scale) noexcept { current = scale; }

private:
    bool liveResize = false;
    float current = 0.0f;
};

} // namespace kelvo
