/*
 * Exercises the shared look: label casing, accent and skin colours, the stored finish and its
 * menu, cached shadows, popup and tooltip geometry, and digit widths. The palette and the shadow
 * cache are global state, so tests that change the skin end on studio and the cache tests clear
 * the cache before they count or compare. The LookAndFeel from getShared() lives while someone
 * holds it and takes its colours from the palette in applyPalette(), so that call has to follow
 * each skin change.
 */
#include "support/UiTestSupport.h"

#include "kelvo/ui/look/Finish.h"
#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/LabelCase.h"
#include "kelvo/ui/look/LookAndFeel.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/look/ShadowCache.h"

#include <cmath>

namespace kelvo::test
{

namespace
{
    // Holds a skin for the enclosing block, and its destructor also runs when a failed assertion
    // returns early. It goes back to studio, not to the skin that was active before, so scopes
    // don't nest.
    struct SkinScope
    {
        explicit SkinScope (Skin s) { applySkin (s, palette().accent); }
        ~SkinScope() { applySkin (Skin::studio, palette().accent); }
    };

    // The image has to start out fully transparent, because any non-zero alpha counts as drawn. An
    // empty image gives false.
    bool anyPixelDrawn (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() != 0)
                    return true;

        return false;
    }
} // namespace

TEST (UiLabelCase, LowerCasesWordsButKeepsAcronymsAndUnits)
{
    // Short capital words such as MIX and LUFS stay, while the seven-letter SUSTAIN is lowered.
    // Mixed-case dB and kHz survive as units, but dBFS becomes dbfs. Two spaces in a row come out
    // as one.
    const std::pair<const char*, const char*> cases[] = {
        { "Soft Clip", "soft clip" },  { "Output dB", "output dB" },  { "LUFS TP", "LUFS TP" },
        { "Lookahead", "lookahead" },  { "A/B", "A/B" },              { "MIX", "MIX" },
        { "SUSTAIN", "sustain" },      { "Freq kHz", "freq kHz" },    { "Match +1.5", "match +1.5" },
        { "Hz", "Hz" },                { "HZ", "HZ" },                { "dBFS", "dbfs" },
        { "Clip  Guard", "clip guard" }, { "X2", "X2" },             { "", "" },
    };

    for (auto [in, out] : cases)
        EXPECT_EQ (lowerCaseLabel (in), out) << in;
}

TEST (UiAccent, LightAccentIsDerivedOnlyWhenTransparent)
{
    // The third colour is the light accent. Fully transparent means none was given, so light()
    // derives it from the primary at 85 % saturation and 82 % brightness.
    const Accent derived { juce::Colour (0xffff9a3c), juce::Colour (0xffff3d6e), juce::Colours::transparentBlack, {} };
    const auto expected = juce::Colour (0xffff9a3c).withMultipliedSaturation (0.85f).withMultipliedBrightness (0.82f);
    EXPECT_EQ (derived.light(), expected);

    applySkin (Skin::instrument, derived);
    EXPECT_EQ (palette().accentForSkin(), expected);
    // On instrument the focus colour is the text colour; on studio, below, it is the accent.
    EXPECT_EQ (palette().focusColour(), palette().text);

    // An alpha of 1 out of 255 is enough to count as given, so the colour comes back unchanged.
    const Accent given { juce::Colour (0xffff9a3c), {}, juce::Colour (0x01123456), {} };
    EXPECT_EQ (given.light(), juce::Colour (0x01123456));

    applySkin (Skin::studio, derived);
    EXPECT_EQ (palette().accentForSkin(), juce::Colour (0xffff9a3c));
    EXPECT_EQ (palette().focusColour(), juce::Colour (0xffff9a3c));

    // night brings its own accent.
    applySkin (Skin::night, derived);
    EXPECT_EQ (palette().accent.primary, juce::Colour (0xffd8ccff));
    EXPECT_TRUE (palette().isDark);
    // The palette outlives this test, so studio is selected again for whatever runs next.
    applySkin (Skin::studio, derived);
}

TEST (UiFinish, ReadsAndStoresTheStateProperty)
{
    juce::ValueTree state ("KELVO_STATE");
    // A missing property reads as purple, whereas the unknown number 7 below reads as black.
    EXPECT_EQ (quarn::getFinish (state), quarn::Finish::purple);

    for (auto [stored, expected] : { std::pair<int, quarn::Finish> { 0, quarn::Finish::black }, { 1, quarn::Finish::purple },
                                     { 7, quarn::Finish::black } })
    {
        // The last value, 7, stays in the state and decides which menu item is ticked further
        // down, so the order of the cases matters.
        state.setProperty ("quarnFinish", stored, nullptr);
        EXPECT_EQ (quarn::getFinish (state), expected) << stored;
    }

    EXPECT_EQ (quarn::finishColours (quarn::Finish::purple)[12], juce::Colour (0xff07060f));
    // A value outside the enumerators must still find a colour table.
    EXPECT_EQ (quarn::finishColours (static_cast<quarn::Finish> (5))[12], juce::Colour (0xff070709));

    // The menu: "Colour" > "Purple", "Black"; choosing stores 1 or 0 and calls back.
    int changes = 0;
    juce::PopupMenu menu;
    quarn::addFinishMenu (menu, state, [&] { ++changes; });

    juce::PopupMenu::MenuItemIterator top (menu);
    ASSERT_TRUE (top.next());
    EXPECT_EQ (top.getItem().text, "Colour");
    ASSERT_NE (top.getItem().subMenu, nullptr);

    // Copies of the items keep their actions callable after the iteration. Their ticks stay as
    // they were when the menu was built.
    std::vector<juce::PopupMenu::Item> items;
    juce::PopupMenu::MenuItemIterator sub (*top.getItem().subMenu);

    while (sub.next())
        items.push_back (sub.getItem());

    ASSERT_EQ (items.size(), 2u);
    EXPECT_EQ (items[0].text, "Purple");
    EXPECT_EQ (items[1].text, "Black");
    EXPECT_FALSE (items[0].isTicked); // stored 7 reads as black
    EXPECT_TRUE (items[1].isTicked);

    items[0].action();
    EXPECT_TRUE (state["quarnFinish"].isInt());
    EXPECT_EQ ((int) state["quarnFinish"], 1);
    items[1].action();
    EXPECT_EQ ((int) state["quarnFinish"], 0);
    EXPECT_EQ (changes, 2);
}

TEST (UiShadowCache, The257thShadowEmptiesTheCache)
{
    auto& cache = *ShadowCache::getInstance();
    cache.clear();
    juce::Image target (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (target);

    auto draw = [&] (int i)
    {
        juce::Path shape;
        // Each step widens the rectangle by a quarter pixel, so 0 to 255 give 256 different
        // shapes, from 10 to 73.75 px wide.
        shape.addRectangle (4.0f, 4.0f, 10.0f + (float) i * 0.25f, 10.0f);
        drawCachedShadow (g, shape, juce::Colours::black, 3, { 0, 1 }, "test");
    };

    for (int i = 0; i < 256; ++i)
        draw (i);

    EXPECT_EQ (cache.size(), 256u);
    draw (0); // a hit adds nothing
    EXPECT_EQ (cache.size(), 256u);
    // A new shape meets a full cache: all 256 entries go, then this one is stored, which leaves 1.
    draw (256);
    EXPECT_EQ (cache.size(), 1u);
}

TEST (UiShadowCache, ReusedShadowLandsAsAFreshOne)
{
    // The same shape at a different sub-pixel phase must not reuse an image rendered for another.
    auto render = [] (float x)
    {
        ShadowCache::getInstance()->clear();
        juce::Image image (juce::Image::ARGB, 40, 30, true);
        juce::Graphics g (image);
        juce::Path shape;
        shape.addEllipse (x, 8.0f, 12.0f, 10.0f);
        drawCachedShadow (g, shape, juce::Colours::black, 4, { 1, 2 }, "phase");
        return image;
    };

    auto cachedDraw = [] (juce::Image& image, float x)
    {
        juce::Graphics g (image);
        juce::Path shape;
        shape.addEllipse (x, 8.0f, 12.0f, 10.0f);
        drawCachedShadow (g, shape, juce::Colours::black, 4, { 1, 2 }, "phase");
    };

    const auto fresh = render (10.5f);
    // Clears the cache and leaves just the 10.0 shadow in it, so the next draw at 10.5 meets an
    // entry half a pixel off.
    render (10.0f);
    juce::Image reused (juce::Image::ARGB, 40, 30, true);
    cachedDraw (reused, 10.5f);
    cachedDraw (reused, 10.5f);
    // The image above now has two shadows blended together. This one gets a single draw, with the
    // 10.5 shadow already requested before, and can be compared with the fresh one.
    juce::Image once (juce::Image::ARGB, 40, 30, true);
    cachedDraw (once, 10.5f);

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (once.getPixelAt (x, y).getARGB(), fresh.getPixelAt (x, y).getARGB()) << x << "," << y;
}

TEST (UiLookAndFeel, PopupMenuItemSizes)
{
    auto lf = LookAndFeel::getShared();
    int w = 0, h = 0;

    for (int standard : { 0, 17, 40 })
    {
        // An item flagged as a separator is 50 by 9 whatever standard height is passed.
        lf->getIdealPopupMenuItemSize ({}, true, standard, w, h);
        EXPECT_EQ (w, 50);
        EXPECT_EQ (h, 9);
    }

    lf->getIdealPopupMenuItemSize ("Enter value...", false, 17, w, h);
    EXPECT_EQ (h, 30);
    EXPECT_EQ (w, (int) std::ceil (textFont (13.0f, 2).getStringWidthFloat ("Enter value...")) + 56);
    EXPECT_EQ (lf->getPopupMenuBorderSize(), 6);
}

TEST (UiLookAndFeel, SharedWhileHeld)
{
    auto first = LookAndFeel::getShared();
    auto second = LookAndFeel::getShared();
    EXPECT_EQ (first.get(), second.get());

    // A weak pointer doesn't keep the object alive, so it expires only if getShared() holds no
    // owning reference itself.
    std::weak_ptr<LookAndFeel> watch = first;
    first.reset();
    second.reset();
    EXPECT_TRUE (watch.expired());
}

TEST (UiLookAndFeel, CornerResizerAndTooltipsPerSkin)
{
    auto lf = LookAndFeel::getShared();

    auto resizer = [&]
    {
        juce::Image image (juce::Image::ARGB, 20, 20, true);
        juce::Graphics g (image);
        lf->drawCornerResizer (g, 20, 20, true, false);
        return anyPixelDrawn (image);
    };

    {
        SkinScope light (Skin::instrument);
        lf->applyPalette();
        EXPECT_FALSE (resizer());
        EXPECT_EQ (lf->findColour (juce::TooltipWindow::backgroundColourId), palette().text);
        EXPECT_EQ (lf->findColour (juce::TooltipWindow::textColourId), palette().raised);
    }

    // The scope has put studio back in the palette, but the LookAndFeel still carries instrument's
    // colours until this call.
    lf->applyPalette();
    EXPECT_TRUE (resizer());
    EXPECT_EQ (lf->findColour (juce::TooltipWindow::backgroundColourId), palette().raised);
}

TEST (UiLookAndFeel, TooltipStaysInsideItsParent)
{
    auto lf = LookAndFeel::getShared();
    const juce::Rectangle<int> parent (0, 0, 400, 300);
    const auto tip = juce::String ("Attack: strength of each hit");

    const auto topLeft = lf->getTooltipBounds (tip, { 10, 10 }, parent);
    // The tooltip sits 24 px right of and 6 px below the pointer: 10 + 24 = 34, 10 + 6 = 16.
    EXPECT_EQ (topLeft.getPosition(), juce::Point<int> (34, 16));

    const auto bottomRight = lf->getTooltipBounds (tip, { 390, 290 }, parent);
    // Near the right edge it flips to the other side and ends 12 px left of the pointer, at 378.
    EXPECT_EQ (bottomRight.getRight(), 390 - 12);
    EXPECT_TRUE (parent.contains (bottomRight));

    const auto huge = lf->getTooltipBounds (juce::String::repeatedString ("wide ", 200), { 10, 10 }, parent);
    EXPECT_EQ (huge.getWidth(), 360);
}

TEST (UiFonts, TabularDigitsShareOneAdvance)
{
    // The trailing true asks uiFont and condensedFont for equal-width digits; valueFont has them
    // without a flag.
    for (auto font : { valueFont (13.0f, 2), uiFont (14.0f, 2, true), condensedFont (13.0f, 3, true) })
    {
        const auto width = font.getStringWidthFloat ("0");

        for (auto* digit : { "1", "4", "7", "8" })
            EXPECT_FLOAT_EQ (font.getStringWidthFloat (digit), width) << digit;

        EXPECT_FLOAT_EQ (font.getStringWidthFloat ("11.1"), font.getStringWidthFloat ("88.8"));
    }

    // Without the flag the digits keep their own widths, which shows that the flag makes the
    // difference.
    EXPECT_LT (uiFont (14.0f, 2).getStringWidthFloat ("111"), uiFont (14.0f, 2).getStringWidthFloat ("888"));
}

} // namespace kelvo::test
