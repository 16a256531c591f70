/*
 * Paints the small shared parts of the editor's controls, from raised faces and lamps to icons and
 * glass wells. Callers give the geometry in their own coordinates and set their own colour
 * afterwards, since these functions leave the context's fill changed. Several paint beyond the
 * rectangle they are given, so a control needs a margin around it.
 */
#include "kelvo/ui/look/Drawing.h"

#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/look/ShadowCache.h"

namespace kelvo
{

void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    g.setColour (palette().focusColour());
    // Growing the corner by the same 3 pixels keeps the ring parallel to the control's edge. The
    // stroke is centred on that outline, so it covers 2 to 4 pixels outside r.
    g.drawRoundedRectangle (r.expanded (3.0f), corner + 3.0f, 2.0f);
}

void drawRaisedFace (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour colour, float pressed)
{
    constexpr float depth = 3.0f;
    const auto top = r.getY() + depth * pressed;
    // The face sinks with pressed (0 to 1) while the body's bottom stays 3 pixels below r. For r
    // from 0 to 20, the body spans 0 to 23 at rest and 3 to 23 when fully pressed, where the face
    // hides it.
    const auto bodyHeight = r.getHeight() + depth - depth * pressed;

    g.setColour (juce::Colours::black.withAlpha (0.1f));
    g.fillRoundedRectangle (r.getX(), top + 1.0f, r.getWidth(), bodyHeight, corner);

    g.setColour (colour.darker (0.32f));
    g.fillRoundedRectangle (r.getX(), top, r.getWidth(), bodyHeight, corner);

    const juce::Rectangle<float> face (r.getX(), top, r.getWidth(), r.getHeight());
    g.setColour (colour);
    g.fillRoundedRectangle (face, corner);

    // The highlight runs only between the rounded corners; a face no wider than its two corners
    // gets none.
    const auto highlightWidth = r.getWidth() - 2.0f * corner;

    if (highlightWidth > 0.0f)
    {
        g.setColour (juce::Colours::white.withAlpha (colour.getPerceivedBrightness() > 0.6f ? 0.55f : 0.22f));
        g.fillRect (r.getX() + corner, top + 0.5f, highlightWidth, 1.0f);
    }

    g.setColour (juce::Colours::black.withAlpha (0.13f));
    g.drawRoundedRectangle (face.reduced (0.5f), corner, 1.0f);
}

void drawPressedRing (juce::Graphics& g, juce::Rectangle<float> r, float corner, float amount)
{
    if (amount <= 0.001f)
        return;

    g.setColour (juce::Colours::black.withAlpha (amount * 0.16f));
    g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
}

void drawLamp (juce::Graphics& g, juce::Point<float> centre, bool on, juce::Colour colour)
{
    if (on)
    {
        g.setColour (colour.withAlpha (0.35f));
        g.fillEllipse (centre.x - 4.5f, centre.y - 4.5f, 9.0f, 9.0f);
        g.setColour (colour);
        g.fillEllipse (centre.x - 2.5f, centre.y - 2.5f, 5.0f, 5.0f);
        return;
    }

    g.setColour (palette().track.darker (0.1f));
    g.fillEllipse (centre.x - 2.5f, centre.y - 2.5f, 5.0f, 5.0f);
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    g.drawEllipse (centre.x - 2.25f, centre.y - 2.25f, 4.5f, 4.5f, 0.75f);
}

void strokeIcon (juce::Graphics& g, const juce::Path& icon, juce::Rectangle<float> box, juce::Colour colour,
                 float thickness)
{
    // Icons are drawn in a 24 x 24 box. A 36 x 30 target gives k = 30 / 24 = 1.25, so the icon is
    // 30 pixels square and starts 15 pixels left of and above the centre.
    const auto k = juce::jmin (box.getWidth(), box.getHeight()) / 24.0f;

    if (k <= 0.0f)
        return;

    const auto centre = box.getCentre();
    const auto transform = juce::AffineTransform::scale (k).translated (centre.x - 12.0f * k, centre.y - 12.0f * k);

    g.setColour (colour);
    // The transform moves the path's points before they are stroked, so thickness is in target
    // pixels and does not grow with the icon.
    g.strokePath (icon, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  transform);
}

void drawGlassWell (juce::Graphics& g, juce::Rectangle<float> r, quarn::Finish finish)
{
    const auto& f = quarn::finishColours (finish);

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (r.expanded (1.0f), 3.5f);

    g.setGradientFill (juce::ColourGradient::vertical (f[12], r.getY(), f[13], r.getBottom()));
    g.fillRoundedRectangle (r, 2.5f);

    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (r, 2.5f);
        g.reduceClipRegion (clip);

        juce::Path shape;
        shape.addRectangle (r.expanded (8.0f));
        shape.addRoundedRectangle (r.expanded (1.0f), 3.0f);
        // Even-odd filling turns the inner rounded rectangle into a hole, leaving a frame around
        // the well. Its shadow falls inwards over the glass, and the clip keeps it off the
        // surroundings.
        shape.setUsingNonZeroWinding (false);
        drawCachedShadow (g, shape, juce::Colours::black.withAlpha (0.9f), 6, { 0, 2 }, "glass");

        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), r.getX(), r.getY(),
                                                 juce::Colours::white.withAlpha (0.0f), r.getX() + 0.4f * r.getWidth(),
                                                 r.getY() + 0.4f * r.getHeight(), false));
        g.fillRect (r);
    }

    // Drawn after the clip is restored, because this line lies just below r.
    g.setColour (f[3].withAlpha (0.22f));
    g.drawLine (r.getX() + 3.0f, r.getBottom() + 1.2f, r.getRight() - 3.0f, r.getBottom() + 1.2f, 0.8f);
}

} // namespace kelvo
