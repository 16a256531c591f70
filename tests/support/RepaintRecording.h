#pragma once

#include <juce_gui_basics/juce_gui_basics.h>


namespace kelvo::test
{

// What a component asks to have repainted, without a window or an X server: JUCE hands every
// repaint of a component with a cached image to that image, and this one only notes the areas.
// A test paints a picture whole, then after each refresh paints only the noted areas over it:
// a refresh that asked for too little leaves stale pixels, which a picture painted whole shows.
class RepaintRecording
{
public:
    explicit RepaintRecording (juce::Component& c) : component (c) { listen(); }
    ~RepaintRecording() { component.setCachedComponentImage (nullptr); }

    // The areas asked for since the last call, in the component's coordinates.
    juce::RectangleList<int> take()
    {
        auto taken = areas;
        areas.clear();
        return taken;
    }

    // The component painted whole at the given scale.
    juce::Image paintWhole (float scale)
    {
        return paint (juce::Image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                                   juce::roundToInt ((float) component.getHeight() * scale), true),
                      scale, component.getLocalBounds());
    }

    // Paints only the given areas over a picture painted at the given scale.
    juce::Image paint (juce::Image picture, float scale, const juce::RectangleList<int>& toPaint)
    {
        component.setCachedComponentImage (nullptr);

        // As a window does: the areas are cleared, then painted.
        for (const auto& area : toPaint)
            picture.clear ((area.toFloat() * scale).getSmallestIntegerContainer());

        {
            juce::Graphics g (picture);
            g.addTransform (juce::AffineTransform::scale (scale));

            if (g.reduceClipRegion (toPaint))
                component.paintEntireComponent (g, true);
        }
        listen();
        return picture;
    }

private:
    struct Notes : juce::CachedComponentImage
    {
        explicit Notes (juce::RectangleList<int>& a) : areas (a) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { areas.add ({ 0, 0, 1 << 20, 1 << 20 }); return true; }
        bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return true; }
        void releaseResources() override {}

        juce::RectangleList<int>& areas;
    };

    // Setting the image repaints the whole component: that is the test's doing, not the component's.
    void listen()
    {
        component.setCachedComponentImage (new Notes (areas));
        areas.clear();
    }

    juce::Component& component;
    juce::RectangleList<int> areas;
};

} // namespace kelvo::test
