/*
 * Shows help for the component under the mouse and lays out small controls from the right edge
 * inwards. Mouse events from the watched component tree set or clear the help text and ask for a
 * repaint. Painting asks getShownText what to show and getTextArea where, and the latter depends
 * on the item positions that resized() has set.
 */
#include "kelvo/ui/shell/FooterBar.h"

#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/look/TextDrawing.h"
#include "kelvo/ui/widgets/HelpText.h"

namespace kelvo
{

namespace
{
    // The nearest help text at or above the component; a component with an empty text ends the
    // search too, so a container can switch the help off for everything inside it.
    juce::String helpFor (juce::Component* c)
    {
        for (; c != nullptr; c = c->getParentComponent())
            if (auto* text = c->getProperties().getVarPointer (helpProperty))
                return text->toString();

        return {};
    }
} // namespace

FooterBar::FooterBar (juce::Component& watchedIn) : watched (&watchedIn)
{
    watched->addMouseListener (this, true);
}

FooterBar::~FooterBar()
{
    // Without this the watched component would keep a pointer to a destroyed listener. It is held
    // by a plain pointer, so it must outlive the bar.
    watched->removeMouseListener (this);
}

void FooterBar::addItem (juce::Component& item, int width)
{
    // The item is not owned: its pointer is used at each layout and text measurement, so it must
    // live as long as the bar is in use.
    items.emplace_back (&item, width);
    addAndMakeVisible (item);
    resized();
}

void FooterBar::mouseEnter (const juce::MouseEvent& e)
{
    // eventComponent is the component the mouse entered, which may lie deep inside the watched
    // one.
    auto text = helpFor (e.eventComponent);

    if (text != helpText)
    {
        helpText = std::move (text);
        repaint();
    }
}

void FooterBar::mouseExit (const juce::MouseEvent&)
{
    // Moving between components brings an exit and then an enter, so the new help text is set
    // after this clears the old one.
    if (helpText.isNotEmpty())
    {
        helpText.clear();
        repaint();
    }
}

void FooterBar::resized()
{
    const auto bounds = getLocalBounds();
    // In a bar 30 high, inner is 28, items are 20 high and start at y = 6.
    const auto inner = juce::jmax (bounds.getHeight() - 2, 0);
    const auto itemHeight = juce::jmin (inner - 8, 22);
    const auto itemY = bounds.getY() + (inner - itemHeight) / 2 + 2;
    auto free = juce::jmax (bounds.getWidth() - 16, 0);

    for (auto& [item, width] : items)
    {
        const auto w = juce::jmin (width, free);
        // In a bar 400 wide, free starts at 384; an item of 60 sits at x = 332 and ends 8 short of
        // the edge. The next one ends at 324, leaving a gap of 8. Once room runs out, items shrink
        // down to zero width.
        item->setBounds (bounds.getX() + free - w + 8, itemY, w, juce::jmax (itemHeight, 0));
        free -= w + juce::jmin (free - w, 8);
    }

    repaint();
}

juce::Rectangle<float> FooterBar::getTextArea() const
{
    const auto b = getLocalBounds().toFloat();
    const auto left = b.getX() + 14.0f;
    auto width = juce::jmax (b.getWidth() - 28.0f, 0.0f);

    // The leftmost visible item is the last visible one added.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
    {
        if (it->first->isVisible())
        {
            // The text stops 12 short of that item: one at x = 332 leaves 332 - 12 - 14 = 306.
            width = (float) it->first->getX() - 12.0f - left;
            break;
        }
    }

    // Under 90 wide, the empty area makes getShownText return nothing, so paint draws no text.
    if (width < 90.0f)
        return {};

    return { left, b.getY() + 2.0f, width, juce::jmax (b.getHeight() - 2.0f, 0.0f) };
}

juce::Font FooterBar::hintFont() const
{
    return textFont (palette().isDark ? 12.0f : 11.5f, 0);
}

juce::String FooterBar::getShownText() const
{
    const auto area = getTextArea();

    if (area.isEmpty())
        return {};

    if (helpText.isNotEmpty())
        return helpText;

    // Measured in the font paint uses for one line, so the choice matches what is drawn.
    return hintFont().getStringWidthFloat (longHint) > area.getWidth() ? shortHint : longHint;
}

void FooterBar::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto w = (float) getWidth();

    if (p.isDark)
    {
        g.fillAll (p.inset.withAlpha (0.7f));
        g.setColour (p.line);
        g.fillRect (0.0f, 0.0f, w, 1.0f);
    }
    else
    {
        g.setColour (p.text);
        g.fillRect (0.0f, 1.0f, w, 1.5f);
    }

    const auto text = getShownText();

    if (text.isEmpty())
        return;

    const auto area = getTextArea();
    const auto font = hintFont();
    // The hint is fainter than real help text.
    g.setColour (helpText.isEmpty() ? p.textFaint : p.textDim);

    if (font.getStringWidthFloat (text) <= area.getWidth())
    {
        g.setFont (font);
        drawText (g, text, area, juce::Justification::centredLeft, true);
        return;
    }

    // Too long for one line: two lines in a smaller font rather than cutting it.
    g.setFont (textFont (11.0f, 0));
    // A minimum scale of 1 rules out squeezing the letters; the text can only wrap.
    drawFittedText (g, text, area, juce::Justification::centredLeft, 2, 1.0f);
}

} // namespace kelvo
