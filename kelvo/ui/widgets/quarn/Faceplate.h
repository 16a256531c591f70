#pragma once

#include "kelvo/ui/look/Finish.h"
#include "kelvo/ui/look/RenderScale.h"
#include "kelvo/ui/widgets/quarn/FaceplateCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kelvo::quarn
{

// Raised metal faceplates behind the quarn widgets: a chamfered plate with drop shadows, corner
// facets, an inset textured panel, sheens, a glint and four screws. Plate constants are in
// design units (logical / 0.8).

// The closed outline of a rectangle whose four corners are cut straight by c.
juce::Path chamferedRect (float x, float y, float w, float h, float c);

// The chamfer a plate of the given logical width gets, in design units: 12 below 120 px, else 18.
float plateChamfer (int logicalWidth) noexcept;

// The scale a plate is rendered at: the context's pixel scale clamped to 2 ... 4, through the
// editor's render scale when there is one (which freezes it during a live resize).
float plateRenderScale (const juce::Graphics& g, RenderScale* renderScale);

// The component's origin in its root component, in the component's own units (a scaled parent's
// factor divided out), so that (position + origin) x pixel scale is its device position.
juce::Point<float> originInRoot (const juce::Component& component);

// Renders a plate of logical size w x h at s device pixels per logical pixel. The image carries
// a 32-logical-pixel margin on every side for the shadows. The highlight centre is logical.
juce::Image renderFaceplate (int w, int h, float scale, Finish finish, int variant,
                             juce::Point<float> highlightCentre, float chamfer);

// The panel's sheens, in order: a light diagonal, a light radial from above, on the black finish
// a faint white streak, and a darkening towards the bottom.
void fillPanelSheens (juce::Graphics& g, juce::Rectangle<float> panel, Finish finish, const FinishColours& colours);

// One hex-socket screw centred on a point in design units; the index (0 to 3) turns its socket.
void drawScrew (juce::Graphics& g, juce::Point<float> centre, int index, const FinishColours& colours);

// Draws the plate for `bounds` (logical, in the component) from the cache, rendering it first
// when needed, with its corner on a whole device pixel. A widget in an editor passes the
// editor's render scale; a free-standing one passes none.
void drawFaceplate (FaceplateCache& cache, juce::Graphics& g, const juce::Component& component,
                    juce::Rectangle<int> bounds, Finish finish, int variant, RenderScale* renderScale = nullptr);

} // namespace kelvo::quarn
