/*
 * Places and draws the marks over a sweep in two separate steps. Layout turns the settings into
 * column positions, puts LENGTH and SUSTAIN in the window, then tries ATTACK on either side of the
 * hit against the recorded traces and the areas already taken. It keeps just text, pill, size and
 * alpha for each tag, and drawing recovers the text position from the pill. Text measuring, pill
 * shape and drawing therefore share the same font weight and offsets and have to change together.
 */
#include "ploom/editor/SweepOverlay.h"

#include "kelvo/ui/look/Fonts.h"
#include "ploom/editor/ScreenStyle.h"
#include "ploom/editor/SweepRecorder.h"

namespace ploom
{

using namespace screen;

namespace
{
    // A tag before its anchor is resolved: y is the text baseline, and x is the text's left edge,
    // middle or right edge depending on the justification.
    struct TagPlacement
    {
        juce::String text;
        float x = 0.0f, y = 0.0f, size = 12.5f, alpha = 1.0f;
        juce::Justification justification = juce::Justification::centredLeft;
    };

    // Weight 3 has to match the weight passed to drawLabel in drawPlacedTag, or the pills no
    // longer fit their text.
    float tagTextWidth (const juce::String& text, float size)
    {
        return kelvo::screenLabelFont (size, 3).getStringWidthFloat (text);
    }

    float tagLeft (const TagPlacement& t, float textWidth)
    {
        if (t.justification.testFlags (juce::Justification::right))
            return t.x - textWidth;

        if (t.justification.testFlags (juce::Justification::horizontallyCentred))
            return t.x - textWidth * 0.5f;

        return t.x;
    }

    juce::Rectangle<float> tagPill (const TagPlacement& t)
    {
        // Pads the text by 4 px on both sides. At size 12.5 the pill starts 12.75 px above the
        // baseline and is 17 px high, the numbers the ATTACK fit test in layout repeats.
        const auto tw = tagTextWidth (t.text, t.size);
        return { tagLeft (t, tw) - 4.0f, t.y - 0.86f * t.size - 2.0f, tw + 8.0f, 1.04f * t.size + 4.0f };
    }

    void drawPlacedTag (juce::Graphics& g, const TagPlacement& t)
    {
        const auto pill = tagPill (t);
        g.setColour (ink.withAlpha (0.78f));
        g.fillRoundedRectangle (pill, 3.0f);

        // The 400 px text box is shifted so that its edge or middle named by the justification
        // falls on the anchor x.
        const auto textX = t.justification.testFlags (juce::Justification::right)                  ? t.x - 400.0f
                           : t.justification.testFlags (juce::Justification::horizontallyCentred) ? t.x - 200.0f
                                                                                                   : t.x;
        drawLabel (g, t.text, { textX, t.y - 0.36f * t.size - 0.7f * t.size, 400.0f, 1.4f * t.size }, t.size, 3,
                   t.alpha, t.justification);
    }
} // namespace

SweepOverlay SweepOverlay::layout (const PlotGeometry& plot, const SweepRecorder& recorder, const Settings& settings,
                                   bool readoutShown)
{
    SweepOverlay overlay;
    const auto h = (float) plot.height;
    const auto right = plot.right();
    const auto c60 = plot.columnX (SweepRecorder::hitColumn);
    // One column is one millisecond: a Speed of 15 and a Length of 250 give columns 90 and 310.
    // The end stops at the last column, 1099.
    const auto xs = plot.columnX (SweepRecorder::hitColumn + juce::roundToInt (2.0f * settings.speedMs));
    const auto xe = plot.columnX (juce::jmin (PlotGeometry::lastColumn, SweepRecorder::hitColumn + juce::roundToInt (settings.lengthMs)));

    std::vector<juce::Rectangle<float>> taken;

    // Reserved before ATTACK is tried; LENGTH and SUSTAIN are placed without checking this list.
    if (readoutShown)
        taken.push_back ({ right - 400.0f, 74.0f, 400.0f, 18.0f });

    const auto place = [&] (const TagPlacement& t)
    {
        const auto pill = tagPill (t);
        overlay.tags.push_back ({ t.text, pill, t.size, t.alpha });
        taken.push_back (pill);
    };

    if (xs + 2.0f < xe)
    {
        overlay.showsWindow = true;
        overlay.window = { xs, 70.0f, xe - xs, h - 94.0f };

        const auto lengthText = "LENGTH " + timeText (settings.lengthMs);
        const auto sustainText = "SUSTAIN " + percentText (settings.sustain);
        const auto tagWidth = juce::jmax (tagTextWidth (sustainText, 12.5f) + 8.0f, tagTextWidth (lengthText, 11.0f) + 8.0f);
        // Both tags share one centre, so the wider one sets the limits. This lower limit keeps its
        // pill 8 px right of the hit.
        const auto lowest = c60 + 8.0f + tagWidth * 0.5f;
        auto centre = (xs + xe) * 0.5f;

        if (centre < lowest)
            centre = lowest;
        else
            centre = juce::jmin (centre, juce::jmax (lowest, right - tagWidth * 0.5f - 2.0f));

        place ({ lengthText, centre, h - 55.0f, 11.0f, 0.55f, juce::Justification::centred });
        place ({ sustainText, centre, h - 30.0f, 12.5f, 0.75f, juce::Justification::centred });
    }

    // ATTACK goes right of the hit if it fits above the traces there, else left of it.
    const auto attackText = "ATTACK " + percentText (settings.attack);
    const auto textWidth = tagTextWidth (attackText, 12.5f);
    const auto tagWidth = textWidth + 8.0f;
    TagPlacement candidates[] = { { attackText, c60 + 10.0f, 0.0f, 12.5f, 0.9f, juce::Justification::centredLeft },
                                  { attackText, c60 - 10.0f, 0.0f, 12.5f, 0.9f, juce::Justification::centredRight } };
    const TagPlacement* chosen = nullptr;

    for (auto& c : candidates)
    {
        // Checks one extra column on both sides of the tag's span, so a trace rising right beside
        // it counts too.
        const auto left = c.justification.testFlags (juce::Justification::right) ? c.x - tagWidth : c.x;
        const auto from = juce::jlimit (0, PlotGeometry::lastColumn, juce::roundToInt (plot.columnAt (left)) - 1);
        const auto to = juce::jlimit (0, PlotGeometry::lastColumn, juce::roundToInt (plot.columnAt (left + tagWidth)) + 1);
        auto top = h;

        // y grows downwards, so the smallest y is the highest point of the louder trace.
        for (int i = from; i <= to; ++i)
            top = juce::jmin (top, plot.levelY (juce::jmax (recorder.getColumn (i).inputDb, recorder.getColumn (i).outputDb)));

        // The baseline sits 7 px above that point: a peak at y = 200 gives 193 and a pill from
        // 180.25 to 197.25, provided the plot is tall enough.
        c.y = juce::jmin (h - 60.0f, top - 7.0f);

        const juce::Rectangle<float> box (tagLeft (c, textWidth) - 4.0f, c.y - 12.75f, tagWidth, 17.0f);
        auto fits = box.getY() >= 67.5f && box.getBottom() <= h - 4.0f && box.getX() >= PlotGeometry::left && box.getRight() <= right;

        for (const auto& r : taken)
            fits = fits && ! box.intersects (r.expanded (2.0f));

        if (fits)
        {
            chosen = &c;
            break;
        }
    }

    // With no free place on either side, ATTACK goes right of the hit anyway, its baseline no
    // higher than y = 80, and may cover traces or other tags.
    if (chosen == nullptr)
    {
        candidates[0].y = juce::jmax (candidates[0].y, 80.0f);
        chosen = &candidates[0];
    }

    place (*chosen);
    return overlay;
}

// Takes the same plot height the layout used, because the arrow's y is measured from the bottom to
// run between the LENGTH and SUSTAIN pills.
void SweepOverlay::draw (juce::Graphics& g, float h) const
{
    if (showsWindow)
    {
        const auto& win = window;
        g.setColour (juce::Colour (240, 240, 244).withAlpha (0.07f));
        g.fillRect (win);

        const auto y = h - 48.0f;
        const auto xs = win.getX(), xe = win.getRight();
        juce::Path arrow;
        arrow.startNewSubPath (xs, y);
        arrow.lineTo (xe, y);
        arrow.startNewSubPath (xs + 6.0f, y - 4.0f);
        arrow.lineTo (xs, y);
        arrow.lineTo (xs + 6.0f, y + 4.0f);
        arrow.startNewSubPath (xe - 6.0f, y - 4.0f);
        arrow.lineTo (xe, y);
        arrow.lineTo (xe - 6.0f, y + 4.0f);
        g.setColour (pearl.withAlpha (0.5f));
        g.strokePath (arrow, juce::PathStrokeType (1.0f));
    }

    for (const auto& tag : tags)
        drawTag (g, tag);
}

// Solves tagPill backwards: the 4 px is its side padding, and 0.34 is half of 0.86 - 0.18, which
// brings the pill's middle onto centreY.
SweepOverlay::Tag SweepOverlay::rightAlignedTag (const juce::String& text, float right, float centreY, float size, float alpha)
{
    // The pill runs from 0.86 size + 2 above the baseline to 0.18 size + 2 below it.
    const TagPlacement t { text, right - 4.0f, centreY + 0.34f * size, size, alpha, juce::Justification::centredRight };
    return { text, tagPill (t), size, alpha };
}

void SweepOverlay::drawTag (juce::Graphics& g, const Tag& tag)
{
    // The screen repaints a few columns at a time: a tag away from them costs nothing (laying
    // out its glyphs would cost as much as drawing them).
    if (! g.clipRegionIntersects (tag.pill.expanded (3.0f).getSmallestIntegerContainer()))
        return;

    // Every tag's text starts 4 px inside its pill, whatever its anchor was.
    drawPlacedTag (g, { tag.text, tag.pill.getX() + 4.0f, tag.pill.getY() + 0.86f * tag.size + 2.0f, tag.size, tag.alpha,
                        juce::Justification::centredLeft });
}

} // namespace ploom
