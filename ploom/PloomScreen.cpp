/*
 * Draws the hit screen: a sweep of input, output and gain over time, with tags that show the
 * current settings. A refresh callback runs tick(), which drains the processor's feed, sends the
 * frames through handleFrame() into the sweep, and asks for repaints. handleFrame() also decides
 * when a new sweep starts, from a hit or after an idle spell. paint() puts a cached background
 * under the traces, the overlay, the start hint and the hover readout. The traces and tags use
 * coordinates relative to plotBounds, mapped by columnX(), levelY() and gainY().
 */
#include "ploom/PloomScreen.h"

#include "kelvo/ui/Fonts.h"
#include "kelvo/ui/HelpText.h"
#include "kelvo/ui/KelvoEditor.h"
#include "kelvo/ui/TextDrawing.h"
#include "ploom/HitDisplayFeed.h"
#include "ploom/PloomProcessor.h"

#include <cmath>

namespace ploom
{

namespace
{
    const juce::Colour pearl (0xffeeeef1);
    const juce::Colour core (0xfff4f4f7);
    const juce::Colour ink (0xff050506);

    constexpr int lastColumn = PloomScreen::numColumns - 1;
    // The first columns of a hit-triggered sweep, while the overlay's tags may still move.
    constexpr int overlaySettleColumns = 211;

    const juce::String minusSign = juce::String::charToString ((juce::juce_wchar) 0x2212);

    juce::String withMinusSign (const juce::String& text)
    {
        return text.replace ("-", minusSign);
    }

    // 250 ms, 1.05 s.
    juce::String timeText (float ms)
    {
        if (ms >= 1000.0f)
            return juce::String (ms / 1000.0f, 2) + " s";

        return juce::String (juce::roundToInt (ms)) + " ms";
    }

    // Levels of -119 dB or less read as "-INF"; others keep one decimal.
    juce::String levelText (float db)
    {
        return db <= -119.0f ? juce::String ("-INF") : withMinusSign (juce::String (db, 1));
    }

    // +40 %, −15 %, 0 %.
    juce::String percentText (float value)
    {
        // The sign follows the rounded number, so -0.4 reads as 0 % without a minus.
        const auto rounded = juce::roundToInt (value);
        const juce::String sign = rounded > 0 ? "+" : rounded < 0 ? minusSign : "";
        return sign + juce::String (std::abs (rounded)) + " %";
    }

    juce::RangedAudioParameter& parameterOf (PloomProcessor& processor, const char* id)
    {
        auto* p = processor.getParameterTree().getParameter (id);
        jassert (p != nullptr);
        return *p;
    }

    void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float size, int weight,
                    float alpha, juce::Justification justification)
    {
        g.setFont (kelvo::screenLabelFont (size, weight));
        g.setColour (pearl.withAlpha (alpha));
        kelvo::drawText (g, text, area, justification, false);
    }

    // A tag before its layout is fixed. x is the anchor that the justification refers to (left
    // edge, centre or right edge of the text), and y lies near the foot of the text.
    struct TagPlacement
    {
        juce::String text;
        float x = 0.0f, y = 0.0f, size = 12.5f, alpha = 1.0f;
        juce::Justification justification = juce::Justification::centredLeft;
    };

    float tagTextWidth (const juce::String& text, float size)
    {
        return kelvo::screenLabelFont (size, 3).getStringWidthFloat (text);
    }

    float tagLeft (const TagPlacement& t, float textWidth)
    {
        // A justification combines a horizontal and a vertical flag, so the horizontal one is
        // tested by itself. Centred text 60 px wide with x at 200 starts at 170.
        if (t.justification.testFlags (juce::Justification::right))
            return t.x - textWidth;

        if (t.justification.testFlags (juce::Justification::horizontallyCentred))
            return t.x - textWidth * 0.5f;

        return t.x;
    }

    juce::Rectangle<float> tagPill (const TagPlacement& t)
    {
        const auto tw = tagTextWidth (t.text, t.size);
        // The pill adds 4 px on either side of the text. At size 12.5 it starts 12.75 px above y
        // and is 17 px high; layoutOverlay() repeats these two numbers when it tests where the
        // ATTACK tag fits, so both places must change together.
        return { tagLeft (t, tw) - 4.0f, t.y - 0.86f * t.size - 2.0f, tw + 8.0f, 1.04f * t.size + 4.0f };
    }

    void drawTag (juce::Graphics& g, const TagPlacement& t)
    {
        const auto pill = tagPill (t);
        g.setColour (ink.withAlpha (0.78f));
        g.fillRoundedRectangle (pill, 3.0f);

        // The text area has a fixed width of 400 px and is moved so that its matching edge or
        // centre lands on x: for right-aligned text it runs from x - 400 to x.
        const auto textX = t.justification.testFlags (juce::Justification::right)                  ? t.x - 400.0f
                           : t.justification.testFlags (juce::Justification::horizontallyCentred) ? t.x - 200.0f
                                                                                                   : t.x;
        drawLabel (g, t.text, { textX, t.y - 0.36f * t.size - 0.7f * t.size, 400.0f, 1.4f * t.size }, t.size, 3,
                   t.alpha, t.justification);
    }
} // namespace

//==============================================================================
PloomScreen::PloomScreen (PloomProcessor& processorIn)
    : processor (processorIn),
      attackAttachment (parameterOf (processorIn, "attack"), [this] (float v) { attackValue = v; repaintPlot(); }, nullptr),
      sustainAttachment (parameterOf (processorIn, "sustain"), [this] (float v) { sustainValue = v; repaintPlot(); }, nullptr),
      speedAttachment (parameterOf (processorIn, "speed"), [this] (float v) { speedMs = v; repaintPlot(); }, nullptr),
      lengthAttachment (parameterOf (processorIn, "length"), [this] (float v) { lengthMs = v; repaintPlot(); }, nullptr),
      sweep ((size_t) numColumns),
      drainBuffer ((size_t) HitDisplayFeed::capacity),
      refresh (this, [this] { tick (juce::Time::getMillisecondCounterHiRes() * 0.001); })
{
    // Fills the cached values now. Without this they would keep their initial values until each
    // parameter next changed.
    attackAttachment.sendInitialUpdate();
    sustainAttachment.sendInitialUpdate();
    speedAttachment.sendInitialUpdate();
    lengthAttachment.sendInitialUpdate();

    // The background image has no alpha channel and covers the component, so nothing behind the
    // screen needs painting.
    setOpaque (true);

    const juce::String help ("Hits in time: each hit starts a sweep. Input grey, output pearl, GAIN on top = what Ploom "
                             "adds (up) or takes (down). The shaded window is where Sustain works. Hover to read it");
    kelvo::setHelp (*this, help);
    setHelpText (help);
}

PloomScreen::~PloomScreen() = default;

void PloomScreen::setPlotBounds (juce::Rectangle<int> bounds)
{
    // The grid and labels are part of the cached background. paint() finds the new bounds in its
    // key and renders that image again.
    plotBounds = bounds;
    repaint();
}

void PloomScreen::repaintPlot()
{
    repaint (plotBounds);
}

//==============================================================================
float PloomScreen::columnX (int column) const noexcept
{
    // The margins are 44 px on the left and 16 px on the right, which together make the 60: at a
    // width of 1060, column 0 is at x 44 and the last column at 1044.
    return 44.0f + (float) (plotBounds.getWidth() - 60) * (float) column / (float) lastColumn;
}

float PloomScreen::levelY (float db) const noexcept
{
    // After rangeOffset is added, 0 dB lies at y 100 and -48 dB at h - 28. With h = 428, -24 dB
    // gives 250, while -60 dB and below would give 475 and stop at the bottom edge. There is no
    // upper limit, so levels above 0 dB rise past y 100.
    const auto h = (float) plotBounds.getHeight();
    return juce::jmin (h, 100.0f - (juce::jmax (-60.0f, db + (float) rangeOffset) / 48.0f) * (h - 128.0f));
}

namespace
{
    float gainY (float db)
    {
        // 0 dB is at y 40, and 9 dB is worth 26 px. The limit at 12 dB keeps the curve between
        // about y 5.3 and 74.7.
        return 40.0f - (juce::jlimit (-12.0f, 12.0f, db) / 9.0f) * 26.0f;
    }
} // namespace

//==============================================================================
void PloomScreen::tick (double now)
{
    // The first call has no earlier time and counts as a sixtieth of a second. Later steps are
    // held between 0 and 0.1 s, so a long pause does not make the fade or the timers jump.
    const auto dt = lastTimestamp <= 0.0 ? 1.0 / 60.0 : juce::jlimit (0.0, 0.1, now - lastTimestamp);
    lastTimestamp = now;

    // An empty range to begin with: highest stays below zero when no column is written in this
    // refresh.
    int lowest = numColumns, highest = -1;
    bool started = false, measured = false;

    const auto count = processor.getHitDisplayFeed().read (drainBuffer.data(), (int) drainBuffer.size());

    for (int i = 0; i < count; ++i)
        handleFrame (drainBuffer[(size_t) i], lowest, highest, started, measured);

    // Picks a multiple of 6 dB that lifts the reference to between -12 and -6 dB on the screen:
    // -30 dB gives 3 steps, so 18, and -31 dB gives 4 steps, so 24. At -12 dB or louder the offset
    // is 0, and from -96 dB down it stays at 84.
    if (measured)
    {
        // From the reference as the hit left it: the fall since then (a few hundredths of a dB
        // in one refresh) must not push a -30 dB peak off the -12 dB line into the next step.
        const auto offset = juce::jlimit (0, 84, 6 * (int) std::ceil ((-12.0f - measuredReferenceDb) / 6.0f - 1.0e-3f));

        // Small moves are left alone, so the labels do not flicker between neighbouring hits.
        if (std::abs (offset - rangeOffset) > 6 || (offset == 0 && rangeOffset != 0))
        {
            // Offsets move in steps of 6, so a single step is ignored unless it leads back to 0:
            // from 18, an offset of 24 is skipped but 30 is taken. The labels sit in the cached
            // background, which the next paint renders again because rangeOffset is in its key.
            rangeOffset = offset;
            repaint();
        }
    }

    // handleFrame() has just set this to zero if a frame was above -90 dB. When no frames arrive,
    // the time still grows, so that counts as silence too.
    silenceSeconds = juce::jmin (60.0, silenceSeconds + dt);
    // The start hint needs 1.5 s of silence and both controls at exactly 0; turning either one
    // fades it out again.
    emptyTarget = (silenceSeconds >= 1.5 && attackValue == 0.0f && sustainValue == 0.0f) ? 1.0f : 0.0f;

    if (emptyAlpha != emptyTarget)
    {
        // Each step covers a share of the remaining distance that depends on dt, so the speed of
        // the fade does not depend on the refresh rate.
        emptyAlpha += (float) (1.0 - std::exp (-dt * 1000.0 / emptyFadeMs)) * (emptyTarget - emptyAlpha);

        // The exponential only creeps towards its target. The snap makes both values equal, which
        // ends the repaints.
        if (std::abs (emptyAlpha - emptyTarget) < 1e-4f)
            emptyAlpha = emptyTarget;

        repaintPlot();
    }

    readoutTimer += dt;

    // The text is renewed at most four times a second while the pointer rests, even though the
    // sweep below it changes faster.
    if (hoverX >= 0.0f && readoutTimer >= 0.25)
    {
        readoutTimer = 0.0;
        auto text = readoutAt (hoverX);

        if (text != readoutText)
        {
            readoutText = std::move (text);
            repaintPlot();
            // The whole plot is already marked, so the narrower repaints below would add nothing.
            return;
        }
    }

    if (started)
    {
        // A restart replaces the first columns, turns the finished trace into the dim one and may
        // switch the overlay on or off, so a strip is not enough.
        repaintPlot();
        return;
    }

    if (highest < 0)
        return;

    // The ATTACK tag is placed above the traces near the hit, so new early columns can move it.
    // Repainting a strip could leave part of the old tag behind.
    if (sweepFromHit && lowest < overlaySettleColumns)
    {
        repaintPlot();
        return;
    }

    // The strip runs from one column before the first new one to one after the last, because line
    // segments join them to their neighbours, with 8 px more on each side for the width of the
    // strokes.
    const auto span = (float) (plotBounds.getWidth() - 60) / (float) lastColumn;
    const auto left = (int) std::floor (44.0f + span * (float) (lowest - 1) - 8.0f);
    const auto right = (int) std::ceil (44.0f + span * (float) (highest + 1) + 8.0f);
    repaint (juce::Rectangle<int> (left, 0, right - left, plotBounds.getHeight())
                 .translated (plotBounds.getX(), plotBounds.getY())
                 .getIntersection (plotBounds));
}

void PloomScreen::handleFrame (const SweepFrame& f, int& lowest, int& highest, bool& started, bool& measured)
{
    if (f.inputDb > -90.0f)
        silenceSeconds = 0.0;

    // Stored before startSweep() can run, so the current frame is the last one copied into a new
    // sweep. After the step, preRollWrite points at the oldest frame.
    preRoll[(size_t) preRollWrite] = f;
    preRollWrite = (preRollWrite + 1) % preRollFrames;

    // The sweep fills once and then stands still. From then on idle frames are counted, and the
    // 1000th starts a sweep without a hit.
    if (writePosition < numColumns)
    {
        lowest = juce::jmin (lowest, writePosition);
        highest = juce::jmax (highest, writePosition);
        sweep[(size_t) writePosition++] = f;
    }
    else if (++idleFrames > 999)
    {
        startSweep (false);
        started = true;
    }

    // The hit flag arms the trigger; eight frames later the peak is known and decides.
    if (triggerCount < 0)
    {
        if (f.hit != 0)
        {
            // Further hit flags are ignored until this measurement has ended.
            triggerCount = 0;
            triggerPeak = f.inputDb;
        }
    }
    else
    {
        triggerPeak = juce::jmax (triggerPeak, f.inputDb);

        // True on the eighth frame after the hit. In a sweep started here, the hit frame lies 8
        // places before the end of the pre-roll, in column preRollFrames - 9. The overlay takes
        // hitColumn as the hit's place, so this wait, the pre-roll length and hitColumn depend on
        // each other.
        if (++triggerCount > 7)
        {
            const auto reference = referenceDb;
            referenceDb = juce::jmax (reference, triggerPeak);
            // Each measured hit reports a reference for the level range, even if it starts no
            // sweep.
            measuredReferenceDb = referenceDb;
            measured = true;
            triggerCount = -1;

            // With a reference of -10 dB, a peak of -15 dB starts a sweep and one of -17 dB does
            // not. A sweep that is still filling is left to finish.
            if (triggerPeak >= reference - 6.0f && writePosition >= numColumns)
            {
                startSweep (true);
                started = true;
            }
        }
    }

    // The reference falls by 2 dB per 1000 frames, so quieter hits can trigger after a while:
    // following a 0 dB hit, hits at -20 dB qualify once it has reached -14 dB, about 7000 frames
    // later. It stops at -100 dB.
    referenceDb = juce::jmax (-100.0f, referenceDb - 0.002f);
}

void PloomScreen::startSweep (bool fromHit)
{
    // Copies the oldest frame first, starting at preRollWrite. Columns past the pre-roll keep the
    // previous sweep, which paint() shows dimmed until they are overwritten.
    for (int i = 0; i < preRollFrames; ++i)
        sweep[(size_t) i] = preRoll[(size_t) ((preRollWrite + i) % preRollFrames)];

    writePosition = preRollFrames;
    idleFrames = 0;
    sweepFromHit = fromHit;
}

//==============================================================================
void PloomScreen::mouseMove (const juce::MouseEvent& e)
{
    auto x = e.position.x - (float) plotBounds.getX();
    const auto y = e.position.y - (float) plotBounds.getY();
    const auto over = x >= 44.0f && x <= (float) plotBounds.getWidth() - 16.0f && y >= 0.0f
                      && y <= (float) plotBounds.getHeight();

    // A hoverX of -1 means that the pointer is not over the traces.
    if (! over)
        x = -1.0f;

    // Moves of less than a pixel are dropped, unless the pointer has entered or left the traces.
    if (over == (hoverX >= 0.0f) && std::abs (x - hoverX) < 1.0f)
        return;

    // Already past the 0.25 s that tick() waits for, so the new position is read on the next
    // refresh.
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
    const auto span = (float) (plotBounds.getWidth() - 60);
    // The inverse of columnX(), rounded to the nearest column and limited to valid ones. A plot
    // with no width left for traces reads column 0, which avoids a division by zero.
    const auto k = span > 0.0f ? juce::jlimit (0, lastColumn, juce::roundToInt ((x - 44.0f) / span * (float) lastColumn)) : 0;
    const auto& s = sweep[(size_t) k];

    const auto gain = withMinusSign ((s.gainDb > 0.05f ? "+" : "") + juce::String (s.gainDb, 1));
    // One column stands for one millisecond, so the column number is the time. Right of the write
    // position, the values still belong to the previous sweep.
    return timeText ((float) k).toUpperCase() + "    IN " + levelText (s.inputDb) + "    OUT " + levelText (s.outputDb)
           + "    GAIN " + gain + " DB";
}

juce::StringArray PloomScreen::getLevelLabels() const
{
    juce::StringArray labels;

    // Each label gives the true level at a fixed grid line: with a rangeOffset of 18 they read
    // -18, -30, -42 and -54. renderBackground() pairs them by index with its own list of levels,
    // so the order must match.
    for (const auto db : { 0, -12, -24, -36 })
        labels.add (withMinusSign (juce::String (db - rangeOffset)));

    return labels;
}

//==============================================================================
PloomScreen::Overlay PloomScreen::layoutOverlay() const
{
    Overlay overlay;
    const auto w = (float) plotBounds.getWidth();
    const auto h = (float) plotBounds.getHeight();
    const auto c60 = columnX (hitColumn);
    // The window opens at twice the speed time after the hit and closes at the length, or at the
    // last column if that comes first: 15 ms and 250 ms give a window from 30 to 250 ms.
    const auto xs = columnX (hitColumn + juce::roundToInt (2.0f * speedMs));
    const auto xe = columnX (juce::jmin (lastColumn, hitColumn + juce::roundToInt (lengthMs)));

    std::vector<juce::Rectangle<float>> taken;

    // Reserves the readout's area for the ATTACK tag's test below; the other two tags are placed
    // without such a test.
    if (readoutText.isNotEmpty())
        taken.push_back ({ w - 16.0f - 400.0f, 74.0f, 400.0f, 18.0f });

    const auto place = [&] (const TagPlacement& t)
    {
        const auto pill = tagPill (t);
        overlay.tags.push_back ({ t.text, pill, t.size, t.alpha });
        taken.push_back (pill);
    };

    // A long speed with a short length leaves no window: 60 ms and 100 ms would open at 120 and
    // close at 100. The LENGTH and SUSTAIN tags are then left out too.
    if (xs + 2.0f < xe)
    {
        overlay.showsWindow = true;
        overlay.window = { xs, 70.0f, xe - xs, h - 94.0f };

        const auto lengthText = "LENGTH " + timeText (lengthMs);
        const auto sustainText = "SUSTAIN " + percentText (sustainValue);
        const auto tagWidth = juce::jmax (tagTextWidth (sustainText, 12.5f) + 8.0f, tagTextWidth (lengthText, 11.0f) + 8.0f);
        // Both tags share one centre. This left limit keeps them 8 px clear of the hit, and it
        // wins over the right limit when the plot is too narrow for both.
        const auto lowest = c60 + 8.0f + tagWidth * 0.5f;
        auto centre = (xs + xe) * 0.5f;

        if (centre < lowest)
            centre = lowest;
        else
            centre = juce::jmin (centre, juce::jmax (lowest, w - 16.0f - tagWidth * 0.5f - 2.0f));

        place ({ lengthText, centre, h - 55.0f, 11.0f, 0.55f, juce::Justification::centred });
        place ({ sustainText, centre, h - 30.0f, 12.5f, 0.75f, juce::Justification::centred });
    }

    // ATTACK goes right of the hit if it fits above the traces there, else left of it.
    const auto attackText = "ATTACK " + percentText (attackValue);
    const auto textWidth = tagTextWidth (attackText, 12.5f);
    const auto tagWidth = textWidth + 8.0f;
    // Used as a divisor below; paint() draws the overlay only when the plot is wider than 60 px.
    const auto span = w - 60.0f;
    TagPlacement candidates[] = { { attackText, c60 + 10.0f, 0.0f, 12.5f, 0.9f, juce::Justification::centredLeft },
                                  { attackText, c60 - 10.0f, 0.0f, 12.5f, 0.9f, juce::Justification::centredRight } };
    const TagPlacement* chosen = nullptr;

    for (auto& c : candidates)
    {
        const auto left = c.justification.testFlags (juce::Justification::right) ? c.x - tagWidth : c.x;
        // The columns under the tag plus one on either side, limited to the sweep.
        const auto from = juce::jlimit (0, lastColumn, juce::roundToInt ((left - 44.0f) / span * (float) lastColumn) - 1);
        const auto to = juce::jlimit (0, lastColumn, juce::roundToInt ((left + tagWidth - 44.0f) / span * (float) lastColumn) + 1);
        auto top = h;

        // A smaller y is higher up, so the minimum is the highest point of input and output under
        // the tag.
        for (int i = from; i <= to; ++i)
            top = juce::jmin (top, levelY (juce::jmax (sweep[(size_t) i].inputDb, sweep[(size_t) i].outputDb)));

        // In a tall plot with the highest trace at y 200, the tag's y is 193 and its box runs from
        // 180.25 to 197.25, just above the trace. Over low traces the tag stays at h - 60.
        c.y = juce::jmin (h - 60.0f, top - 7.0f);

        const juce::Rectangle<float> box (tagLeft (c, textWidth) - 4.0f, c.y - 12.75f, tagWidth, 17.0f);
        auto fits = box.getY() >= 67.5f && box.getBottom() <= h - 4.0f && box.getX() >= 44.0f && box.getRight() <= w - 16.0f;

        for (const auto& r : taken)
            fits = fits && ! box.intersects (r.expanded (2.0f));

        if (fits)
        {
            chosen = &c;
            break;
        }
    }

    if (chosen == nullptr)
    {
        // If neither side fits, the tag goes right of the hit even where it covers something, and
        // the minimum of 80 stops it from sliding off the top.
        candidates[0].y = juce::jmax (candidates[0].y, 80.0f);
        chosen = &candidates[0];
    }

    place (*chosen);
    return overlay;
}

//==============================================================================
float PloomScreen::backgroundScale (juce::Graphics& g)
{
    // The image gets at least two pixels per unit, even on a display with one, and at most four,
    // which bounds its memory.
    auto scale = juce::jlimit (2.0f, 4.0f, g.getInternalContext().getPhysicalPixelScaleFactor());

    // During a live resize the editor freezes the scale, so the background is not rendered
    // again at every step of the drag.
    if (auto* editor = findParentComponentOfClass<kelvo::KelvoEditor>())
    {
        if (editor->liveResize && editor->renderScale > 0.0f)
            scale = editor->renderScale;
        else
            editor->renderScale = scale;
    }

    return scale;
}

void PloomScreen::paint (juce::Graphics& g)
{
    const auto scale = backgroundScale (g);
    // Holds everything renderBackground() depends on. A new input to that method must be added
    // here, or the old image stays on the screen.
    const auto key = juce::String (rangeOffset) + "o" + juce::String (getWidth()) + "x" + juce::String (getHeight()) + "@"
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
        const auto physical = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto toTop = juce::Component::getApproximateScaleFactorForComponent (this);
        juce::Point<float> shift;

        if (auto* top = getTopLevelComponent(); top != nullptr && physical > 0.0f && toTop > 0.0f)
        {
            // getLocalPoint() already includes the components' own scaling, so toTop is divided
            // out before the change to device pixels. An origin at device x 150.25 with 2 pixels
            // per unit gives a shift of -0.125 units.
            const auto device = top->getLocalPoint (this, juce::Point<float>()) * (physical / toTop);
            shift = { (std::round (device.x) - device.x) / physical, (std::round (device.y) - device.y) / physical };
        }

        g.drawImageTransformed (background, juce::AffineTransform::scale (1.0f / scale).translated (shift));
    }

    const auto w = plotBounds.getWidth();

    if (plotBounds.isEmpty() || ! g.getClipBounds().intersects (plotBounds))
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (plotBounds.getPosition());

    if (w > 60)
    {
        const auto clip = g.getClipBounds();
        const auto span = (float) (w - 60);
        // Only columns near the clip area are drawn, with 10 px to spare so that strokes from just
        // outside still reach in. last is exclusive.
        const auto first = juce::jlimit (0, numColumns, (int) std::floor (((float) clip.getX() - 10.0f - 44.0f) / span * (float) lastColumn));
        const auto last = juce::jlimit (0, numColumns, (int) std::ceil (((float) clip.getRight() + 10.0f - 44.0f) / span * (float) lastColumn) + 1);
        const auto hi = juce::jmax (first, last);
        const auto p = writePosition;

        // The previous sweep is drawn first and dimmed. It starts at column p - 1, which already
        // holds new data, so the two traces join. Once the sweep is full, at most that one column
        // is left and drawTraces() skips it.
        drawTraces (g, juce::jmax (first, p - 1), juce::jmax (hi, p - 1), 0.4f);
        drawTraces (g, first, juce::jmax (first, juce::jmin (hi, p)), 1.0f);

        // Only a sweep started by a hit has that hit at hitColumn, where the window and tags are
        // anchored.
        if (sweepFromHit)
            drawOverlay (g);
    }

    if (emptyAlpha > 0.01f)
        drawEmptyHint (g);

    if (readoutText.isNotEmpty())
        drawLabel (g, readoutText, { (float) w - 16.0f - 400.0f, 88.0f - 4.32f - 8.4f, 400.0f, 16.8f }, 12.0f, 2, 0.7f,
                   juce::Justification::centredRight);
}

void PloomScreen::renderBackground (float scale)
{
    // An image needs at least one pixel each way, even if the component has no size yet. It is
    // created uncleared because the ink fill below covers all of it.
    background = juce::Image (juce::Image::RGB, juce::jmax (1, juce::roundToInt ((float) getWidth() * scale)),
                              juce::jmax (1, juce::roundToInt ((float) getHeight() * scale)), false);
    juce::Graphics g (background);
    g.addTransform (juce::AffineTransform::scale (scale));

    // The backdrop: ink with faint, uneven rings from a centre far below the left edge, darkened
    // towards the top-left corner.
    const auto r = getLocalBounds().toFloat();
    g.setColour (ink);
    g.fillRect (r);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (getLocalBounds());
        const auto centre = juce::AffineTransform::rotation (-0.12f).translated (r.getX() - 0.25f * r.getWidth(),
                                                                                 r.getY() + 1.9f * r.getHeight());
        float radius = 300.0f;

        for (int i = 0; radius < 2200.0f; ++i)
        {
            juce::Path ring;
            ring.addEllipse (-1.5f * radius, -radius, 3.0f * radius, 2.0f * radius);
            g.setColour (juce::Colour (0xffcdcdd4).withAlpha (std::abs (std::sin (1.7f * (float) i)) * 0.014f + 0.008f));
            g.strokePath (ring, juce::PathStrokeType ((float) ((13 * i) % 7) + 3.0f), centre);
            // Width, spacing and opacity depend only on i, so each render gives the same rings.
            // The radius runs 300, 309, 332, 346 and grows by at least 9 each time, which ends the
            // loop.
            radius += (float) ((37 * i) % 23) + 9.0f;
        }

    }

    {
        // The darkening, in device pixels: an untransformed radial fill costs a fraction of a
        // transformed one, and this one covers the whole image.
        juce::Graphics device (background);
        // The fill is radial, so the top-left corner only sets the radius at which the darkening
        // reaches 0.7; the other corners darken as well. The coordinates are multiplied by scale
        // because this context has no transform.
        device.setGradientFill (juce::ColourGradient (ink.withAlpha (0.0f), (r.getX() + 0.5f * r.getWidth()) * scale,
                                                      (r.getY() + 0.45f * r.getHeight()) * scale, ink.withAlpha (0.7f),
                                                      r.getX() * scale, r.getY() * scale, true));
        device.fillAll();
    }

    if (plotBounds.isEmpty())
        return;

    g.setOrigin (plotBounds.getPosition());
    const auto w = (float) plotBounds.getWidth();
    const auto h = (float) plotBounds.getHeight();
    const float dashes[] = { 1.0f, 5.0f };

    g.setColour (pearl.withAlpha (0.08f));

    for (const auto db : { -12.0f, -24.0f, -36.0f })
    {
        // The same mapping as levelY() but without rangeOffset: the lines stay in place and only
        // their labels change. With h = 428, -12 dB falls on 175.
        const auto y = std::round (100.0f - (h - 128.0f) * db / 48.0f) + 0.5f;
        g.drawDashedLine ({ 44.0f, y, w - 16.0f, y }, dashes, 2, 1.0f);
    }

    g.setColour (pearl.withAlpha (0.06f));

    for (int i = 100; i <= 1000; i += 100)
    {
        const auto x = std::round (columnX (i)) + 0.5f;
        g.drawDashedLine ({ x, 10.0f, x, h - 24.0f }, dashes, 2, 1.0f);
    }

    const auto labels = getLevelLabels();
    const float labelDbs[] = { 0.0f, -12.0f, -24.0f, -36.0f };

    for (int i = 0; i < 4; ++i)
    {
        const auto y = 100.0f - (h - 128.0f) * labelDbs[i] / 48.0f;
        drawLabel (g, labels[i], { 6.0f, y + 5.0f - 5.04f - 9.8f, 400.0f, 19.6f }, 14.0f, 2, 0.55f,
                   juce::Justification::centredLeft);
    }

    const std::pair<int, const char*> times[] = { { 0, "0" }, { 250, "250 ms" }, { 500, "500 ms" }, { 750, "750 ms" }, { 1000, "1 s" } };

    for (const auto& [column, text] : times)
    {
        // Column 0 lies at x 44, so its label is the one moved right, to 50.
        const auto x = juce::jmax (50.0f, columnX (column));
        drawLabel (g, text, { x - 200.0f, (h - 6.0f) - 4.68f - 9.1f, 400.0f, 18.2f }, 13.0f, 2, 0.5f,
                   juce::Justification::centred);
    }

    g.setColour (juce::Colour (237, 237, 241).withAlpha (0.06f));
    g.fillRect (43.0f, 0.0f, 1.0f, juce::jmax (0.0f, h - 20.0f));
    g.setColour (pearl.withAlpha (0.25f));
    g.fillRect (44.0f, 40.0f, juce::jmax (0.0f, w - 60.0f), 1.0f); // none on a screen too narrow for it

    drawLabel (g, "GAIN", { 8.0f, 31.28f, 400.0f, 16.8f }, 12.0f, 3, 0.6f, juce::Justification::centredLeft);
    drawLabel (g, "+", { w - 12.0f, 13.947f, 400.0f, 16.8f }, 12.0f, 3, 0.5f, juce::Justification::centredLeft);
    drawLabel (g, minusSign, { w - 12.0f, 48.61f, 400.0f, 16.8f }, 12.0f, 3, 0.5f, juce::Justification::centredLeft);
}

void PloomScreen::drawTraces (juce::Graphics& g, int from, int to, float alpha) const
{
    // to is exclusive, and a line needs at least two points.
    if (to - from < 2)
        return;

    const auto h = (float) plotBounds.getHeight();
    juce::Path input, output, gain, inputArea, gainArea;
    // The areas start and end on their base lines: the bottom edge for the input and y 40 for the
    // gain. The gain fill therefore lies above y 40 where gain is added and below it where gain is
    // taken away.
    inputArea.startNewSubPath (columnX (from), h);
    gainArea.startNewSubPath (columnX (from), 40.0f);

    for (int i = from; i < to; ++i)
    {
        const auto& f = sweep[(size_t) i];
        const auto x = columnX (i);
        const juce::Point<float> in (x, levelY (f.inputDb)), out (x, levelY (f.outputDb)), gn (x, gainY (f.gainDb));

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

    inputArea.lineTo (columnX (to - 1), h);
    inputArea.closeSubPath();
    gainArea.lineTo (columnX (to - 1), 40.0f);
    gainArea.closeSubPath();

    const juce::Colour grey (160, 160, 170);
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

    // Only the current sweep gets the glow. The two wide, faint strokes go down first so that the
    // bright core lies on top of them.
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

void PloomScreen::drawOverlay (juce::Graphics& g) const
{
    // Worked out on each paint, since the ATTACK tag's place depends on the sweep's present
    // contents.
    const auto overlay = layoutOverlay();
    const auto h = (float) plotBounds.getHeight();

    if (overlay.showsWindow)
    {
        const auto& win = overlay.window;
        g.setColour (juce::Colour (240, 240, 244).withAlpha (0.07f));
        g.fillRect (win);

        // Puts the arrow between the LENGTH tag above and the SUSTAIN tag below, whose y values
        // are set in layoutOverlay().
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

    // Every tag's text starts 4 px inside its pill, whatever its anchor was.
    for (const auto& tag : overlay.tags)
        drawTag (g, { tag.text, tag.pill.getX() + 4.0f, tag.pill.getY() + 0.86f * tag.size + 2.0f, tag.size, tag.alpha,
                      juce::Justification::centredLeft });
}

void PloomScreen::drawEmptyHint (juce::Graphics& g) const
{
    const auto w = (float) plotBounds.getWidth();
    const auto h = (float) plotBounds.getHeight();
    const auto cx = ((w - 16.0f) + 44.0f) * 0.5f;
    // This is 38 % of the way from y 100 to h - 28: with h = 428 it gives 214.
    const auto cy = (h - 128.0f) * 0.38f + 100.0f;
    const juce::String title ("Play audio: hits show here");

    const auto font = kelvo::displayFont (28.0f, false);
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, title, cx - std::ceil (font.getStringWidthFloat (title)) * 0.5f, cy);
    // The title is turned into a path so that it can be tilted as one shape, by 2 degrees
    // anticlockwise around (cx, cy). The line below it stays level.
    juce::Path outline;
    glyphs.createPath (outline);
    outline.applyTransform (juce::AffineTransform::rotation (-0.0349066f, cx, cy));
    g.setColour (pearl.withAlpha (0.9f * emptyAlpha));
    g.fillPath (outline);

    drawLabel (g, "Then turn Attack or Sustain, or pick a preset", { cx - 200.0f, cy + 28.0f - 4.86f - 9.45f, 400.0f, 18.9f },
               13.5f, 3, 0.6f * emptyAlpha, juce::Justification::centred);
}

} // namespace ploom
