#pragma once

#include "kelvo/ui/look/Finish.h"
#include "kelvo/ui/look/RenderScale.h"
#include "kelvo/ui/widgets/quarn/FaceplateCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <initializer_list>
#include <utility>

namespace kelvo::quarn
{

// A component that carries controls on one faceplate. It may cover more than the plate (room
// for the plate's shadows, or for what lies beside it), but only the plate takes the mouse, so
// what lies under the rest still gets hovering and clicks.
class PlateComponent : public juce::Component
{
public:
    explicit PlateComponent (int plateVariant) : variant (plateVariant) {}

    // The finish to paint with; purple while unset. The editor reads it from the state tree.
    std::function<Finish()> finishProvider;

    // The editor's render scale for the faceplate.
    void setRenderScale (RenderScale* scale) noexcept { renderScale = scale; }

    const FaceplateCache& getPlateImage() const noexcept { return plateImage; }

    bool hitTest (int x, int y) override { return getPlateArea().contains (x, y); }

protected:
    // Where the plate lies, in this component's coordinates; empty while it has no place yet.
    virtual juce::Rectangle<int> getPlateArea() const = 0;

    Finish currentFinish() const { return finishProvider ? finishProvider() : Finish::purple; }

    // Draws the faceplate under the controls; false while there is no plate to draw on.
    bool paintPlate (juce::Graphics&);

    // Shows each control with its help text, for the help line and for accessibility.
    void addControlsWithHelp (std::initializer_list<std::pair<juce::Component*, juce::String>> controls);

private:

    const int variant;
    FaceplateCache plateImage;
    RenderScale* renderScale = nullptr;
};

} // namespace kelvo::quarn
