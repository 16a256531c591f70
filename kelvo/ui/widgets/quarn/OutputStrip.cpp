#include "kelvo/ui/widgets/quarn/OutputStrip.h"

#include "kelvo/ui/look/Drawing.h"
#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/look/TextDrawing.h"
#include "kelvo/ui/widgets/HelpText.h"
#include "kelvo/ui/widgets/quarn/EngravedCaption.h"
#include "kelvo/ui/widgets/quarn/Faceplate.h"

#include <cmath>
#include <tuple>

namespace kelvo::quarn
{

namespace
{
    const juce::Colour clipRed { 0xffff3b30 };
    const juce::Colour coreInk { 0xfff4f4f7 };
    const juce::Colour labelInk { 0xfff2f2f5 };
    const juce::Colour glassTint = juce::Colour::fromRGB (16, 14, 24);

    constexpr int plateVariant = 37;
    constexpr float barWidth = 14.4f;
    constexpr float barX[2] = { 30.4f, 50.4f };
    constexpr float lampX[2] = { 37.6f, 57.6f };
    constexpr float lampY = 68.8f;
    constexpr float lampUnit = 2.6f;
    // A level this close to full scale counts as a clip (and is shown in red).
    constexpr float clipThresholdDb = -0.001f;

    juce::Rectangle<float> circle (float x, float y, float diameter)
    {
        return { x - 0.5f * diameter, y - 0.5f * diameter, diameter, diameter };
    }

    void fillLampBase (juce::Graphics& g, float x, float y, float r)
    {
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillEllipse (circle (x, y + 1.0f, 2.8f * r));
        g.setColour (juce::Colour (0xffb9b9be));
        g.fillEllipse (circle (x, y, 2.6f * r));
    }

    void drawLampSocket (juce::Graphics& g, float x, float y, float r)
    {
        fillLampBase (g, x, y, r);
        juce::ColourGradient glass (juce::Colour (0xff58585e), x - 1.0f, y - 1.0f, juce::Colour (0xff141416), x + r, y + r, true);
        glass.addColour (0.4, juce::Colour (0xff2c2c30));
        g.setGradientFill (glass);
        g.fillEllipse (circle (x, y, 2.0f * r));
    }

    void drawLitLamp (juce::Graphics& g, float x, float y, float r)
    {
        fillLampBase (g, x, y, r);
        g.setGradientFill (juce::ColourGradient (clipRed.withAlpha (0.5f), x, y, clipRed.withAlpha (0.0f), x + 3.5f * r, y, true));
        g.fillEllipse (circle (x, y, 7.0f * r));

        juce::ColourGradient bulb (clipRed.brighter (0.6f), x - 1.0f, y - 1.0f, clipRed.darker (0.4f), x + r, y + r, true);
        bulb.addColour (0.4, clipRed);
        g.setGradientFill (bulb);
        g.fillEllipse (circle (x, y, 2.0f * r));
    }

    void fillGlassShading (juce::Graphics& g, juce::Rectangle<float> bar)
    {
        juce::ColourGradient shade (glassTint.withAlpha (0.34f), bar.getX(), 0.0f, glassTint.withAlpha (0.42f), bar.getRight(), 0.0f, false);
        shade.addColour (0.16, glassTint.withAlpha (0.08f));
        shade.addColour (0.36, juce::Colours::white.withAlpha (0.16f));
        shade.addColour (0.58, glassTint.withAlpha (0.0f));
        shade.addColour (0.84, glassTint.withAlpha (0.18f));
        g.setGradientFill (shade);
        g.fillRect (bar);
    }

    float physicalScale (const juce::Graphics& g)
    {
        return juce::jmax (0.5f, g.getInternalContext().getPhysicalPixelScaleFactor());
    }
} // namespace

OutputStrip::OutputStrip (LevelMeterSource& sourceIn, std::vector<Knob*> knobsIn, const juce::String& labelIn)
    : source (sourceIn),
      knobs (std::move (knobsIn)),
      label (labelIn),
      refresh (this, [this] { tick (juce::Time::getMillisecondCounterHiRes() * 0.001); })
{
    for (auto* knob : knobs)
        if (knob != nullptr)
            addAndMakeVisible (knob);

    const juce::String help ("Output: peak meter. Click it to reset the peak and the clip lamps");
    setHelp (*this, help);
    setHelpText (help);
}

OutputStrip::~OutputStrip() = default;

void OutputStrip::setCompanion (juce::Component* component, int knobIndex)
{
    if (companion != nullptr && companion != component)
        removeChildComponent (companion);

    companion = component;
    companionIndex = component != nullptr ? knobIndex : -1;

    if (companion != nullptr)
        addAndMakeVisible (companion);

    resized();
    repaint();
}

//==============================================================================
void OutputStrip::resized()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto cx = w * 0.5f;
    const auto n = static_cast<int> (knobs.size());
    const auto e = companion != nullptr ? 40.0f : 0.0f;
    const auto knobArea = n > 0 ? 171.0f + 127.0f * static_cast<float> (n - 1) + e : 40.0f;

    readoutBounds = { cx - 26.4f, 32.8f, 52.8f, 20.8f };
    layer.image = {};
    // A strip too short for its knobs keeps an empty meter rather than an inverted one.
    meterBounds = { 25.6f, 83.2f, 44.0f, juce::jmax (0.0f, (h - 83.2f) - 0.8f * knobArea) };

    auto y = h - 14.4f;

    for (int i = n - 1; i >= 0; --i)
    {
        const bool companionHere = companion != nullptr && companionIndex == i;

        if (companionHere)
            y -= 0.8f * e;

        if (auto* knob = knobs[(size_t) i])
            knob->setBounds (juce::roundToInt (cx - 30.0f), juce::roundToInt (y - 85.6f), 60, 86);

        if (companionHere)
            companion->setBounds (juce::roundToInt (cx - 25.6f), juce::roundToInt (y - 85.6f + 12.0f + 94.4f - 11.2f), 51, 22);

        y -= 101.6f;
    }
}

float OutputStrip::meterY (float db) const noexcept
{
    const auto t = db > -24.0f ? 0.62f * (-db / 24.0f) : 0.62f + 0.38f * (-db - 24.0f) / 36.0f;
    return meterBounds.getY() + 4.8f + (meterBounds.getHeight() - 9.6f) * juce::jlimit (0.0f, 1.0f, t);
}

std::vector<int> OutputStrip::getScaleMarks() const
{
    const auto designHeight = meterBounds.getHeight() / 0.8f;

    if (designHeight <= 260.0f)
        return { 0, 6, 12, 24, 60 };

    if (designHeight <= 300.0f)
        return { 0, 3, 6, 12, 18, 24, 36, 60 };

    return { 0, 3, 6, 9, 12, 18, 24, 36, 48, 60 };
}

juce::Rectangle<int> OutputStrip::getRefreshArea() const
{
    return getMeterArea().getUnion (getLampArea()).getUnion (getReadoutArea());
}

juce::Rectangle<int> OutputStrip::getMeterArea() const
{
    // The bars, their top lines and the peak marks stay inside the meter.
    return meterBounds.expanded (1.0f).getSmallestIntegerContainer();
}

juce::Rectangle<int> OutputStrip::getLampArea() const
{
    // A lit lamp's glow is 7 units across; its base's shadow 1 px lower.
    const auto glow = 3.5f * lampUnit + 1.0f;
    return juce::Rectangle<float>::leftTopRightBottom (lampX[0] - glow, lampY - glow, lampX[1] + glow, lampY + glow + 1.0f)
        .getSmallestIntegerContainer();
}

juce::Rectangle<int> OutputStrip::getReadoutArea() const
{
    return readoutBounds.isEmpty() ? juce::Rectangle<int>() : readoutBounds.expanded (1.0f).getSmallestIntegerContainer();
}

juce::String OutputStrip::readoutText (float db)
{
    if (db <= -100.0f)
        return "-";

    const auto text = juce::String (std::abs (db), 1);
    // Only a value that still reads as negative at one decimal gets the sign.
    return db < 0.0f && text != "0.0" ? juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + text : text;
}

//==============================================================================
void OutputStrip::tick (double timestamp)
{
    const auto dt = lastTimestamp <= 0.0 ? 1.0 / 60.0 : juce::jlimit (0.0, 0.1, timestamp - lastTimestamp);
    lastTimestamp = timestamp;
    clock += dt;

    // Exchanges the gathered peaks with zero; a mono source repeats channel 0 in channel 1.
    const auto reading = source.take();
    const auto metersBefore = channels;
    const auto lampsBefore = std::make_pair (channels[0].clip, channels[1].clip);
    const auto readoutBefore = readoutDb;

    for (size_t c = 0; c < channels.size(); ++c)
    {
        auto& ch = channels[c];
        const auto& in = reading.channels[c];
        const auto peak = std::isfinite (in.peak) ? in.peak : 0.0f;
        const auto d = peak > 0.0f ? juce::jmax (-120.0f, 20.0f * std::log10 (peak)) : -120.0f;
        const bool hasData = in.sampleCount > 0;

        ch.levelDb = juce::jmax (-120.0f, juce::jmax (ch.levelDb - fallDbPerSecond * (float) dt, hasData ? d : -120.0f));

        if (ch.peakHoldDb <= d || clock - ch.peakTime > holdSeconds)
        {
            ch.peakHoldDb = hasData ? juce::jmax (ch.levelDb, d) : ch.levelDb;
            ch.peakTime = clock;
        }

        if (hasData)
        {
            if (d >= clipThresholdDb)
                ch.clip = true;

            if (! readoutProvider)
                readoutDb = juce::jmax (readoutDb, d);
        }
    }

    if (readoutProvider)
        readoutDb = readoutProvider();

    // A quiet meter stays quiet: nothing is repainted until something shown has changed, and
    // then only the part that shows it.
    repaintMeterChanges (metersBefore);

    if (std::make_pair (channels[0].clip, channels[1].clip) != lampsBefore)
        repaint (getLampArea());

    // Formatting the text costs more than the rest of a refresh: only a new value is formatted.
    if (readoutDb != readoutBefore)
    {
        auto text = readoutText (readoutDb);
        const auto red = readoutDb >= clipThresholdDb;

        if (text != shownReadout || red != shownReadoutRed)
        {
            shownReadout = std::move (text);
            shownReadoutRed = red;
            repaint (getReadoutArea());
        }
    }
}

void OutputStrip::repaintMeterChanges (const std::array<Channel, 2>& before)
{
    if (meterBounds.isEmpty())
        return;

    // A bar's top (with its white line) and a hold mark lie within 3 px of their level's y
    // after the rounding to device pixels; a level at or below -60 dB shows nothing.
    const auto shown = [this] (float db) { return db > -60.0f ? meterY (db) : meterY (-60.0f); };
    const auto meter = getMeterArea();

    for (size_t c = 0; c < channels.size(); ++c)
    {
        const auto left = barX[c] - 1.0f, right = barX[c] + barWidth + 1.0f;
        const auto rows = [&] (float y0, float y1)
        {
            repaint (juce::Rectangle<float>::leftTopRightBottom (left, juce::jmin (y0, y1) - 3.0f, right, juce::jmax (y0, y1) + 3.0f)
                         .getSmallestIntegerContainer()
                         .getIntersection (meter));
        };

        // Between the old and the new top only: the rest of the bar is the same.
        if (shown (channels[c].levelDb) != shown (before[c].levelDb))
            rows (shown (before[c].levelDb), shown (channels[c].levelDb));

        if (channels[c].peakHoldDb != before[c].peakHoldDb)
        {
            for (const auto db : { before[c].peakHoldDb, channels[c].peakHoldDb })
                if (db > -60.0f)
                    rows (meterY (db), meterY (db));
        }
    }
}

void OutputStrip::resetPeaks()
{
    for (auto& ch : channels)
    {
        ch.peakHoldDb = ch.levelDb;
        ch.clip = false;
        ch.peakTime = clock;
    }

    readoutDb = -120.0f;
    shownReadout = readoutText (readoutDb);
    shownReadoutRed = false;

    if (onReset)
        onReset();

    repaint();
}

void OutputStrip::mouseDown (const juce::MouseEvent&)
{
    resetPeaks();
}

//==============================================================================
Finish OutputStrip::currentFinish() const
{
    return finishProvider ? finishProvider() : Finish::purple;
}

juce::ColourGradient OutputStrip::meterGradient (float alpha) const
{
    const auto x = meterBounds.getCentreX();
    const auto bottom = meterY (-60.0f);
    const auto top = meterY (0.0f);
    juce::ColourGradient gradient (juce::Colour (0xff6e6a80).withMultipliedAlpha (alpha), x, bottom,
                                   juce::Colour (0xfff6f4fa).withMultipliedAlpha (alpha), x, top, false);
    const auto span = bottom - top;

    if (span > 1.0f)
    {
        gradient.addColour ((bottom - meterY (-24.0f)) / span, juce::Colour (0xffa6a2b6).withMultipliedAlpha (alpha));
        gradient.addColour ((bottom - meterY (-9.0f)) / span, juce::Colour (0xffd6d3e0).withMultipliedAlpha (alpha));
    }

    return gradient;
}

void OutputStrip::paint (juce::Graphics& g)
{
    const auto finish = currentFinish();

    const auto fromLayer = paintStaticLayer (g, finish);

    // A refresh repaints one part; the others' text and gradients are not worth drawing outside the clip.
    if (g.clipRegionIntersects (getReadoutArea()))
        paintReadout (g);

    if (g.clipRegionIntersects (getLampArea()))
        for (size_t c = 0; c < channels.size(); ++c)
            if (channels[c].clip)
                drawLitLamp (g, lampX[c], lampY, lampUnit);

    if (g.clipRegionIntersects (getMeterArea()))
        paintBars (g, fromLayer);
}

void OutputStrip::setBarCopying (bool on)
{
    copyBars = on;
    repaint (getMeterArea());
}

bool OutputStrip::paintStaticLayer (juce::Graphics& g, Finish finish)
{
    const auto s = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto w = juce::roundToInt ((float) getWidth() * s) + 1;
    const auto h = juce::roundToInt ((float) getHeight() * s) + 1;

    if (! (s > 0.0f) || w < 2 || h < 2)
    {
        paintStatic (g, finish);
        return false;
    }

    // Where the strip's origin falls between device pixels: the layer is painted with the same
    // phase, so blitting it on whole pixels gives exactly what painting directly would.
    const auto device = originInRoot (*this) * s;
    const juce::Point<float> phase (device.x - std::floor (device.x), device.y - std::floor (device.y));
    const auto plateScale = plateRenderScale (g, renderScale);
    const auto skin = palette().skin;

    if (! layer.image.isValid() || layer.image.getWidth() != w || layer.image.getHeight() != h || layer.scale != s
        || layer.phase != phase || layer.finish != static_cast<int> (finish) || layer.skin != skin
        || std::abs (layer.plateScale - plateScale) > 0.01f)
    {
        layer.image = juce::Image (juce::Image::ARGB, w, h, true);
        layer.scale = s;
        layer.phase = phase;
        layer.finish = static_cast<int> (finish);
        layer.skin = skin;
        layer.plateScale = plateScale;
        layer.lit = {};
        layer.litTried = false;

        juce::Graphics lg (layer.image);
        lg.addTransform (juce::AffineTransform::scale (s).translated (phase));
        paintStatic (lg, finish);
    }

    g.drawImageTransformed (layer.image, juce::AffineTransform::translation (-phase).scaled (1.0f / s));
    return true;
}

void OutputStrip::paintStatic (juce::Graphics& g, Finish finish) const
{
    const auto cx = static_cast<float> (getWidth()) * 0.5f;

    drawFaceplate (plate, g, *this, getLocalBounds(), finish, plateVariant, renderScale);

    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.45f), cx, 24.0f,
                                             juce::Colours::black.withAlpha (0.0f), cx + 32.0f, 24.0f, true));
    g.fillRect (juce::Rectangle<float> (cx - 32.0f, 14.4f, 64.0f, 17.6f));
    drawEngravedCaption (g, label, cx, 27.2f, 11.5f, 0.92f, 65.6f);

    drawGlassWell (g, readoutBounds, finish);

    for (auto x : lampX)
        drawLampSocket (g, x, lampY, lampUnit);

    if (meterBounds.isEmpty())
        return;

    drawGlassWell (g, meterBounds, finish);

    const bool night = palette().isNight();
    g.setFont (night ? condensedFont (11.0f, 3, true) : uiFont (11.88f, 3, true));

    for (auto mark : getScaleMarks())
    {
        const auto y = meterY (static_cast<float> (-mark));
        const juce::Rectangle<float> area (0.0f, y - 6.0f, meterBounds.getX() - 5.0f, 11.0f);
        const auto text = juce::String (mark);
        const auto justification = juce::Justification::centredRight;

        g.setColour (juce::Colours::black.withAlpha (0.35f));
        drawText (g, text, area.translated (0.0f, 0.6f), justification, false);
        g.setColour (labelInk.withAlpha (mark == 0 ? 0.9f : 0.6f));
        drawText (g, text, area, justification, false);

        g.setColour (labelInk.withAlpha (0.35f));
        g.fillRect (juce::Rectangle<float> (meterBounds.getX() - 3.5f, y - 0.4f, 2.5f, 0.8f));
    }

    const auto s = physicalScale (g);
    const auto trackTop = std::round (meterY (0.0f) * s) / s;
    const auto trackBottom = std::round (meterY (-60.0f) * s) / s;

    for (auto x : barX)
    {
        const juce::Rectangle<float> track (x, trackTop, barWidth, trackBottom - trackTop);
        g.setGradientFill (meterGradient (0.07f));
        g.fillRect (track);
        fillGlassShading (g, track);
    }

    const auto captionY = meterBounds.getBottom() + 14.4f;
    drawEngravedCaption (g, "L", lampX[0], captionY, 9.0f, 0.7f);
    drawEngravedCaption (g, "R", lampX[1], captionY, 9.0f, 0.7f);
}

void OutputStrip::paintReadout (juce::Graphics& g) const
{
    const auto box = readoutBounds;

    if (box.isEmpty())
        return;

    const auto text = readoutText (readoutDb);
    auto font = valueFont (13.5f, 3);
    auto width = font.getStringWidthFloat (text);

    // Too wide: first the extra letter spacing goes, then the size, to no less than 78 %.
    if (width > box.getWidth())
    {
        font = font.withExtraKerningFactor (0.0f);
        width = font.getStringWidthFloat (text);

        if (width > box.getWidth())
            font = font.withHeight (font.getHeight() * juce::jmax (0.78f, box.getWidth() / width));
    }

    const auto baseline = std::round (box.getY() + box.getHeight() * 0.5f + (font.getAscent() - font.getDescent()) * 0.5f);

    g.setFont (font);
    g.setColour (readoutDb >= clipThresholdDb ? clipRed : coreInk);
    drawTextAt (g, text, box.getCentreX(), baseline, juce::Justification::horizontallyCentred);
}

void OutputStrip::paintBars (juce::Graphics& g, bool fromLayer)
{
    if (meterBounds.isEmpty())
        return;

    const auto s = physicalScale (g);
    const auto bottom = std::round (meterY (-60.0f) * s) / s;

    for (size_t c = 0; c < channels.size(); ++c)
    {
        const auto& ch = channels[c];
        const auto x = barX[c];

        if (ch.levelDb > -60.0f)
        {
            const auto top = std::round (meterY (ch.levelDb) * s) / s;

            if (! (fromLayer && copyBars && paintLitRows (g, x, top, bottom)))
                paintBar (g, x, top, bottom);

            g.setColour (juce::Colours::white.withAlpha (0.55f));
            g.fillRect (juce::Rectangle<float> (x, top, barWidth, 1.0f / s));
        }

        if (ch.peakHoldDb > -60.0f)
        {
            const auto y = std::round (meterY (ch.peakHoldDb) * s) / s - 0.75f;
            g.setColour (ch.peakHoldDb >= clipThresholdDb ? clipRed : juce::Colours::white.withAlpha (0.95f));
            g.fillRect (juce::Rectangle<float> (x, y, barWidth, 1.5f));
        }
    }
}

void OutputStrip::paintBar (juce::Graphics& g, float x, float top, float bottom) const
{
    const juce::Rectangle<float> bar (x, top, barWidth, bottom - top);
    g.setGradientFill (meterGradient (1.0f));
    g.fillRect (bar);
    fillGlassShading (g, bar);
}

namespace
{
    // The device pixels a bar from top to bottom touches in a layer painted at the given scale
    // on whole pixels: its partly covered edge columns and bottom row included, its top row only
    // when that is covered whole.
    juce::Rectangle<int> litPixels (float x, float width, float top, float bottom, float s)
    {
        const auto left = (int) std::floor (x * s);
        const auto right = (int) std::ceil ((x + width) * s);
        const auto firstRow = (int) std::ceil (top * s);
        const auto endRow = (int) std::ceil (bottom * s);
        return juce::Rectangle<int>::leftTopRightBottom (left, firstRow, right, juce::jmax (firstRow, endRow));
    }
} // namespace

bool OutputStrip::paintLitRows (juce::Graphics& g, float x, float top, float bottom)
{
    // The lit layer holds the static parts with the bars painted over them at full scale. Below
    // the bar's top, a device row covered whole is the same there as painting the bar over the
    // static parts here, so those rows are copied; a top row the bar covers in part is painted.
    //
    // Only at whole scales with the strip on whole device pixels: elsewhere painting the same
    // bar at another place can round its edges and gradient differently, so a copy would not
    // be the same pixels; there the bars are painted, as before.
    const auto s = layer.scale;

    if (s != std::round (s) || layer.phase != juce::Point<float>() || physicalScale (g) != s)
        return false;

    const auto& lit = litLayer();

    if (! lit.isValid())
        return false;

    const auto rows = litPixels (x, barWidth, top, bottom, s).getIntersection (lit.getBounds());

    if (rows.isEmpty())
        return false;

    const auto rowsTop = (float) rows.getY() / s;

    if (rowsTop > top)
        paintBar (g, x, top, rowsTop);

    // An image is drawn with the opacity of the colour last set: the other bar's marks left one.
    g.setOpacity (1.0f);
    g.drawImageTransformed (lit.getClippedImage (rows),
                            juce::AffineTransform::translation ((float) rows.getX(), (float) rows.getY()).scaled (1.0f / s));
    return true;
}

const juce::Image& OutputStrip::litLayer()
{
    if (layer.litTried)
        return layer.lit;

    layer.litTried = true;
    layer.lit = {};
    const auto s = layer.scale;

    // Asked for only at whole scales, with the layer on whole device pixels.
    if (! layer.image.isValid() || meterBounds.isEmpty() || s < 1.0f)
        return layer.lit;

    const auto top = std::round (meterY (0.0f) * s) / s;
    const auto bottom = std::round (meterY (-60.0f) * s) / s;

    {
        // Copying stands in for painting only where the static parts hide what lies below them.
        const juce::Image::BitmapData pixels (layer.image, juce::Image::BitmapData::readOnly);

        for (auto x : barX)
        {
            const auto area = litPixels (x, barWidth, top, bottom, s).getIntersection (layer.image.getBounds());

            for (int row = area.getY(); row < area.getBottom(); ++row)
                for (int column = area.getX(); column < area.getRight(); ++column)
                    if (pixels.getPixelColour (column, row).getAlpha() != 255)
                        return layer.lit;
        }
    }

    auto image = layer.image.createCopy();
    juce::Graphics lg (image);
    lg.addTransform (juce::AffineTransform::scale (s));

    for (auto x : barX)
        paintBar (lg, x, top, bottom);

    layer.lit = image;
    return layer.lit;
}

} // namespace kelvo::quarn
