#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace gallery
{

// A page of captioned cells laid out in rows, each holding one widget or a drawing.
class Sheet : public juce::Component
{
public:
    explicit Sheet (juce::String title, int width = 1100);

    // Adds a widget in a cell of the given size (the caption sits above it).
    juce::Component& add (const juce::String& caption, std::unique_ptr<juce::Component> widget, int w, int h);
    // Adds a cell that just draws.
    void addDrawing (const juce::String& caption, int w, int h,
                     std::function<void (juce::Graphics&, juce::Rectangle<float>)> draw);
    // Starts a new row with a heading.
    void section (const juce::String& heading);

    // Widgets that should show keyboard focus when the page is photographed.
    std::vector<juce::Component*> focused;
    // Called once the page is on screen, before it is photographed.
    std::vector<std::function<void()>> onShown;
    // Called right before the page is photographed, once every animation has come to rest: for
    // what the window system may change meanwhile, such as which window has the keyboard.
    std::vector<std::function<void()>> onPhotograph;
    // Pages that show only states set up by hand are drawn off screen: a display refresh there
    // would move what they show on the wall clock, and the pictures must be the same every run.
    bool needsScreen = true;

    int layoutHeight() const noexcept { return height; }

    void paint (juce::Graphics&) override;

private:
    struct Caption
    {
        juce::String text;
        juce::Rectangle<int> area;
        bool heading;
    };

    juce::Rectangle<int> place (int w, int h);

    juce::String title;
    int pageWidth;
    int x = 20, y = 56, rowHeight = 0, height = 80;
    std::vector<std::unique_ptr<juce::Component>> widgets;
    std::vector<Caption> captions;
};

} // namespace gallery
