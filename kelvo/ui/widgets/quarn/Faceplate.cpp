/*
 * Renders metal plates into images and draws them from a cache. drawFaceplate() compares the cache
 * with the wanted size, scale, finish and variant, calls renderFaceplate() on a mismatch, and
 * places the image on the device pixel grid. The renderer paints from back to front: shadows,
 * body, corner facets, the clipped panel with its texture and sheens, then the screws. Callers
 * work in logical pixels and the drawing in design units, so each value must be converted once on
 * its way in.
 */
#include "kelvo/ui/widgets/quarn/Faceplate.h"

#include "kelvo/ui/widgets/quarn/PlateRandom.h"
#include "kelvo/ui/widgets/quarn/PlateTexture.h"

#include <cmath>

namespace kelvo::quarn
{

namespace
{
    // Design units per logical pixel: plate constants are drawn 0.8 times smaller than written.
    constexpr float designScale = 0.8f;
    // Transparent margin around the plate, in logical pixels, that holds its shadows.
    constexpr float margin = 32.0f;

    juce::Path quadrilateral (float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4)
    {
        juce::Path p;
        p.addQuadrilateral (x1, y1, x2, y2, x3, y3, x4, y4);
        return p;
    }

    // Each strip runs from a chamfered edge to the same edge moved inwards by d on both axes. The
    // strengths, from light at the top left to dark at the bottom right, suggest light from the
    // top left.
    void fillFacets (juce::Graphics& g, float w, float h, float c, const FinishColours& f)
    {
        constexpr float d = 2.5f;

        g.setColour (f[3].withAlpha (0.55f));
        g.fillPath (quadrilateral (0, c, c, 0, c + d, d, d, c + d));
        g.setColour (f[3].withAlpha (0.22f));
        g.fillPath (quadrilateral (w - c, 0, w, c, w - d, c + d, w - c - d, d));
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillPath (quadrilateral (0, h - c, c, h, c + d, h - d, d, h - c - d));
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillPath (quadrilateral (w, h - c, w - c, h, w - c - d, h - d, w - d, h - c - d));
    }

    void fillHighlight (juce::Graphics& g, juce::Point<float> centre)
    {
        constexpr float radius = 250.0f;
        const auto white = juce::Colours::white;

        juce::Graphics::ScopedSaveState state (g);
        // Squashes the circle about its own centre into an ellipse 500 wide and 300 high. The
        // saved state keeps this transform from reaching later drawing.
        g.addTransform (juce::AffineTransform::scale (1.0f, 0.6f, centre.x, centre.y));

        juce::ColourGradient glow (white.withAlpha (0.17f), centre, white.withAlpha (0.0f), centre.translated (radius, 0.0f), true);
        glow.addColour (0.35, white.withAlpha (0.085f));
        glow.addColour (0.7, white.withAlpha (0.015f));
        g.setGradientFill (glow);
        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    }

} // namespace

// Runs clockwise from the top left. c must be at most half the shorter side, or the cuts cross.
juce::Path chamferedRect (float x, float y, float w, float h, float c)
{
    juce::Path p;
    p.startNewSubPath (x + c, y);
    p.lineTo (x + w - c, y);
    p.lineTo (x + w, y + c);
    p.lineTo (x + w, y + h - c);
    p.lineTo (x + w - c, y + h);
    p.lineTo (x + c, y + h);
    p.lineTo (x, y + h - c);
    p.lineTo (x, y + c);
    p.closeSubPath();
    return p;
}

// Fills the panel's full rectangle each time, so the caller's clip has to cut the corners.
void fillPanelSheens (juce::Graphics& g, juce::Rectangle<float> panel, Finish finish, const FinishColours& f)
{
    const auto x = panel.getX(), y = panel.getY(), w = panel.getWidth(), h = panel.getHeight();
    const auto clear = juce::Colours::transparentBlack;

    juce::ColourGradient linear (f[3].withAlpha (0.1f), x, y, clear, 0.55f * w + x, h + y, false);
    linear.addColour (0.3, f[3].withAlpha (0.02f));
    g.setGradientFill (linear);
    g.fillRect (panel);

    // The centre lies above the panel, so only the lower part of the glow falls on it: a 200 x 100
    // panel at (3, 3) has it at (43, -37) with a radius of 100.
    const juce::Point<float> centre (0.2f * w + x, y - 0.4f * h);
    g.setGradientFill (juce::ColourGradient (f[3].withAlpha (0.12f), centre, clear,
                                             centre.translated (0.5f * w, 0.0f), true));
    g.fillRect (panel);

    if (finish == Finish::black)
    {
        const auto white = juce::Colours::white;
        juce::ColourGradient streak (white.withAlpha (0.0f), x, y, white.withAlpha (0.0f), w + x, h + y, false);
        // The streak is clear up to 0.18, peaks at 0.26 and is clear again from 0.3, which leaves
        // a narrow diagonal band.
        streak.addColour (0.18, white.withAlpha (0.0f));
        streak.addColour (0.26, white.withAlpha (0.045f));
        streak.addColour (0.3, white.withAlpha (0.0f));
        g.setGradientFill (streak);
        g.fillRect (panel);
    }

    juce::ColourGradient vignette (clear, 0.0f, y, juce::Colours::black.withAlpha (0.35f), 0.0f, h + y, false);
    vignette.addColour (0.6, juce::Colours::black.withAlpha (0.05f));
    g.setGradientFill (vignette);
    g.fillRect (panel);
}

juce::Point<float> originInRoot (const juce::Component& component)
{
    const auto* root = component.getTopLevelComponent();
    const auto origin = root->getLocalPoint (&component, juce::Point<float>());
    auto transform = juce::AffineTransform();

    // Collects the transforms from the component up to, but not including, the root. For a
    // component that is itself the root the result stays the identity.
    for (auto* c = &component; c != nullptr && c != root; c = c->getParentComponent())
        transform = transform.followedBy (c->getTransform());

    // The root of the determinant is the uniform scale factor: a parent scaled by 1.5 gives 2.25,
    // hence 1.5, and a root offset of 30 becomes 20.
    const auto parentScale = std::sqrt (std::abs (transform.getDeterminant()));
    return parentScale > 0.0f ? origin / parentScale : origin;
}

float plateChamfer (int logicalWidth) noexcept
{
    return logicalWidth < 120 ? 12.0f : 18.0f;
}

float plateRenderScale (const juce::Graphics& g, RenderScale* renderScale)
{
    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    return renderScale != nullptr ? renderScale->resolve (physical) : RenderScale::clamp (physical);
}

juce::Image renderFaceplate (int w, int h, float scale, Finish finish, int variant, juce::Point<float> highlightCentre,
                             float chamfer)
{
    const auto& f = finishColours (finish);
    // k is device pixels per design unit. At scale 2 it is 1.6, so a plate 160 logical pixels wide
    // is 200 units and 320 device pixels.
    const auto k = designScale * scale;
    const auto W = static_cast<float> (w) / designScale;
    const auto H = static_cast<float> (h) / designScale;
    const auto c = chamfer;
    PlateRandom random (PlateRandom::seedFor (variant));

    // The 64 is the 32-pixel margin on both sides: 100 x 50 at scale 2 gives 328 x 228. The image
    // starts cleared because the margin must stay transparent around the shadows.
    juce::Image image (juce::Image::ARGB,
                       juce::jmax (1, juce::roundToInt (static_cast<float> (w + 64) * scale)),
                       juce::jmax (1, juce::roundToInt (static_cast<float> (h + 64) * scale)), true);
    juce::Graphics g (image);
    // Design (0, 0) lands 40 design units (32 logical pixels) inside the image.
    g.addTransform (juce::AffineTransform::translation (40.0f, 40.0f).scaled (k));

    const auto plate = chamferedRect (0.0f, 0.0f, W, H, c);
    // Both shadows are drawn before the body, which covers their inner parts.
    juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 30, {}).drawForPath (g, plate);
    juce::DropShadow (juce::Colours::black.withAlpha (0.95f), 22, { 0, 14 })
        .drawForPath (g, chamferedRect (4.0f, 8.0f, juce::jmax (0.0f, W - 8.0f), juce::jmax (0.0f, H - 8.0f), c));

    juce::ColourGradient body (f[5], 0.0f, 0.0f, f[8], 0.35f * W, 1.4f * H, false);
    body.addColour (0.22, f[6]);
    body.addColour (0.7, f[7]);
    g.setGradientFill (body);
    g.fillPath (plate);

    fillFacets (g, W, H, c, f);

    const auto panelW = juce::jmax (0.0f, W - 6.0f);
    const auto panelH = juce::jmax (0.0f, H - 6.0f);
    const juce::Rectangle<float> panel (3.0f, 3.0f, panelW, panelH);

    {
        juce::Graphics::ScopedSaveState state (g);
        // Holds until the end of this block, so the sheens and the highlight stay on the panel
        // while the screws below are drawn unclipped.
        g.reduceClipRegion (chamferedRect (3.0f, 3.0f, panelW, panelH, c - 1.0f));

        // Every texture pixel is written by the renderer, so the image need not be cleared.
        juce::Image texture (juce::Image::RGB, juce::jmax (1, juce::roundToInt (panelW * k)),
                             juce::jmax (1, juce::roundToInt (panelH * k)), false);
        renderPlateTexture (texture, panelW, panelH, k, finish, random);

        // Stretched, it covers the panel's edges up to the clip; then once more one texture
        // pixel per device pixel, so the grain stays sharp.
        g.drawImage (texture, panel, juce::RectanglePlacement::stretchToFit);
        // The panel starts at 43 units from the image's corner, 40 of margin plus 3 of rim. That
        // is rounded to a whole device pixel and turned back into plate coordinates: at k = 1.6,
        // 68.8 becomes 69, then 43.125, and the offset is 3.125.
        const auto offset = static_cast<float> (juce::roundToInt (43.0f * k)) / k - 40.0f;
        g.drawImageTransformed (texture, juce::AffineTransform::scale (1.0f / k).translated (offset, offset));

        fillPanelSheens (g, panel, finish, f);
        fillHighlight (g, highlightCentre / designScale);

        g.setColour (juce::Colours::black.withAlpha (0.7f));
        // Centred half a unit inside the panel's edge, so the whole 1-unit line falls within the
        // clip.
        g.strokePath (chamferedRect (3.5f, 3.5f, juce::jmax (0.0f, panelW - 1.0f), juce::jmax (0.0f, panelH - 1.0f), c - 1.0f),
                      juce::PathStrokeType (1.0f));

        g.setColour (f[3].withAlpha (0.22f));
        // Lies directly under the dark outline's top edge and spans just the straight part between
        // the two chamfers.
        g.drawLine (c + 3.0f, 4.5f, panelW + 3.0f - c, 4.5f, 1.0f);
    }

    const juce::Point<float> screws[] = { { 14.0f, 14.0f }, { W - 14.0f, 14.0f }, { 14.0f, H - 14.0f }, { W - 14.0f, H - 14.0f } };

    for (int i = 0; i < 4; ++i)
        drawScrew (g, screws[i], i, f);

    return image;
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, int index, const FinishColours& f)
{
    const auto cx = centre.x, cy = centre.y;

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.fillEllipse (cx + 0.8f - 5.4f, cy + 1.4f - 5.4f, 10.8f, 10.8f);

    const juce::Rectangle<float> head (cx - 5.0f, cy - 5.0f, 10.0f, 10.0f);
    // The gradient's centre sits up and left of the screw's, which puts the bright spot there,
    // opposite the shadow.
    juce::ColourGradient face (f[9], cx - 1.8f, cy - 2.0f, f[11], cx + 3.2f, cy + 3.0f, true);
    face.addColour (0.45, f[10]);
    g.setGradientFill (face);
    g.fillEllipse (head);

    g.setColour (f[3].withAlpha (0.25f));
    g.drawEllipse (head, 0.7f);

    juce::Path socket;

    for (int j = 0; j < 6; ++j)
    {
        // Corners are 60 degrees apart. The index adds 0.6 radians, which is not a multiple of
        // that, so the four sockets look turned differently.
        const auto angle = static_cast<float> (j) * juce::MathConstants<float>::pi / 3.0f + 0.6f * static_cast<float> (index) + 0.2f;
        const juce::Point<float> corner (cx + 2.2f * std::cos (angle), cy + 2.2f * std::sin (angle));

        if (j == 0)
            socket.startNewSubPath (corner);
        else
            socket.lineTo (corner);
    }

    socket.closeSubPath();
    g.setColour (juce::Colour (0xff050407));
    g.fillPath (socket);
}

void drawFaceplate (FaceplateCache& cache, juce::Graphics& g, const juce::Component& component,
                    juce::Rectangle<int> bounds, Finish finish, int variant, RenderScale* renderScale)
{
    const auto s = plateRenderScale (g, renderScale);
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();

    // Every input that changes the picture must be compared here and stored below, or a stale
    // plate would be drawn. The 0.01 tolerance keeps tiny scale differences from causing a new
    // render.
    if (! cache.image.isValid() || cache.width != w || cache.height != h || std::abs (s - cache.scale) > 0.01f
        || cache.finish != static_cast<int> (finish) || cache.variant != variant)
    {
        cache.width = w;
        cache.height = h;
        cache.scale = s;
        cache.finish = static_cast<int> (finish);
        cache.variant = variant;
        // The highlight sits 30 % across and 6.4 logical pixels down, which the renderer converts
        // to 8 design units.
        cache.image = renderFaceplate (w, h, s, finish, variant, { 0.3f * static_cast<float> (w), 6.4f },
                                       plateChamfer (w));
        ++cache.renders;
    }

    // The image's corner, 32 px above and left of the bounds, goes on a whole device pixel.
    const auto t = originInRoot (component);
    // Uses the scale the image was rendered at, which may differ slightly from s, so that one
    // image pixel matches its size.
    const auto scale = cache.scale;
    // Rounds the position within the root and then takes the origin off again. With x = 10, an
    // origin of 5.3 and scale 2, -33.4 rounds to -33, which gives -21.8 in the component. Without
    // this the cached picture would be resampled and blurred.
    const auto x = std::round ((static_cast<float> (bounds.getX()) - margin + t.x) * scale) / scale - t.x;
    const auto y = std::round ((static_cast<float> (bounds.getY()) - margin + t.y) * scale) / scale - t.y;

    g.drawImageTransformed (cache.image, juce::AffineTransform::scale (1.0f / scale).translated (x, y));
}

} // namespace kelvo::quarn
