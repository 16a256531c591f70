#include "support/ShellTestSupport.h"

#include "kelvo/ui/widgets/quarn/Faceplate.h"
#include "kelvo/ui/widgets/quarn/PlateRandom.h"
#include "kelvo/ui/widgets/quarn/PlateTexture.h"

#include <cmath>

namespace kelvo::test
{

using namespace kelvo::quarn;

namespace
{
    juce::uint64 hashPixels (const juce::Image& image)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        juce::uint64 hash = 1469598103934665603ull;

        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
            {
                hash = (hash ^ data.getPixelColour (x, y).getARGB()) * 1099511628211ull;
            }

        return hash;
    }

    // A component that draws one faceplate over its whole area, as the strip and the plate do.
    class PlateComponent : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override
        {
            drawFaceplate (cache, g, *this, getLocalBounds(), finish, variant, renderScale);
        }

        FaceplateCache cache;
        RenderScale* renderScale = nullptr;
        Finish finish = Finish::purple;
        int variant = 7;
    };

    // Paints the component into an image at a given device scale.
    void paintAtScale (PlateComponent& plate, float scale)
    {
        juce::Image image (juce::Image::ARGB, 8, 8, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        plate.paint (g);
    }
} // namespace

//==============================================================================
// The texture's first pass, worked out from the sequence by hand for a 3 x 2 texture at k = 1.6,
// so that any reordered draw or grid shows up.
TEST (Faceplate, TextureBaseFollowsTheRandomSequenceInOrder)
{
    EXPECT_EQ (PlateRandom::seedFor (0), 1234567u);
    EXPECT_EQ (PlateRandom::seedFor (1), 2655670328u); // 1234567 + 2654435761
    EXPECT_EQ (PlateRandom::seedFor (-1), 1641766102u); // wraps modulo 2^32

    std::uint32_t state = PlateRandom::seedFor (37);
    auto draw = [&state]
    {
        state = state * 1664525u + 1013904223u;
        return (float) (state >> 8) / 16777216.0f;
    };

    // Coarse grid (cell 54.4 px) then fine grid (cell 11.2 px): 3 x 3 values each.
    float coarse[9], fine[9];
    for (auto& v : coarse)
        v = draw();
    for (auto& v : fine)
        v = draw();

    auto smooth = [] (float t) { return t * t * (3.0f - 2.0f * t); };
    auto sample = [&] (const float* grid, float cell, float x, float y)
    {
        const auto tx = smooth (x / cell), ty = smooth (y / cell); // ix = iy = 0 for these pixels
        const auto a = grid[0] + (grid[1] - grid[0]) * tx;
        const auto b = grid[3] + (grid[4] - grid[3]) * tx;
        return a + (b - a) * ty;
    };

    const auto& f = finishColours (Finish::black);
    juce::Image texture (juce::Image::RGB, 3, 2, true);
    PlateRandom random (PlateRandom::seedFor (37));
    fillPlateBase (texture, 1.6f, Finish::black, random);

    for (int y = 0; y < 2; ++y)
    {
        for (int x = 0; x < 3; ++x)
        {
            SCOPED_TRACE (juce::String (x) + "," + juce::String (y));
            const auto t = 0.55f * (float) x / 3.0f + 0.45f * (float) y / 2.0f;
            const auto base = f[0].interpolatedWith (f[1], t / 0.6f);
            const auto nA = sample (coarse, 54.4f, (float) x, (float) y);
            const auto grain = draw();
            const auto nB = sample (fine, 11.2f, (float) x, (float) y);
            const auto v = (nB - 0.5f) * 0.07f + (nA - 0.5f) * 0.2f + (grain - 0.5f) * 0.08f;
            const auto pixel = texture.getPixelAt (x, y);

            EXPECT_EQ (pixel.getRed(), (int) juce::jlimit (0.0f, 255.0f, base.getRed() * (1.0f + v)));
            EXPECT_EQ (pixel.getGreen(), (int) juce::jlimit (0.0f, 255.0f, base.getGreen() * (1.0f + v)));
            EXPECT_EQ (pixel.getBlue(), (int) juce::jlimit (0.0f, 255.0f, base.getBlue() * (1.0f + 0.9f * v)));
        }
    }

    EXPECT_EQ (random.state, state) << "the pass takes exactly one draw per pixel after the grids";
}

TEST (Faceplate, SameVariantSamePixelsAndEachInputChangesThem)
{
    const auto render = [] (int w, int h, Finish finish, int variant)
    {
        return hashPixels (renderFaceplate (w, h, 2.0f, finish, variant, { 0.3f * (float) w, 6.4f }, plateChamfer (w)));
    };

    const auto reference = render (160, 90, Finish::purple, 7);
    EXPECT_EQ (render (160, 90, Finish::purple, 7), reference) << "a plate must look the same on every paint";
    EXPECT_NE (render (160, 90, Finish::purple, 37), reference) << "the strip's variant has its own texture";
    EXPECT_NE (render (160, 90, Finish::black, 7), reference);
}

TEST (Faceplate, ChamferIsTwelveUnitsBelow120PixelsThenEighteen)
{
    // Design point (7, 7) lies inside a plate cut by 12 (7 + 7 > 12) but outside one cut by 18.
    // At scale 2 it is device pixel (32 + 7 x 0.8) x 2 = 75.2.
    const struct
    {
        int width;
        bool opaqueAtCorner;
    } cases[] = { { 119, true }, { 120, false }, { 60, true }, { 682, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        PlateComponent plate;
        plate.setSize (c.width, 150);
        paintAtScale (plate, 2.0f);
        EXPECT_EQ (plate.cache.image.getPixelAt (75, 75).getAlpha() == 255, c.opaqueAtCorner);
    }
}

TEST (Faceplate, RendersAgainOnlyWhenSomethingShownChanges)
{
    PlateComponent plate;
    plate.setSize (200, 100);

    const struct
    {
        float deviceScale;
        Finish finish;
        int variant, width;
        float renderedScale;
        int renders; // total so far
    } steps[] = {
        { 1.0f, Finish::purple, 7, 200, 2.0f, 1 },  // a scale-1 display still gets a sharp plate
        { 1.5f, Finish::purple, 7, 200, 2.0f, 1 },  // clamped to the same scale: reused
        { 5.0f, Finish::purple, 7, 200, 4.0f, 2 },  // at most 4
        { 3.0f, Finish::purple, 7, 200, 3.0f, 3 },
        { 3.01f, Finish::purple, 7, 200, 3.0f, 3 }, // 0.01 or less: reused
        { 3.02f, Finish::purple, 7, 200, 3.02f, 4 },
        { 3.02f, Finish::black, 7, 200, 3.02f, 5 },
        { 3.02f, Finish::black, 37, 200, 3.02f, 6 },
        { 3.02f, Finish::black, 37, 201, 3.02f, 7 },
        { 3.02f, Finish::black, 37, 201, 3.02f, 7 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.deviceScale) + " " + juce::String (step.variant) + " " + juce::String (step.width));
        plate.finish = step.finish;
        plate.variant = step.variant;
        plate.setSize (step.width, 100);
        paintAtScale (plate, step.deviceScale);

        EXPECT_EQ (plate.cache.renders, step.renders);
        EXPECT_NEAR (plate.cache.scale, step.renderedScale, 1.0e-4f);
        EXPECT_EQ (plate.cache.image.getWidth(), juce::roundToInt ((float) (step.width + 64) * plate.cache.scale));
    }
}

TEST_F (ProcessorFixture, FaceplateScaleIsFrozenDuringALiveResize)
{
    ShellEditor editor (processor);
    PlateComponent plate;
    editor.getContent().addAndMakeVisible (plate);
    plate.setBounds (10, 60, 200, 100);
    auto& renderScale = editor.getRenderScale();
    plate.renderScale = &renderScale;

    paintAtScale (plate, 2.5f);
    EXPECT_FLOAT_EQ (renderScale.getCurrent(), 2.5f) << "every paint outside a resize records its scale";

    renderScale.setLiveResize (true);
    paintAtScale (plate, 3.5f);
    EXPECT_FLOAT_EQ (plate.cache.scale, 2.5f) << "dragging the window corner must not render the plate again";
    EXPECT_EQ (plate.cache.renders, 1);

    renderScale.setLiveResize (false);
    paintAtScale (plate, 3.5f);
    EXPECT_FLOAT_EQ (plate.cache.scale, 3.5f);
    EXPECT_FLOAT_EQ (renderScale.getCurrent(), 3.5f);

    // A resize that starts before any plate was drawn takes the scale of the moment.
    renderScale.setCurrent (0.0f);
    renderScale.setLiveResize (true);
    paintAtScale (plate, 2.0f);
    EXPECT_FLOAT_EQ (renderScale.getCurrent(), 2.0f);
    editor.getContent().removeChildComponent (&plate);
}

TEST (Faceplate, DegeneratePlatesStillRender)
{
    // Panels of zero width or height (plates of 4 px or less) still get a texture.
    const std::pair<int, int> sizes[] = { { 0, 0 }, { 4, 4 }, { 1, 300 }, { 300, 2 } };

    for (auto [w, h] : sizes)
    {
        SCOPED_TRACE (juce::String (w) + "x" + juce::String (h));
        const auto image = renderFaceplate (w, h, 2.0f, Finish::black, 7, { 0.3f * (float) w, 6.4f }, plateChamfer (w));
        EXPECT_EQ (image.getWidth(), (w + 64) * 2);
        EXPECT_EQ (image.getHeight(), (h + 64) * 2);
    }

    juce::Image texture (juce::Image::RGB, 1, 1, false);
    PlateRandom random (1);
    renderPlateTexture (texture, 0.0f, 0.0f, 1.6f, Finish::purple, random);
    EXPECT_EQ (texture.getPixelAt (0, 0).getAlpha(), 255);
}

TEST (Faceplate, DotGridRowsAlternateAndVanishOnLowPanels)
{
    EXPECT_TRUE (plateDotCentres (100.0f, 6.0f).empty());
    EXPECT_TRUE (plateDotCentres (100.0f, 0.0f).empty());

    const auto dots = plateDotCentres (30.0f, 18.5f);
    const std::vector<juce::Point<float>> expected { { 4, 6 }, { 18, 6 }, { 11, 18 }, { 25, 18 } };
    EXPECT_EQ (dots, expected);
}

TEST (Faceplate, StreakSheenOnlyOnBlack)
{
    // Same colours, so the only difference the finish makes is the streak, which lies between
    // 18 % and 30 % of the way along the panel's diagonal.
    const auto& colours = finishColours (Finish::purple);
    const juce::Rectangle<float> panel (0.0f, 0.0f, 200.0f, 200.0f);

    auto paint = [&] (Finish finish)
    {
        juce::Image image (juce::Image::RGB, 200, 200, false);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff404040));
        fillPanelSheens (g, panel, finish, colours);
        return image;
    };

    const auto black = paint (Finish::black);
    const auto purple = paint (Finish::purple);
    int differing = 0, outsideBand = 0;

    for (int y = 0; y < 200; y += 2)
        for (int x = 0; x < 200; x += 2)
            if (black.getPixelAt (x, y) != purple.getPixelAt (x, y))
            {
                ++differing;
                const auto along = (float) (x + y) / 400.0f;
                outsideBand += (along < 0.17f || along > 0.31f) ? 1 : 0;
            }

    EXPECT_GT (differing, 200);
    EXPECT_EQ (outsideBand, 0);
}

TEST (Faceplate, DrawnOnWholeDevicePixelsAtAFractionalPosition)
{
    // The plate sits in a parent moved by a fraction of a pixel; at scale 2 the image must still
    // land pixel for pixel, untouched by resampling.
    juce::Component root;
    juce::Component holder;
    PlateComponent plate;
    root.setSize (400, 300);
    root.addAndMakeVisible (holder);
    holder.setBounds (0, 0, 400, 300);
    holder.setTransform (juce::AffineTransform::translation (0.35f, 0.8f));
    holder.addAndMakeVisible (plate);
    plate.setBounds (50, 60, 200, 100);

    const auto snapshot = root.createComponentSnapshot (root.getLocalBounds(), true, 2.0f);
    ASSERT_TRUE (plate.cache.image.isValid());

    // The image's corner: 32 px above and left of the plate, in device pixels, rounded.
    const auto cornerX = juce::roundToInt ((50.0f - 32.0f + 0.35f) * 2.0f);
    const auto cornerY = juce::roundToInt ((60.0f - 32.0f + 0.8f) * 2.0f);
    int compared = 0, mismatched = 0;

    for (int y = 70; y < 250; y += 7)
        for (int x = 70; x < 450; x += 7)
        {
            const auto source = plate.cache.image.getPixelAt (x, y);

            if (source.getAlpha() != 255)
                continue;

            ++compared;
            mismatched += snapshot.getPixelAt (cornerX + x, cornerY + y) != source ? 1 : 0;
        }

    EXPECT_GT (compared, 500);
    EXPECT_EQ (mismatched, 0);
}

} // namespace kelvo::test
