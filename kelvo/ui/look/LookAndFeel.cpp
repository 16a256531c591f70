/*
 * Styles JUCE's stock buttons, text editors, alerts, menus and tooltips from the current palette.
 * Colours take two routes: applyPalette copies some into JUCE's colour table, while most drawing
 * methods read the palette directly each time they paint. After a palette change, applyPalette
 * must therefore run again, or the two routes disagree. Callers share one instance through
 * getShared, and sizes reported to JUCE are matched to the fonts and margins used when drawing.
 */
#include "kelvo/ui/look/LookAndFeel.h"

#include "kelvo/ui/look/Drawing.h"
#include "kelvo/ui/look/FontCache.h"
#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/look/TextDrawing.h"

#include <atomic>
#include <cmath>
#include <thread>

namespace kelvo
{

LookAndFeel::LookAndFeel()
{
    // Fills the colour table at once, so a new instance can be used without a separate call.
    applyPalette();
}

// Only a weak reference is kept here, so the object lives as long as some caller holds the
// returned pointer. Once the last one lets go, the next call builds a new instance with the
// palette of that moment.
std::shared_ptr<LookAndFeel> LookAndFeel::getShared()
{
    static std::weak_ptr<LookAndFeel> shared;
    static std::atomic<bool> busy { false };

    // A spin lock covers both the check and the creation. Without it, two threads could each find
    // the reference expired and build their own instance.
    while (busy.exchange (true, std::memory_order_acquire))
        std::this_thread::yield();

    auto instance = shared.lock();

    if (instance == nullptr)
    {
        instance = std::make_shared<LookAndFeel>();
        shared = instance;
    }

    busy.store (false, std::memory_order_release);
    // The local strong pointer keeps the object alive after the lock is released.
    return instance;
}

void LookAndFeel::applyPalette()
{
    const auto& p = palette();
    const bool light = p.isInstrument();

    // This must come before the setColour calls: setting a V4 scheme reloads the default widget
    // colours and would overwrite them. The nine colours are taken by position: window, widget and
    // menu backgrounds, outline, text, fill, highlighted text, highlighted fill and menu text.
    setColourScheme ({ p.window, p.widget, p.raised, p.line, p.text, p.raised, p.inset, p.accent.primary, p.text });

    setColour (juce::PopupMenu::backgroundColourId, p.raised);
    setColour (juce::PopupMenu::textColourId, p.text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, p.popupHighlight());
    setColour (juce::PopupMenu::highlightedTextColourId, p.text);
    setColour (juce::TextEditor::backgroundColourId, p.inset);
    setColour (juce::TextEditor::textColourId, p.text);
    setColour (juce::TextEditor::highlightColourId, p.accentForSkin().withAlpha (0.35f));
    setColour (juce::TextEditor::outlineColourId, p.lineStrong);
    setColour (juce::TextEditor::focusedOutlineColourId, p.accentForSkin());
    setColour (juce::CaretComponent::caretColourId, p.focusColour());
    setColour (juce::AlertWindow::backgroundColourId, p.raised);
    setColour (juce::AlertWindow::textColourId, p.text);
    setColour (juce::AlertWindow::outlineColourId, p.lineStrong);
    setColour (juce::TextButton::buttonColourId, p.control);
    setColour (juce::TextButton::textColourOffId, p.text);
    setColour (juce::TextButton::textColourOnId, p.text);
    setColour (juce::ScrollBar::thumbColourId, p.lineStrong);
    // The light skin inverts its tooltips: dark bubbles on the light panel.
    setColour (juce::TooltipWindow::backgroundColourId, light ? p.text : p.raised);
    setColour (juce::TooltipWindow::textColourId, light ? p.raised : p.text);
    setColour (juce::TooltipWindow::outlineColourId, p.lineStrong);
}

juce::Typeface::Ptr LookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Only JUCE's default sans-serif name is replaced. A font that names another typeface goes to
    // the base class, so explicit choices are kept.
    if (font.getTypefaceName() != juce::Font::getDefaultSansSerifFontName())
        return juce::LookAndFeel_V4::getTypefaceForFont (font);

    auto& cache = FontCache::instance();

    // Night uses a single face, so a bold request for the default font makes no difference there.
    if (palette().isNight())
        return cache.get (FontCache::condensedMedium);

    return cache.get (font.isBold() ? FontCache::geistSemiBold : FontCache::geistRegular);
}

//==============================================================================
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    // The colour JUCE passes in is ignored, so setting a background colour on an individual button
    // has no effect here. Dark skins get a flat outlined box and no focus ring; the others get a
    // raised face.
    const auto& p = palette();
    const auto bounds = button.getLocalBounds().toFloat();

    if (p.isDark)
    {
        // The half-pixel inset puts the 1-pixel outline fully inside the button instead of
        // clipping half of it at the edge.
        const auto r = bounds.reduced (0.5f);
        g.setColour (down ? p.raised : highlighted ? p.controlHover : p.control);
        g.fillRoundedRectangle (r, 5.0f);
        g.setColour (p.lineStrong);
        g.drawRoundedRectangle (r, 5.0f, 1.0f);
        return;
    }

    // The face keeps 1.5 pixels free at the top and sides but 4.5 below, which leaves room for its
    // raised edge. An 80 x 30 button gets a 77 x 24 face ending at y = 25.5.
    const juce::Rectangle<float> face (bounds.getX() + 1.5f, bounds.getY() + 1.5f, bounds.getWidth() - 3.0f,
                                       bounds.getHeight() - 6.0f);
    drawRaisedFace (g, face, 4.0f, highlighted ? p.controlHover : p.control, down ? 0.7f : 0.0f);

    if (button.hasKeyboardFocus (false))
        drawFocusRing (g, face, 4.0f);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return textFont (13.0f, 1);
}

//==============================================================================
void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    g.setColour (palette().inset);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto& p = palette();
    // Passing true also counts focus held by a child component of the editor.
    g.setColour (editor.hasKeyboardFocus (true) ? p.accentForSkin() : p.lineStrong);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 5.0f, 1.0f);
}

//==============================================================================
void LookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                juce::TextLayout& layout)
{
    const auto& p = palette();
    const auto bounds = alert.getLocalBounds().toFloat();

    g.setColour (p.raised);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (p.lineStrong);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);

    // The layout arrives with its text already arranged, so it is drawn last, over the box, and
    // only positioned here.
    layout.draw (g, textArea.toFloat());
}

juce::Font LookAndFeel::getAlertWindowTitleFont() { return textFont (16.0f, 2); }
juce::Font LookAndFeel::getAlertWindowMessageFont() { return textFont (14.0f, 0); }
juce::Font LookAndFeel::getAlertWindowFont() { return textFont (13.5f, 0); }

//==============================================================================
void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto& p = palette();
    // The fill is square and covers the whole menu, so no corner is left unpainted.
    g.fillAll (p.raised);
    g.setColour (p.lineStrong);
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                     const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable*, const juce::Colour*)
{
    // The row is split from the left into a tick column and a text column, with the sub-menu arrow
    // or shortcut at the right end of the text. The icon and custom text colour passed by JUCE are
    // not used. Widths are held at zero or above, so a very narrow row can't produce negative
    // rectangles.
    const auto& p = palette();
    const auto a = area.toFloat();

    if (isSeparator)
    {
        g.setColour (p.line);
        g.fillRect (a.getX() + 8.0f, a.getY() + a.getHeight() * 0.5f, juce::jmax (a.getWidth() - 16.0f, 0.0f), 1.0f);
        return;
    }

    const juce::Rectangle<float> inner (a.getX() + 4.0f, a.getY() + 1.0f, juce::jmax (a.getWidth() - 8.0f, 0.0f),
                                        juce::jmax (a.getHeight() - 2.0f, 0.0f));

    // A disabled row shows no highlight under the mouse, as it can't be chosen.
    if (isHighlighted && isActive)
    {
        g.setColour (p.popupHighlight());
        g.fillRoundedRectangle (inner, p.isDark ? 5.0f : 4.0f);
    }

    // The tick column is reserved even on unticked rows, so all labels start at the same x. In a
    // row 200 wide at x = 0, inner is 192 and usable 172; the tick takes 14 to 26 and the text 26
    // to 186.
    const auto usable = juce::jmax (inner.getWidth() - 20.0f, 0.0f);
    const auto tickWidth = juce::jmin (usable, 12.0f);
    const juce::Rectangle<float> tickColumn (inner.getX() + 10.0f, inner.getY(), tickWidth, inner.getHeight());
    const juce::Rectangle<float> textColumn (tickColumn.getRight(), inner.getY(), usable - tickWidth, inner.getHeight());

    if (isTicked)
    {
        const auto dot = juce::Rectangle<float> (6.0f, 6.0f).withCentre (tickColumn.getCentre());

        // Dark skins run the dot from the primary to the secondary accent, corner to corner; other
        // skins use one flat colour.
        if (p.isDark)
            g.setGradientFill (juce::ColourGradient (p.accent.primary, dot.getTopLeft(), p.accent.secondary,
                                                     dot.getBottomRight(), false));
        else
            g.setColour (p.accentForSkin());

        g.fillEllipse (dot);
    }

    g.setColour (isActive ? p.text : p.textFaint);
    // Ticked rows use a heavier face, which is also the one getIdealPopupMenuItemSize measures
    // with.
    g.setFont (isTicked ? textFont (13.0f, 2) : getPopupMenuFont());
    drawFittedText (g, text, textColumn.toNearestInt().toFloat(), juce::Justification::centredLeft, 1, 1.0f);

    if (hasSubMenu)
    {
        const auto d = juce::jmin (textColumn.getWidth(), 10.0f);
        const juce::Rectangle<float> box (textColumn.getRight() - d, textColumn.getY(), d, textColumn.getHeight());
        // The arrow is 6 wide and 8 tall, so these offsets centre it in its box at the right end
        // of the row.
        const auto bx = box.getCentreX() - 3.0f;
        const auto by = box.getCentreY() - 4.0f;

        juce::Path chevron;
        chevron.startNewSubPath (bx, by);
        chevron.lineTo (bx + 6.0f, by + 4.0f);
        chevron.lineTo (bx, by + 8.0f);

        g.setColour (p.textDim);
        g.strokePath (chevron, juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    else if (shortcutKeyText.isNotEmpty())
    {
        g.setColour (p.textFaint);
        drawText (g, shortcutKeyText, textColumn, juce::Justification::centredRight, true);
    }
}

void LookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                              const juce::String& sectionName)
{
    g.setFont (textFont (11.5f, 2));
    g.setColour (palette().textFaint);
    // The left margin of 14 lines the header up with the tick column of the items, 4 plus 10. The
    // 3 pixels taken off the height keep the text clear of the row below.
    const juce::Rectangle<float> box ((float) area.getX() + 14.0f, (float) area.getY(),
                                      (float) juce::jmax (area.getWidth() - 28, 0),
                                      (float) juce::jmax (area.getHeight() - 3, 0));
    drawFittedText (g, sectionName, box, juce::Justification::bottomLeft, 1, 1.0f);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return textFont (13.0f, 0);
}

void LookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int,
                                             int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = 9;
        return;
    }

    idealHeight = 30;
    // Measured in the heavier ticked font, so ticking an item doesn't make it outgrow the menu.
    // Drawing uses 40 pixels of the row for margins and tick, so adding 56 leaves 16 spare in the
    // text column, enough for the 10-pixel arrow.
    idealWidth = (int) std::ceil (textFont (13.0f, 2).getStringWidthFloat (text)) + 56;
}

int LookAndFeel::getPopupMenuBorderSize()
{
    return 6;
}

//==============================================================================
void LookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    const auto& p = palette();

    // The instrument skin paints no grip; this only skips the drawing and does not disable
    // resizing.
    if (p.isInstrument())
        return;

    g.setColour (p.textDim.withAlpha (isMouseOver || isMouseDragging ? 0.9f : 0.45f));

    const auto fw = (float) w;
    const auto fh = (float) h;

    // Three dots form a triangle in the bottom-right corner, 6 and 11 pixels in from the edges,
    // whatever the component's size.
    for (auto centre : { juce::Point<float> (fw - 6.0f, fh - 6.0f), juce::Point<float> (fw - 11.0f, fh - 6.0f),
                         juce::Point<float> (fw - 6.0f, fh - 11.0f) })
        g.fillEllipse (juce::Rectangle<float> (2.4f, 2.4f).withCentre (centre));
}

//==============================================================================
juce::Rectangle<int> LookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> pos,
                                                    juce::Rectangle<int> parent)
{
    // The font must match the one in drawTooltip, and the 24 added to the width is its 12-pixel
    // margin on both sides. Otherwise the text would not fit the bubble measured for it.
    const auto font = textFont (12.5f, 0);
    const auto tw = (int) std::ceil (font.getStringWidthFloat (tipText));
    const auto th = (int) std::ceil (font.getHeight());
    const auto w = juce::jmin (tw + 24, 360);
    const auto h = th + 14;

    // The bubble opens towards the middle of the parent. With a parent 800 wide and a tip 124
    // wide, a pointer at x = 700 puts it at 564, ending 12 pixels left of the pointer; a pointer
    // at 100 puts it at 124.
    auto x = pos.x > parent.getCentreX() ? pos.x - w - 12 : pos.x + 24;
    // In the lower half the bubble ends 6 pixels above the pointer, since its height is th + 14;
    // in the upper half it starts 6 below.
    auto y = pos.y > parent.getCentreY() ? pos.y - (th + 20) : pos.y + 6;

    // The inner jmax keeps the upper limit from dropping below the lower one when the tip is wider
    // than the parent. The tip then starts at the parent's left edge, and the returned width is
    // cut to fit.
    x = juce::jlimit (parent.getX(), juce::jmax (parent.getX(), parent.getRight() - w), x);
    y = juce::jlimit (parent.getY(), parent.getY() + juce::jmax (parent.getHeight() - h, 0), y);

    return { x, y, juce::jmin (w, parent.getWidth()), juce::jmin (h, parent.getHeight()) };
}

void LookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) width, (float) height);

    // These colours come from the table filled by applyPalette, not from the palette directly, so
    // the light skin's inversion applies here too.
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);

    g.setColour (findColour (juce::TooltipWindow::textColourId));
    g.setFont (textFont (12.5f, 0));
    drawFittedText (g, text, { 12.0f, 4.0f, (float) width - 24.0f, (float) height - 8.0f },
                    juce::Justification::centredLeft, 1, 1.0f);
}

} // namespace kelvo
