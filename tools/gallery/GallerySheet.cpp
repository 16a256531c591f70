/*
 * Lays out captioned cells from left to right in rows that wrap at the page width, and paints the
 * title, headings and captions around them. Widgets and drawings go through the same placement
 * step, which moves a shared cursor (x, y, rowHeight) and grows the page, so cells land in call
 * order. A heading closes the current row. Captions are only recorded while the page is built and
 * are drawn later in paint.
 */
#include "GallerySheet.h"

#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/Palette.h"

namespace gallery
{

namespace
{
    constexpr int captionHeight = 16;
    constexpr int gap = 18;

    struct DrawingCell : juce::Component
    {
        std::function<void (juce::Graphics&, juce::Rectangle<float>)> draw;
        void paint (juce::Graphics& g) override { draw (g, getLocalBounds().toFloat()); }
    };
} // namespace

Sheet::Sheet (juce::String titleIn, int width) : title (std::move (titleIn)), pageWidth (width)
{
    setSize (pageWidth, height);
}

juce::Rectangle<int> Sheet::place (int w, int h)
{
    // At the default width of 1100 a cell has to end by 1080. The test for x > 20 keeps an
    // oversized cell in an empty row, where wrapping would gain it no room.
    if (x + w > pageWidth - 20 && x > 20)
    {
        x = 20;
        y += rowHeight + gap;
        rowHeight = 0;
    }

    juce::Rectangle<int> cell (x, y, w, h + captionHeight);
    x += w + gap;
    rowHeight = juce::jmax (rowHeight, h + captionHeight);
    height = juce::jmax (height, y + rowHeight + 24);
    setSize (pageWidth, height);
    return cell;
}

juce::Component& Sheet::add (const juce::String& caption, std::unique_ptr<juce::Component> widget, int w, int h)
{
    auto cell = place (w, h);
    // Cutting the caption off the top leaves exactly w x h for the widget, so this must come
    // before setBounds.
    captions.push_back ({ caption, cell.removeFromTop (captionHeight), false });
    widget->setBounds (cell);
    addAndMakeVisible (*widget);
    widgets.push_back (std::move (widget));
    return *widgets.back();
}

void Sheet::addDrawing (const juce::String& caption, int w, int h,
                        std::function<void (juce::Graphics&, juce::Rectangle<float>)> draw)
{
    auto cell = std::make_unique<DrawingCell>();
    cell->draw = std::move (draw);
    cell->setInterceptsMouseClicks (false, false);
    add (caption, std::move (cell), w, h);
}

void Sheet::section (const juce::String& heading)
{
    if (x > 20 || rowHeight > 0)
    {
        x = 20;
        y += rowHeight + gap;
        rowHeight = 0;
    }

    captions.push_back ({ heading, { x, y, pageWidth - 40, 20 }, true });
    // The heading takes 20, its rule sits 22 below y, and the next row starts at 26.
    y += 26;
}

void Sheet::paint (juce::Graphics& g)
{
    const auto& p = kelvo::palette();
    g.fillAll (p.window);

    g.setColour (p.text);
    g.setFont (kelvo::uiFont (18.0f, 2));
    g.drawText (title, 20, 14, pageWidth - 40, 26, juce::Justification::centredLeft);

    for (const auto& c : captions)
    {
        g.setColour (c.heading ? p.textDim : p.textFaint);
        g.setFont (c.heading ? kelvo::uiFont (13.0f, 2) : kelvo::uiFont (10.5f, 0));
        g.drawText (c.text, c.area, juce::Justification::centredLeft);

        if (c.heading)
        {
            g.setColour (p.line);
            g.fillRect (c.area.getX(), c.area.getBottom() + 2, c.area.getWidth(), 1);
        }
    }
}

} // namespace gallery
