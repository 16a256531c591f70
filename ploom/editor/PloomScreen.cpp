/*
 * Shows hits as sweeps of columns and keeps repainting down to what changed. On each tick the
 * recorder takes in new data and reports its changes, which decide between repainting the whole
 * screen, the plot, the moved tags or a narrow strip of columns; parameter attachments ask for
 * repaints as well. paint copies a cached background, then draws traces, overlay, hint, readout
 * and tag. Plot coordinates start at the top-left corner of plotBounds, and painting, tag
 * placement and mouse reading convert to them before they use the geometry.
 */
#include "ploom/editor/PloomScreen.h"

#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/TextDrawing.h"
#include "kelvo/ui/widgets/HelpText.h"
#include "ploom/editor/DetectorSummary.h"
#include "ploom/editor/ScreenStyle.h"
#include "ploom/plugin/PloomProcessor.h"

#include <cmath>

namespace ploom
{

using namespace screen;

namespace
{
    constexpr int lastColumn = PlotGeometry::lastColumn;
    // The first columns of a hit-triggered sweep, while the overlay's tags may still move.
    constexpr int overlaySettleColumns = 211;

    // The DETECTOR chip ends with the traces, left of the gain band's "+", its top 4 px above
    // the plot: the gain line reaches it only above +8 dB, in the sweep's last 14 %. The focus
    // tag sits left of it on the same line.
    constexpr int chipWidth = 84, chipHeight = 20, chipAbovePlot = 4;
    constexpr float focusTagGap = 6.0f, focusTagSize = 12.0f, focusTagAlpha = 0.8f;
} // namespace

//==============================================================================
PloomScreen::PloomScreen (PloomProcessor& processorIn)
    : processor (processorIn),
      attackAttachment (*processorIn.getTypedParameters().attack, [this] (float v) { attackValue = v; repaintPlot(); }, nullptr),
      sustainAttachment (*processorIn.getTypedParameters().sustain, [this] (float v) { sustainValue = v; repaintPlot(); }, nullptr),
      speedAttachment (*processorIn.getTypedParameters().speed, [this] (float v) { speedMs = v; repaintPlot(); }, nullptr),
      lengthAttachment (*processorIn.getTypedParameters().length, [this] (float v) { lengthMs = v; repaintPlot(); }, nullptr),
      focusLowAttachment (*processorIn.getTypedParameters().focusLow, [this] (float) { followFocus(); }, nullptr),
      focusHighAttachment (*processorIn.getTypedParameters().focusHigh, [this] (float) { followFocus(); }, nullptr),
      stereoAttachment (*processorIn.getTypedParameters().stereo, [this] (float) { followFocus(); }, nullptr),
      keyAttachment (*processorIn.getTypedParameters().key, [this] (float) { followFocus(); }, nullptr),
      detectorChip (processorIn),
      focusTagText (detector::screenTag (processorIn)),
      recorder (processorIn.getHitDisplayFeed()),
      refresh (this, [this] { tick (juce::Time::getMillisecondCounterHiRes() * 0.001); })
{
    // Fills the four values that the overlay and tick read. The focus, stereo and key attachments
    // need no such call, because focusTagText was already built from the current parameters in the
    // initialiser list.
    attackAttachment.sendInitialUpdate();
    sustainAttachment.sendInitialUpdate();
    speedAttachment.sendInitialUpdate();
    lengthAttachment.sendInitialUpdate();

    setOpaque (true);
    addAndMakeVisible (detectorChip);

    const juce::String help ("Hits in time: each hit starts a sweep. Input grey, output pearl, GAIN on top = what Ploom "
                             "adds (up) or takes (down). The shaded window is where Sustain works. Hover to read it");
    kelvo::setHelp (*this, help);
    setHelpText (help);
}

PloomScreen::~PloomScreen() = default;

void PloomScreen::setPlotBounds (juce::Rectangle<int> bounds)
{
    // Stored first, because geometry() reads plotBounds and the chip's right edge comes from it.
    plotBounds = bounds;
    const auto chipRight = bounds.getX() + juce::roundToInt (geometry().right());
    detectorChip.setBounds (chipRight - chipWidth, bounds.getY() - chipAbovePlot, chipWidth, chipHeight);
    repaint();
}

//==============================================================================
SweepOverlay::Tag PloomScreen::layoutFocusTag() const
{
    // The chip's bounds are in screen coordinates, but the tag is laid out and drawn in plot
    // coordinates, so the plot's origin is subtracted here. getFocusTagBounds() adds it back for
    // repainting.
    const auto chip = detectorChip.getBounds().toFloat().translated ((float) -plotBounds.getX(), (float) -plotBounds.getY());
    return SweepOverlay::rightAlignedTag (focusTagText, chip.getX() - focusTagGap, chip.getCentreY(), focusTagSize, focusTagAlpha);
}

juce::Rectangle<float> PloomScreen::getFocusTagBounds() const
{
    if (focusTagText.isEmpty())
        return {};

    return layoutFocusTag().pill.translated ((float) plotBounds.getX(), (float) plotBounds.getY());
}

// Runs from the attachments and from tick. It stores both flags even if the text turns out the
// same; otherwise tick would see a difference on every call and rebuild the text each time, for
// example when the key signal changes while no key is in use.
void PloomScreen::followFocus()
{
    listenShown = processor.listenOn.load();
    keySignalMissingShown = processor.isKeySignalMissing();
    auto text = detector::screenTag (processor);

    if (text == focusTagText)
        return;

    // Measured before the text is replaced, because the old width is needed to erase the old tag.
    // The two texts differ, so at most one of the rectangles is empty, and then the other alone is
    // repainted.
    const auto before = getFocusTagBounds();
    focusTagText = std::move (text);
    const auto after = getFocusTagBounds();
    repaint ((before.isEmpty() ? after : after.isEmpty() ? before : before.getUnion (after)).getSmallestIntegerContainer().expanded (1));
}

juce::Rectangle<int> PloomScreen::plotPaintArea() const
{
    // A trace at the plot's top or bottom edge is stroked across it: half its width, and the
    // edge's anti-aliasing, lie outside. Repainting the bounds alone would leave those pixels.
    return plotBounds.expanded (0, 3).getIntersection (getLocalBounds());
}

void PloomScreen::repaintPlot()
{
    repaint (plotPaintArea());
}

// Compares the overlay's tags by position in the list with those of the previous call and repaints
// both the old and the new place of each one that differs. It relies on layoutOverlay(), which
// paintPlot uses too, so the repainted areas match what is drawn.
void PloomScreen::repaintMovedTags()
{
    std::vector<juce::Rectangle<float>> tags;

    for (const auto& tag : layoutOverlay().tags)
        tags.push_back (tag.pill);

    const auto area = [this] (juce::Rectangle<float> pill)
    {
        // The pill's rounded edge and the text's anti-aliasing, in whole pixels.
        return pill.expanded (3.0f).getSmallestIntegerContainer().translated (plotBounds.getX(), plotBounds.getY());
    };

    // Runs to the longer of the two lists, so a tag that has disappeared is still erased and a new
    // one is still drawn.
    for (size_t i = 0; i < std::max (tags.size(), shownTags.size()); ++i)
    {
        const auto was = i < shownTags.size() ? shownTags[i] : juce::Rectangle<float>();
        const auto now = i < tags.size() ? tags[i] : juce::Rectangle<float>();

        if (was == now)
            continue;

        if (! was.isEmpty())
            repaint (area (was));

        if (! now.isEmpty())
            repaint (area (now));
    }

    shownTags = std::move (tags);
}

//==============================================================================
PlotGeometry PloomScreen::geometry() const noexcept
{
    // Built anew on each call, so it follows plotBounds and the recorder's range offset with
    // nothing to keep in step.
    return { plotBounds.getWidth(), plotBounds.getHeight(), recorder.getRangeOffset() };
}

//==============================================================================
void PloomScreen::tick (double now)
{
    // The first call has no earlier time and assumes 1/60 s. Later steps are limited to 0..0.1 s:
    // after a pause of 3 s, dt is 0.1, and a clock that steps back gives 0.
    const auto dt = lastTimestamp <= 0.0 ? 1.0 / 60.0 : juce::jlimit (0.0, 0.1, now - lastTimestamp);
    lastTimestamp = now;

    // Listen and the key's signal are not parameters: the tag follows them here.
    if (processor.listenOn.load() != listenShown || processor.isKeySignalMissing() != keySignalMissingShown)
        followFocus();

    const auto changes = recorder.refresh (dt, attackValue != 0.0f || sustainValue != 0.0f);

    // The level labels are part of the background and shift with the range, so the plot's traces
    // alone would not be enough. No return follows: the readout and the sweep are still handled
    // below.
    if (changes.rangeMoved)
        repaint();

    if (changes.hintMoved)
        repaintPlot();

    readoutTimer += dt;

    // While the pointer is over the plot, the readout is renewed at most four times a second
    // between mouse moves, so its figures stay readable. An unchanged text costs no repaint.
    if (hoverX >= 0.0f && readoutTimer >= 0.25)
    {
        readoutTimer = 0.0;
        auto text = readoutAt (hoverX);

        if (text != readoutText)
        {
            readoutText = std::move (text);
            // Repaints the whole plot, which already covers any new columns, hence the return.
            repaintPlot();
            return;
        }
    }

    // A new sweep dims the traces of the previous one across the plot, so a strip around the new
    // columns would not do.
    if (changes.sweepStarted)
    {
        repaintMovedTags(); // within the plot: only so that the tags' places are known from here on
        repaintPlot();
        return;
    }

    const auto lowest = changes.lowestColumn, highest = changes.highestColumn;

    // A negative highest column means that no column was written since the last tick.
    if (highest < 0)
        return;

    // ATTACK follows the traces beside the hit until they are written: where its tag was and
    // where it goes are repainted with the new columns, not the whole plot.
    if (recorder.isSweepFromHit() && lowest < overlaySettleColumns)
        repaintMovedTags();

    // The joins the new columns change reach a mitered stroke's limit (three times the 1.4 px
    // output line) beside them, plus a pixel of anti-aliasing.
    constexpr auto margin = 5.5f;
    const auto step = geometry().columnStep();
    // One column more on each side takes in the line segments that join old and new columns: for
    // columns 10 to 14 the strip runs from column 9 to 15, plus the margin. floor and ceil widen
    // it to whole pixels, and the intersection trims what falls outside the plot.
    const auto left = (int) std::floor (PlotGeometry::left + step * (float) (lowest - 1) - margin);
    const auto right = (int) std::ceil (PlotGeometry::left + step * (float) (highest + 1) + margin);
    const auto area = plotPaintArea();
    repaint (juce::Rectangle<int> (plotBounds.getX() + left, area.getY(), right - left, area.getHeight()).getIntersection (area));
}

//==============================================================================
void PloomScreen::mouseMove (const juce::MouseEvent& e)
{
    auto x = e.position.x - (float) plotBounds.getX();
    const auto y = e.position.y - (float) plotBounds.getY();
    const auto over = x >= PlotGeometry::left && x <= geometry().right() && y >= 0.0f && y <= (float) plotBounds.getHeight();

    // A negative hoverX stands for a pointer outside the plot; tick tests for it.
    if (! over)
        x = -1.0f;

    // Skips moves under one pixel without updating hoverX, so slow movement still adds up: from
    // 100.0, a move to 100.6 is ignored and one to 101.1 is taken.
    if (over == (hoverX >= 0.0f) && std::abs (x - hoverX) < 1.0f)
        return;

    // Above the 0.25 s limit in tick, so the next tick builds the readout at once instead of
    // waiting out the interval.
    readoutTimer = 1.0;
    hoverX = x;

    if (! over && readoutText.isNotEmpty())
    {
        readoutText.clear();
        repaintPlot();
    }
}

void PloomScreen::mouseExit (const juce::MouseEvent&)
{
    hoverX = -1.0f;

    if (readoutText.isNotEmpty())
    {
        readoutText.clear();
        repaintPlot();
    }
}

juce::String PloomScreen::readoutAt (float x) const
{
    const auto k = geometry().nearestColumn (x);
    const auto& s = recorder.getColumn (k);

    // The threshold matches the one decimal shown: 0.04 dB reads 0.0 without a plus, 0.06 dB reads
    // +0.1.
    const auto gain = withMinusSign ((s.gainDb > 0.05f ? "+" : "") + juce::String (s.gainDb, 1));
    return timeText ((float) k).toUpperCase() + "    IN " + levelText (s.inputDb) + "    OUT " + levelText (s.outputDb)
           + "    GAIN " + gain + " DB";
}

juce::StringArray PloomScreen::getLevelLabels() const
{
    juce::StringArray labels;

    // The grid stays in place and its numbers move: with a range offset of 12 the labels read -12,
    // -24, -36 and -48.
    for (const auto db : { 0, -12, -24, -36 })
        labels.add (withMinusSign (juce::String (db - recorder.getRangeOffset())));

    return labels;
}

//==============================================================================
SweepOverlay PloomScreen::layoutOverlay() const
{
    // Passes on whether a readout is showing, so the layout depends on readoutText as well as on
    // the four values and the recorder.
    return SweepOverlay::layout (geometry(), recorder, { attackValue, sustainValue, speedMs, lengthMs }, readoutText.isNotEmpty());
}

//==============================================================================
void PloomScreen::paint (juce::Graphics& g)
{
    // During a live resize the editor freezes the scale, so the background is not rendered
    // again at every step of the drag.
    const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto scale = renderScale != nullptr ? renderScale->resolve (physical) : kelvo::RenderScale::clamp (physical);
    // Lists what the background depends on: range offset, size, scale and plot bounds. Anything
    // new that renderBackground reads has to join this key, or paint keeps showing the old image.
    const auto key = juce::String (recorder.getRangeOffset()) + "o" + juce::String (getWidth()) + "x" + juce::String (getHeight()) + "@"
                     + juce::String (scale, 2) + "/" + juce::String (plotBounds.getX()) + " "
                     + juce::String (plotBounds.getY()) + " " + juce::String (plotBounds.getWidth()) + " "
                     + juce::String (plotBounds.getHeight());

    if (key != backgroundKey)
    {
        renderBackground (scale);
        backgroundKey = key;
    }

    {
        // Whole device pixels for the screen's origin, so the background's pixels stay sharp.
        juce::Graphics::ScopedSaveState state (g);
        // The scale between this component and its top-level window; dividing physical by it
        // leaves the factor from window units to device pixels.
        const auto toTop = juce::Component::getApproximateScaleFactorForComponent (this);
        juce::Point<float> shift;

        if (auto* top = getTopLevelComponent(); top != nullptr && physical > 0.0f && toTop > 0.0f)
        {
            const auto device = top->getLocalPoint (this, juce::Point<float>()) * (physical / toTop);
            // Moves the origin to the nearest device pixel, expressed in local units: an origin at
            // device x 10.4 with a physical scale of 1.25 shifts by -0.4 / 1.25 = -0.32.
            shift = { (std::round (device.x) - device.x) / physical, (std::round (device.y) - device.y) / physical };
        }

        // The backdrop is rendered at 2x at least. On a screen of fewer device pixels it is
        // scaled down once into a copy at the device's scale, so that a refresh copies pixels
        // instead of resampling the image again (the same pixels: the origin is a whole pixel).
        if (physical > 0.0f && physical < scale)
        {
            // Extends the background's key by the physical scale, so the smaller copy is renewed
            // whenever the large image is or when the display's scale changes.
            const auto deviceKey = key + "|" + juce::String (physical, 3);

            if (deviceKey != deviceBackgroundKey)
            {
                // With alpha: the resampled edge columns cover their pixels only in part, and
                // must blend with what lies under the screen as before.
                deviceBackground = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) getWidth() * physical)),
                                                juce::jmax (1, juce::roundToInt ((float) getHeight() * physical)), true);
                juce::Graphics dg (deviceBackground);
                dg.drawImageTransformed (background, juce::AffineTransform::scale (physical / scale));
                deviceBackgroundKey = deviceKey;
            }

            // Scaling by 1 / physical cancels the context's own scale, so one image pixel lands on
            // one device pixel.
            g.drawImageTransformed (deviceBackground, juce::AffineTransform::scale (1.0f / physical).translated (shift));
        }
        else
        {
            g.drawImageTransformed (background, juce::AffineTransform::scale (1.0f / scale).translated (shift));
        }
    }

    // A repaint that touches just the area outside the plot, such as below it, ends here with the
    // background alone.
    if (plotBounds.isEmpty() || ! g.getClipBounds().intersects (plotBounds))
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (plotBounds.getPosition());
    paintPlot (g);

    // Over the traces, like the overlay's tags.
    if (focusTagText.isNotEmpty())
        SweepOverlay::drawTag (g, layoutFocusTag());
}

void PloomScreen::paintPlot (juce::Graphics& g)
{
    const auto w = plotBounds.getWidth();

    // A plot no wider than its margins leaves no room for columns, so traces and overlay are
    // skipped.
    if (w > PlotGeometry::margins)
    {
        const auto clip = g.getClipBounds();
        const auto plot = geometry();
        // Limits the work to columns near the clip area, with 10 px to spare for strokes that
        // reach into it. last is an exclusive end, hence the + 1, and hi keeps the range from
        // running backwards.
        const auto first = juce::jlimit (0, numColumns, (int) std::floor (plot.columnAt ((float) clip.getX() - 10.0f)));
        const auto last = juce::jlimit (0, numColumns, (int) std::ceil (plot.columnAt ((float) clip.getRight() + 10.0f)) + 1);
        const auto hi = juce::jmax (first, last);
        const auto p = recorder.getWritePosition();

        // The older sweep is drawn dimmed from p - 1 on, then the current one up to p. With p =
        // 300 and a full clip, that is 299 to the end at 0.4 and 0 to 299 at full strength;
        // sharing column 299 leaves no gap. With p = 0 the bright range is empty.
        drawTraces (g, juce::jmax (first, p - 1), juce::jmax (hi, p - 1), 0.4f);
        drawTraces (g, first, juce::jmax (first, juce::jmin (hi, p)), 1.0f);

        if (recorder.isSweepFromHit())
            layoutOverlay().draw (g, (float) plotBounds.getHeight());
    }

    if (recorder.getHintAlpha() > 0.01f)
        drawEmptyHint (g);

    if (readoutText.isNotEmpty())
        drawLabel (g, readoutText, { geometry().right() - 400.0f, 88.0f - 4.32f - 8.4f, 400.0f, 16.8f }, 12.0f, 2, 0.7f,
                   juce::Justification::centredRight);
}

void PloomScreen::renderBackground (float scale)
{
    background = juce::Image (juce::Image::RGB, juce::jmax (1, juce::roundToInt ((float) getWidth() * scale)),
                              juce::jmax (1, juce::roundToInt ((float) getHeight() * scale)), false);
    juce::Graphics g (background);
    // From here on g takes screen units, whatever the image's pixel size.
    g.addTransform (juce::AffineTransform::scale (scale));

    // The backdrop: ink with faint, uneven rings from a centre far below the left edge, darkened
    // towards the top-left corner.
    const auto r = getLocalBounds().toFloat();
    g.setColour (ink);
    g.fillRect (r);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (getLocalBounds());
        // The rings' centre lies a quarter of the width left of the screen and 1.9 heights down,
        // and the rings are tilted by 0.12 radians.
        const auto centre = juce::AffineTransform::rotation (-0.12f).translated (r.getX() - 0.25f * r.getWidth(),
                                                                                 r.getY() + 1.9f * r.getHeight());
        float radius = 300.0f;

        // The unevenness comes from remainders of i, not from random numbers, so a new render at
        // another size repeats the same pattern. The radii begin 300, 309, 332, 346 and the widths
        // 3, 9, 8; each step adds at least 9, so the loop ends.
        for (int i = 0; radius < 2200.0f; ++i)
        {
            juce::Path ring;
            ring.addEllipse (-1.5f * radius, -radius, 3.0f * radius, 2.0f * radius);
            g.setColour (juce::Colour (0xffcdcdd4).withAlpha (std::abs (std::sin (1.7f * (float) i)) * 0.014f + 0.008f));
            g.strokePath (ring, juce::PathStrokeType ((float) ((13 * i) % 7) + 3.0f), centre);
            radius += (float) ((37 * i) % 23) + 9.0f;
        }

    }

    {
        // The darkening, in device pixels: an untransformed radial fill costs a fraction of a
        // transformed one, and this one covers the whole image.
        juce::Graphics device (background);
        // This context has no transform, so the coordinates are multiplied by scale by hand. The
        // ink is transparent at the centre point and reaches 0.7 at the top-left corner.
        device.setGradientFill (juce::ColourGradient (ink.withAlpha (0.0f), (r.getX() + 0.5f * r.getWidth()) * scale,
                                                      (r.getY() + 0.45f * r.getHeight()) * scale, ink.withAlpha (0.7f),
                                                      r.getX() * scale, r.getY() * scale, true));
        device.fillAll();
    }

    if (plotBounds.isEmpty())
        return;

    g.setOrigin (plotBounds.getPosition());
    const auto plot = geometry();
    const auto w = (float) plotBounds.getWidth();
    const auto h = (float) plotBounds.getHeight();
    const float dashes[] = { 1.0f, 5.0f };

    g.setColour (pearl.withAlpha (0.08f));

    for (const auto db : { -12.0f, -24.0f, -36.0f })
    {
        // The half pixel puts the middle of a 1 px line between two pixel edges: y = 80.3 becomes
        // 80.5, and the line fills the row from 80 to 81 instead of blurring over two.
        const auto y = std::round (plot.gridY (db)) + 0.5f;
        g.drawDashedLine ({ PlotGeometry::left, y, plot.right(), y }, dashes, 2, 1.0f);
    }

    g.setColour (pearl.withAlpha (0.06f));

    for (int i = 100; i <= 1000; i += 100)
    {
        const auto x = std::round (plot.columnX (i)) + 0.5f;
        g.drawDashedLine ({ x, 10.0f, x, h - 24.0f }, dashes, 2, 1.0f);
    }

    const auto labels = getLevelLabels();
    // Positions on the fixed grid, in the same order as getLevelLabels(); the range offset is
    // already in the texts and must not be added here too.
    const float labelDbs[] = { 0.0f, -12.0f, -24.0f, -36.0f };

    for (int i = 0; i < 4; ++i)
    {
        const auto y = plot.gridY (labelDbs[i]);
        drawLabel (g, labels[i], { 6.0f, y + 5.0f - 5.04f - 9.8f, 400.0f, 19.6f }, 14.0f, 2, 0.55f,
                   juce::Justification::centredLeft);
    }

    const std::pair<int, const char*> times[] = { { 0, "0" }, { 250, "250 ms" }, { 500, "500 ms" }, { 750, "750 ms" }, { 1000, "1 s" } };

    for (const auto& [column, text] : times)
    {
        // Labels are centred on their column, but no further left than x = 50, which matters for
        // the first one.
        const auto x = juce::jmax (50.0f, plot.columnX (column));
        drawLabel (g, text, { x - 200.0f, (h - 6.0f) - 4.68f - 9.1f, 400.0f, 18.2f }, 13.0f, 2, 0.5f,
                   juce::Justification::centred);
    }

    g.setColour (juce::Colour (237, 237, 241).withAlpha (0.06f));
    g.fillRect (PlotGeometry::left - 1.0f, 0.0f, 1.0f, juce::jmax (0.0f, h - 20.0f));
    // The line that stands for no gain, at y = 40; drawTraces closes its gain area on the same
    // height, so the two numbers must change together.
    g.setColour (pearl.withAlpha (0.25f));
    g.fillRect (PlotGeometry::left, 40.0f, juce::jmax (0.0f, (float) plot.columnSpan()), 1.0f); // none on a screen too narrow for it

    drawLabel (g, "GAIN", { 8.0f, 31.28f, 400.0f, 16.8f }, 12.0f, 3, 0.6f, juce::Justification::centredLeft);
    drawLabel (g, "+", { w - 12.0f, 13.947f, 400.0f, 16.8f }, 12.0f, 3, 0.5f, juce::Justification::centredLeft);
    drawLabel (g, minusSign, { w - 12.0f, 48.61f, 400.0f, 16.8f }, 12.0f, 3, 0.5f, juce::Justification::centredLeft);
}

// Draws the columns from from up to, but not including, to. A single column makes no line and is
// skipped, so a sweep shows from its second column on.
void PloomScreen::drawTraces (juce::Graphics& g, int from, int to, float alpha) const
{
    if (to - from < 2)
        return;

    const auto plot = geometry();
    const auto h = (float) plotBounds.getHeight();
    juce::Path input, output, gain, inputArea, gainArea;
    // Both areas start on their base line, the plot's bottom for the input and y = 40 for the
    // gain, follow the curve and return to the base at the last column. The gain area therefore
    // lies on whichever side of 40 the curve runs.
    inputArea.startNewSubPath (plot.columnX (from), h);
    gainArea.startNewSubPath (plot.columnX (from), 40.0f);

    for (int i = from; i < to; ++i)
    {
        const auto& f = recorder.getColumn (i);
        const auto x = plot.columnX (i);
        const juce::Point<float> in (x, plot.levelY (f.inputDb)), out (x, plot.levelY (f.outputDb)), gn (x, PlotGeometry::gainY (f.gainDb));

        if (i == from)
        {
            input.startNewSubPath (in);
            output.startNewSubPath (out);
            gain.startNewSubPath (gn);
        }
        else
        {
            input.lineTo (in);
            output.lineTo (out);
            gain.lineTo (gn);
        }

        inputArea.lineTo (in);
        gainArea.lineTo (gn);
    }

    inputArea.lineTo (plot.columnX (to - 1), h);
    inputArea.closeSubPath();
    gainArea.lineTo (plot.columnX (to - 1), 40.0f);
    gainArea.closeSubPath();

    const juce::Colour grey (160, 160, 170);
    // Both stops scale with alpha, so the dimmed sweep keeps the same fade from y = 100 to the
    // bottom. Fill and lines are painted in turn, input first and gain last, so the gain curve
    // stays on top.
    g.setGradientFill (juce::ColourGradient (grey.withAlpha (0.26f * alpha), 0.0f, 100.0f, grey.withAlpha (0.05f * alpha), 0.0f, h, false));
    g.fillPath (inputArea);

    const juce::PathStrokeType plain (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (pearl.withAlpha (0.3f * alpha));
    g.strokePath (input, plain);
    g.setColour (pearl.withAlpha (0.9f * alpha));
    g.strokePath (output, juce::PathStrokeType (1.4f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setColour (juce::Colour (240, 240, 244).withAlpha (0.16f * alpha));
    g.fillPath (gainArea);

    const auto round = [] (float width) { return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded); };

    // At full strength two wider, faint strokes form a glow under the 1.6 px core; the dimmed
    // sweep gets the core alone, which also saves two strokes.
    if (alpha >= 1.0f)
    {
        const juce::Colour glow (226, 228, 236);
        g.setColour (glow.withAlpha (0.04f));
        g.strokePath (gain, round (4.0f));
        g.setColour (glow.withAlpha (0.08f));
        g.strokePath (gain, round (2.8f));
        g.setColour (core);
    }
    else
    {
        g.setColour (core.withAlpha (alpha));
    }

    g.strokePath (gain, round (1.6f));
}

void PloomScreen::drawEmptyHint (juce::Graphics& g) const
{
    const auto h = (float) plotBounds.getHeight();
    const auto cx = (geometry().right() + PlotGeometry::left) * 0.5f;
    // Places the title by the plot's height: h = 308 gives 180 * 0.38 + 100 = 168.4.
    const auto cy = (h - 128.0f) * 0.38f + 100.0f;
    const juce::String title ("Play audio: hits show here");

    const auto font = kelvo::displayFont (28.0f, false);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, title, cx - std::ceil (font.getStringWidthFloat (title)) * 0.5f, cy);
    juce::Path outline;
    glyphs.createPath (outline);
    // The title is turned into an outline so that it can be rotated about its centre, by 2 degrees
    // anticlockwise; the second line stays level.
    outline.applyTransform (juce::AffineTransform::rotation (-0.0349066f, cx, cy));
    // Scales the opacity of both lines, so they fade in and out together.
    const auto alpha = recorder.getHintAlpha();
    g.setColour (pearl.withAlpha (0.9f * alpha));
    g.fillPath (outline);

    drawLabel (g, "Then turn Attack or Sustain, or pick a preset", { cx - 200.0f, cy + 28.0f - 4.86f - 9.45f, 400.0f, 18.9f },
               13.5f, 3, 0.6f * alpha, juce::Justification::centred);
}

} // namespace ploom
