/*
 * Renders the surface of a faceplate, back to front: a noisy colour ramp written pixel by pixel,
 * then translucent layers drawn through a Graphics scaled to design units, then a light-to-dark
 * shading. One PlateRandom runs through the passes by reference, so the order of the draws is part
 * of the picture: adding, removing or reordering one changes what comes after it. The rings, the
 * dots and the shading take no draws.
 */
#include "kelvo/ui/widgets/quarn/PlateTexture.h"

#include "kelvo/ui/widgets/quarn/NoiseGrid.h"

#include <algorithm>
#include <cmath>

namespace kelvo::quarn
{

namespace
{
    // Clamps before the cast, because converting a float that does not fit an 8-bit integer is
    // undefined. The fraction is cut off: 250 x 1.1 = 275 gives 255, and 101 x 1.05 = 106.05 gives
    // 106.
    juce::uint8 shadeChannel (juce::uint8 channel, float factor) noexcept
    {
        return static_cast<juce::uint8> (std::clamp (static_cast<float> (channel) * factor, 0.0f, 255.0f));
    }

    struct FlowCentre
    {
        float x, y, spin;
    };

    void drawGlows (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour light, PlateRandom& random)
    {
        for (int i = 0; i < 7; ++i)
        {
            const auto x = random.next() * area.getWidth();
            const auto y = random.next() * area.getHeight();
            const auto radius = random.next() * 120.0f + 60.0f;

            // The gradient is radial and ends at alpha 0, so filling the whole area adds nothing
            // beyond the radius, which lies between 60 and 180 units.
            g.setGradientFill (juce::ColourGradient (light.withAlpha (0.05f), x, y, light.withAlpha (0.0f), x + radius, y, true));
            g.fillRect (area);
        }
    }

    void drawStrata (juce::Graphics& g, float width, float height, PlateRandom& random)
    {
        int band = 0;

        // Bands start half a height above the panel because the curve sinks by 0.22 units per unit
        // of x: at x = 600 a band lies 132 units lower, and bands starting at 0 would leave the
        // upper right bare. A band is at least 5 units thick, so the loop ends.
        for (float top = -0.5f * height; top < 1.5f * height; ++band)
        {
            const auto thickness = random.next() * 22.0f + 5.0f;
            const auto a = random.next() * 0.003f + 0.003f;
            const auto b = random.next() * 0.008f + 0.011f;
            const auto a1 = random.next() * 16.0f + 10.0f;
            const auto a2 = random.next() * 3.0f + 2.0f;
            const auto m = random.next() * 6.0f;

            // Both edges and the vein use this one wave, shifted only by their base, so they run
            // parallel and the band keeps its height along x.
            auto curve = [&] (float base, float x)
            {
                return base + 0.22f * x + a1 * std::sin (a * x + m) + a2 * std::sin (b * x + 2.0f * m);
            };

            // The upper edge left to right, the lower edge back; steps of 6 units from x = -10.
            auto addUpperEdge = [&] (juce::Path& path, float base)
            {
                path.startNewSubPath (-10.0f, curve (base, -10.0f));

                for (int j = 0;; ++j)
                {
                    // Computed from the step count instead of summed up, so rounding errors do not
                    // build up along the edge.
                    const auto x = -4.0f + 6.0f * static_cast<float> (j);

                    if (x > width + 10.0f)
                        break;

                    path.lineTo (x, curve (base, x));
                }
            };

            juce::Path shape;
            addUpperEdge (shape, top);

            for (int j = 0;; ++j)
            {
                const auto x = width + 10.0f - 6.0f * static_cast<float> (j);

                if (x < -10.0f)
                    break;

                shape.lineTo (x, curve (top + thickness, x));
            }

            shape.closeSubPath();

            switch (band % 4)
            {
                case 0:  g.setColour (juce::Colour::fromRGB (170, 170, 178).withAlpha (0.07f)); break;
                case 2:  g.setColour (juce::Colours::black.withAlpha (0.28f)); break;
                default: g.setColour (juce::Colour::fromRGB (120, 120, 128).withAlpha (0.035f)); break;
            }

            g.fillPath (shape);

            // The vein's three further draws are taken only when the test passes, so the number of
            // draws differs from band to band.
            if (random.next() < 0.22f)
            {
                juce::Path vein;
                addUpperEdge (vein, top + random.next() * thickness);
                const auto alpha = random.next() * 0.1f + 0.08f;
                const auto stroke = random.next() * 0.8f + 0.5f;

                g.setColour (juce::Colour::fromRGB (225, 225, 232).withAlpha (alpha));
                g.strokePath (vein, juce::PathStrokeType (stroke));
            }

            top += thickness;
        }
    }

    void drawFlowLines (juce::Graphics& g, float width, float height, const std::array<FlowCentre, 4>& centres,
                        const FinishColours& colours, PlateRandom& random)
    {
        constexpr int lines = 170;

        for (int i = 0; i < lines; ++i)
        {
            auto x = -20.0f;
            auto y = (static_cast<float> (i) / static_cast<float> (lines)) * height * 1.3f - 0.15f * height;
            juce::Path path;
            path.startNewSubPath (x, y);

            // The step limit ends a line that circles a centre and never reaches the right side:
            // 260 steps of 3 units make at most 780 units.
            for (int step = 0; step < 260 && x < width + 20.0f; ++step)
            {
                auto vx = 1.0f;
                auto vy = 0.15f;

                for (const auto& c : centres)
                {
                    const auto dx = x - c.x;
                    const auto dy = y - c.y;
                    // The push acts at right angles to the offset from the centre, and the 900
                    // keeps the divisor positive at the centre itself. At 30 units away f is 2600
                    // / 1800 = 1.44 and adds a speed of 1.44, more than the drift of about 1, so a
                    // line can turn back there.
                    const auto f = 2600.0f / (dx * dx + dy * dy + 900.0f);
                    vx -= f * dy * c.spin / 30.0f;
                    vy += f * dx * c.spin / 30.0f;
                }

                const auto length = std::hypot (vx, vy);

                // Swirls can cancel the drift; without this test a zero length would put NaN into
                // the path.
                if (length > 0.0f)
                {
                    x += 3.0f * vx / length;
                    y += 3.0f * vy / length;
                }

                path.lineTo (x, y);
            }

            // One draw per line sets the alpha of both strokes: a wide halo at 30% of it, then the
            // thin core on top.
            const auto colour = (i % 3 == 0 ? colours[4] : colours[3]).withAlpha (random.next() * 0.1f + 0.08f);
            g.setColour (colour.withMultipliedAlpha (0.3f));
            g.strokePath (path, juce::PathStrokeType (1.8f));
            g.setColour (colour);
            g.strokePath (path, juce::PathStrokeType (0.6f));
        }
    }

    void drawRings (juce::Graphics& g, const std::array<FlowCentre, 4>& centres, juce::Colour light)
    {
        for (const auto& c : centres)
        {
            for (float rho = 5.0f; rho < 80.0f; rho += 6.0f)
            {
                g.setColour (light.withAlpha ((1.0f - rho / 80.0f) * 0.13f));
                g.drawEllipse (c.x - rho, c.y - rho, 2.0f * rho, 2.0f * rho, 1.0f);
            }

            g.setGradientFill (juce::ColourGradient (light.withAlpha (0.16f), c.x, c.y, light.withAlpha (0.0f), c.x + 60.0f, c.y, true));
            g.fillEllipse (c.x - 60.0f, c.y - 60.0f, 120.0f, 120.0f);
        }
    }

    void drawDots (juce::Graphics& g, float width, float height, juce::Colour light)
    {
        g.setColour (light.withAlpha (0.07f));

        for (auto p : plateDotCentres (width, height))
            g.fillEllipse (p.x - 0.55f, p.y - 0.55f, 1.1f, 1.1f);
    }

    void drawScratches (juce::Graphics& g, float width, float height, juce::Colour light, PlateRandom& random)
    {
        for (int i = 0; i < 28; ++i)
        {
            const auto x0 = random.next() * width;
            const auto y0 = random.next() * height;
            // The power favours short scratches: a draw of 0.5 gives 0.218 x 110 + 4, about 28
            // units, in a range from 4 to 114.
            const auto length = std::pow (random.next(), 2.2f) * 110.0f + 4.0f;
            const auto direction = random.next();
            const auto spread = random.next();
            const auto bend = (random.next() - 0.5f) * length * 0.25f;
            // Two directions dominate: about six in ten scratches centre on -0.5 rad and the rest
            // on 0.9, spread by up to 0.6 either way.
            const auto angle = (spread - 0.5f) * 1.2f + (direction < 0.6f ? -0.5f : 0.9f);
            const auto cosine = std::cos (angle);
            const auto sine = std::sin (angle);

            juce::Path scratch;
            scratch.startNewSubPath (x0, y0);
            scratch.quadraticTo (x0 + 0.5f * length * cosine - bend * sine, y0 + 0.5f * length * sine + bend * cosine,
                                 x0 + length * cosine, y0 + length * sine);

            g.setColour (light.withAlpha (random.next() * 0.08f + 0.02f));
            const auto thickness = random.next() * 0.7f + 0.35f;
            g.strokePath (scratch, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }
} // namespace

std::vector<juce::Point<float>> plateDotCentres (float width, float height)
{
    std::vector<juce::Point<float>> centres;

    if (height <= 6.0f)
        return centres;

    int row = 0;

    // On a panel 30 by 30 the rows lie at y = 6 and 18, with dots at x = 4 and 18 in the first and
    // at 11 and 25 in the second.
    for (float y = 6.0f; y < height; y += 12.0f, ++row)
        for (float x = 4.0f + 7.0f * static_cast<float> (row % 2); x < width; x += 14.0f)
            centres.emplace_back (x, y);

    return centres;
}

void fillPlateBase (juce::Image& image, float k, Finish finish, PlateRandom& random)
{
    const auto& f = finishColours (finish);
    const auto pw = image.getWidth();
    const auto ph = image.getHeight();
    // Both grids are built from the sequence before any grain is drawn, so the order of these two
    // lines is part of the texture.
    const NoiseGrid coarse (34.0f * k, pw, ph, random);
    const NoiseGrid fine (7.0f * k, pw, ph, random);

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < ph; ++y)
    {
        for (int x = 0; x < pw; ++x)
        {
            // Runs diagonally from 0 at the top left to just under 1 at the bottom right. In the
            // middle of the image t = 0.5, which lies 0.5 / 0.6 = 83% of the way from f[0] to
            // f[1].
            const auto t = 0.55f * static_cast<float> (x) / static_cast<float> (pw)
                         + 0.45f * static_cast<float> (y) / static_cast<float> (ph);
            const auto base = t < 0.6f ? f[0].interpolatedWith (f[1], t / 0.6f)
                                       : f[1].interpolatedWith (f[2], (t - 0.6f) / 0.4f);

            const auto nA = coarse.sample (static_cast<float> (x), static_cast<float> (y));
            // One draw per pixel, so the state from which the later passes start depends on the
            // image's pixel size as well as on the seed.
            const auto grain = random.next();
            const auto nB = fine.sample (static_cast<float> (x), static_cast<float> (y));
            const auto v = (nB - 0.5f) * 0.07f + (nA - 0.5f) * 0.2f + (grain - 0.5f) * 0.08f;

            pixels.setPixelColour (x, y, juce::Colour (shadeChannel (base.getRed(), 1.0f + v),
                                                       shadeChannel (base.getGreen(), 1.0f + v),
                                                       shadeChannel (base.getBlue(), 1.0f + 0.9f * v)));
        }
    }
}

void renderPlateTexture (juce::Image& image, float width, float height, float k, Finish finish, PlateRandom& random)
{
    fillPlateBase (image, k, finish, random);

    const auto& f = finishColours (finish);
    const auto light = f[3];
    const juce::Rectangle<float> area (0.0f, 0.0f, width, height);
    const std::array<FlowCentre, 4> centres { { { 0.24f * width, 0.5f * height, 1.0f },
                                                { 0.62f * width, 0.35f * height, -1.0f },
                                                { 0.88f * width, 0.75f * height, 1.0f },
                                                { 0.45f * width, 0.95f * height, -1.0f } } };

    // Created after fillPlateBase has returned and so released its bitmap access. The scaling lets
    // the passes below work in design units.
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (k));

    drawGlows (g, area, light, random);
    drawStrata (g, width, height, random);
    drawFlowLines (g, width, height, centres, f, random);
    drawRings (g, centres, light);
    drawDots (g, width, height, light);
    drawScratches (g, width, height, light, random);

    // Light fades out over the top 8% of the height and black comes in over the bottom 8%: on a
    // panel 200 units high, 16 units each, with nothing in between.
    juce::ColourGradient shade (light.withAlpha (0.09f), 0.0f, 0.0f, juce::Colours::black.withAlpha (0.25f), 0.0f, height, false);
    shade.addColour (0.08, juce::Colours::transparentBlack);
    shade.addColour (0.92, juce::Colours::transparentBlack);
    g.setGradientFill (shade);
    g.fillRect (area);
}

} // namespace kelvo::quarn
