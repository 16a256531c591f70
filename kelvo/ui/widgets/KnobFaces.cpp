// The knob's three faces: night (a machined silver cap), studio (an accent arc) and instrument
// (lamp dots around a coloured cap), with their labels and readouts.

#include "kelvo/ui/widgets/Knob.h"

#include "kelvo/ui/look/Drawing.h"
#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/LabelCase.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/look/ShadowCache.h"
#include "kelvo/ui/look/TextDrawing.h"

#include <cmath>

namespace kelvo
{

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // Angle in radians clockwise from 12 o'clock for a normalised position.
    float angleFor (float normalised)
    {
        // The sweep is 270 degrees centred on the top: 0 gives -135, 0.5 gives 0 (straight up) and
        // 1 gives +135, which leaves a 90 degree gap at the bottom.
        return juce::degreesToRadians (normalised * 270.0f - 135.0f);
    }

    juce::Point<float> polar (juce::Point<float> c, float radius, float angle)
    {
        // Screen y grows downwards, hence the minus on the cosine: angle 0 lands straight above c
        // and a quarter turn lands to its right, the same convention addCentredArc uses.
        return { c.x + radius * std::sin (angle), c.y - radius * std::cos (angle) };
    }

    juce::Rectangle<float> circle (juce::Point<float> c, float radius)
    {
        return { c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius };
    }

    juce::Path arcPath (juce::Point<float> c, float radius, float from, float to)
    {
        juce::Path p;
        // The final true starts a new subpath at the arc's first point, so no stray line leads
        // into it.
        p.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, to, true);
        return p;
    }

    // Goes through a path to get rounded ends, which reach half the width beyond a and b; callers
    // must leave room for that.
    void strokeLine (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, float width)
    {
        juce::Path p;
        p.startNewSubPath (a);
        p.lineTo (b);
        g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    float snap (float v, float s)
    {
        // Rounds to a whole physical pixel, with s in physical pixels per logical one: 10.2 at s =
        // 1.5 becomes 15.3, then 15, then 10.0. s must not be zero.
        return std::round (v * s) / s;
    }

    const juce::Colour engraving { 0xfff2f2f5 };
    const juce::Colour focusSilver { 0xffeeeef1 };
} // namespace

//==============================================================================
void Knob::paint (juce::Graphics& g)
{
    const bool enabled = isEnabled();

    // A layer fades the finished face as one picture; fading each fill separately would let the
    // lower layers show through the upper ones. It must be closed by the matching call at the end,
    // so don't return early in between.
    if (! enabled)
        g.beginTransparencyLayer (0.4f);

    const auto& p = palette();

    if (p.isNight())
    {
        if (! valueOnly)
        {
            paintNightDial (g);
            paintNightLabel (g);
        }

        if (showValue)
            paintNightReadout (g);

        // Drawn after the readout, whose well would cover it.
        if (valueOnly && hasKeyboardFocus (false))
        {
            // With valueOnly no dial is painted, and so no focus ring round the cap; this outline
            // takes its place. The half pixel inset keeps the stroke from being cut in half by the
            // component's edge.
            g.setColour (focusSilver.withAlpha (0.7f));
            g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (0.5f), 3.5f, 1.2f);
        }
    }
    else
    {
        if (p.isInstrument())
            paintInstrumentDial (g);
        else
            paintStudioDial (g);

        paintTextRows (g);
    }

    if (! enabled)
        g.endTransparencyLayer();
}

//==============================================================================
void Knob::paintNightDial (juce::Graphics& g)
{
    if (dialBounds.isEmpty())
        return;

    // The floor of 0.5 keeps the divisions by s, here and in snap, well away from zero.
    const auto s = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.5f);
    auto c = dialBounds.getCentre().translated (0.0f, -1.0f);
    c = { snap (c.x, s), snap (c.y, s) };
    // Dividing by 1.45 leaves the outer band for the scale dots, whose centres lie at 1.37 r. The
    // radius is rounded in physical pixels and is at least one of them: a width of 60 at s = 2
    // gives 20.69, then 41 physical pixels, so r = 20.5.
    const auto r = juce::jmax (std::round (dialBounds.getWidth() * 0.5f / 1.45f * s), 1.0f) / s;
    // Height of the visible side below the face. The minimum of 3 applies up to r = 18.75.
    const auto depth = juce::jmax (0.16f * r, 3.0f);
    const auto theta = angleFor (shownValue.current);

    // 1. Scale dots.
    const juce::Point<float> dotCentre (c.x, c.y + depth * 0.5f);

    // Eleven dots 27 degrees apart span the same 270 degrees as angleFor, so dot i marks the value
    // i / 10. Change the two together. The ring is centred half the depth lower, on the middle of
    // the cap and its side taken as one body.
    for (int i = 0; i <= 10; ++i)
    {
        const bool major = i == 0 || i == 5 || i == 10;
        const auto d = major ? 3.6f : 2.2f;
        g.setColour (juce::Colour (0xffeeeef2).withAlpha (major ? 0.85f : 0.38f));
        g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (polar (dotCentre, 1.37f * r, juce::degreesToRadians (27.0f * (float) i - 135.0f))));
    }

    // 2. Cast shadow.
    {
        juce::Path shadow;
        shadow.addEllipse (juce::Rectangle<float> (2.1f * r, 1.9f * r).withCentre ({ c.x + 0.22f * r, c.y + 0.42f * r + depth }));
        // In effect a floor of 2: r = 20 gives 8, while r = 3 gives 1.2, which rounds to 1 and is
        // raised to 2.
        auto radius = juce::roundToInt (0.4f * r);
        drawCachedShadow (g, shadow, juce::Colours::black.withAlpha (0.7f), radius < 3 ? 2 : radius, {}, "knob");
    }

    // 3. Contact shadows.
    g.setColour (juce::Colours::black.withAlpha (0.22f));
    // Three ellipses, from wide and faint to tight and dark, add up to a shadow that deepens
    // towards the knob. They lean right and down, away from the light: this one passes the side's
    // outline by 1.4 on the left, 2.2 on the right and 3 below.
    g.fillEllipse (c.x - r - 1.4f, c.y - r + depth - 0.6f, 2.0f * r + 3.6f, 2.0f * r + 3.6f);
    g.setColour (juce::Colours::black.withAlpha (0.32f));
    g.fillEllipse (c.x - r - 0.6f, c.y - r + depth - 0.1f, 2.0f * r + 2.0f, 2.0f * r + 2.0f);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillEllipse (c.x - r, c.y - r + depth + 0.3f, 2.0f * r + 0.6f, 2.0f * r + 0.6f);

    // 4. Side of the knob, and 5. its shade.
    juce::Path side;
    // The side is the face's circle moved down by depth, plus a rectangle that bridges the two
    // centre lines. The shapes overlap, and non-zero winding keeps the overlap filled where the
    // even-odd rule would cut it out.
    side.addEllipse (circle ({ c.x, c.y + depth }, r));
    side.addRectangle (c.x - r, c.y, 2.0f * r, depth);
    side.setUsingNonZeroWinding (true);

    // Both points share one y, so the colour varies only from left to right, light to dark.
    juce::ColourGradient sideFill (juce::Colour (0xffd8d8dc), c.x - r, 0.0f, juce::Colour (0xff3e3e44), c.x + r, 0.0f, false);
    sideFill.addColour (0.3, juce::Colour (0xffa4a4aa));
    sideFill.addColour (0.75, juce::Colour (0xff5e5e64));
    g.setGradientFill (sideFill);
    g.fillPath (side);

    // A second pass over the same shape darkens it downwards, from nothing at the face's centre
    // line to 0.45 at the lowest point of the side.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (10, 10, 14).withAlpha (0.0f), c.y,
                                                       juce::Colour (10, 10, 14).withAlpha (0.45f), c.y + depth + r));
    g.fillPath (side);

    // 6. Face.
    const auto faceSquare = circle (c, r);
    juce::Path face;
    face.addEllipse (faceSquare);

    // Radial, with its bright centre up and to the left. The outer colour is reached about 1.52 r
    // from there, close to the farthest point of the face at 1.53 r, so the whole range of tones
    // is used.
    juce::ColourGradient faceFill (juce::Colour (0xfffbfbfc), c.x - 0.35f * r, c.y - 0.4f * r, juce::Colour (0xffc2c2c8),
                                   c.x + 0.7f * r, c.y + 0.7f * r, true);
    faceFill.addColour (0.6, juce::Colour (0xffe4e4e8));
    g.setGradientFill (faceFill);
    g.fillPath (face);

    // 7. Grip bar across the face, parallel to the pointer.
    const juce::Point<float> n (std::cos (theta), std::sin (theta));
    // d is the unit vector along the pointer and n is the one a quarter turn clockwise from it: at
    // theta = 0, d points up and n points right. All the bar geometry below is built from these
    // two.
    const juce::Point<float> d (std::sin (theta), -std::cos (theta));
    const auto halfBar = 0.36f * r;

    juce::Path bar;
    // The bar runs 2 r each way, well past the face, so that clipping to the face gives its ends
    // the curve of the circle.
    bar.startNewSubPath (c + n * halfBar + d * (2.0f * r));
    bar.lineTo (c - n * halfBar + d * (2.0f * r));
    bar.lineTo (c - n * halfBar - d * (2.0f * r));
    bar.lineTo (c + n * halfBar - d * (2.0f * r));
    bar.closeSubPath();

    {
        // Limits the face clip to this block; the rim, pointer and focus ring below must be drawn
        // without it.
        juce::Graphics::ScopedSaveState inFace (g);
        g.reduceClipRegion (face);

        for (float sign : { 1.0f, -1.0f })
        {
            // The shade fades from the bar's edge at 0.36 r out to 0.5 r, once per side. A linear
            // gradient holds its end colours beyond its two points, so the bar's own area is
            // tinted too; the opaque light drawn there later covers that.
            g.setGradientFill (juce::ColourGradient (juce::Colour (54, 54, 64).withAlpha (0.28f), c + n * (halfBar * sign),
                                                     juce::Colour (44, 44, 54).withAlpha (0.0f), c + n * (0.5f * r * sign), false));
            g.fillRect (faceSquare);
        }

        g.setColour (juce::Colour (36, 36, 44).withAlpha (0.45f));
        // The bar's shadow has a fixed offset on screen, so it falls right and down at every
        // angle. It has to come before the clip is narrowed to the bar, which would cut off the
        // part that shows.
        g.fillPath (bar, juce::AffineTransform::translation (1.2f, 2.0f));

        // 8-10. Light on the bar.
        g.reduceClipRegion (bar);

        // The clip is now the overlap of face and bar, so filling the whole square colours just
        // the bar. The gradient depends on c and r but not on theta: the light stays put while the
        // bar turns through it.
        juce::ColourGradient capLight (juce::Colours::white, c.x - 0.4f * r, c.y - 0.45f * r, juce::Colour (0xffc6c6cc),
                                       c.x + 0.8f * r, c.y + 0.8f * r, true);
        capLight.addColour (0.45, juce::Colour (0xfff1f1f4));
        g.setGradientFill (capLight);
        g.fillRect (faceSquare);

        // Two faint diagonal bands, at 35 and 80 percent of the way from top left to bottom right;
        // the clear stop at 55 percent keeps them apart.
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (0.0f), c.x - r, c.y - r, juce::Colours::white.withAlpha (0.0f),
                                    c.x + r, c.y + r, false);
        sheen.addColour (0.35, juce::Colour (0xffd9d9df).withAlpha (0.3f));
        sheen.addColour (0.55, juce::Colours::white.withAlpha (0.0f));
        sheen.addColour (0.8, juce::Colour (0xffd2d4da).withAlpha (0.26f));
        g.setGradientFill (sheen);
        g.fillRect (faceSquare);

        // A small hot spot up and to the left that fades out over a radius of 0.55 r.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.95f), c.x - 0.3f * r, c.y - 0.4f * r,
                                                 juce::Colours::white.withAlpha (0.0f), c.x - 0.3f * r + 0.55f * r,
                                                 c.y - 0.4f * r, true));
        g.fillRect (faceSquare);
    }

    // 11. Bar edges: the chords at the bar's sides.
    const auto halfChord = std::sqrt (juce::jmax (0.0f, r * r - halfBar * halfBar));
    g.setColour (juce::Colours::white.withAlpha (0.7f));

    for (float sign : { 1.0f, -1.0f })
    {
        // The half chord follows from Pythagoras: with the bar's edge 0.36 r from the centre it is
        // about 0.93 r, so the lines end on the circle without any clipping.
        const auto mid = c + n * (halfBar * sign);
        g.drawLine ({ mid - d * halfChord, mid + d * halfChord }, 1.0f);
    }

    // 12. Rim.
    g.setColour (juce::Colour (40, 40, 48).withAlpha (0.45f + 0.15f * hover.current));
    // The half pixel inset keeps the one pixel stroke inside the face's edge.
    g.drawEllipse (faceSquare.reduced (0.5f), 1.0f);

    // 13. Pointer, with its shadow and a highlight along its side.
    const auto pw = juce::jmax (0.11f * r, 2.4f);
    const auto inner = polar (c, 0.14f * r, theta);
    // Stops 2.6 short of the rim because the rounded end adds half of pw: at r = 20, pw is 2.4 and
    // the tip ends 1.4 inside the rim.
    const auto outer = polar (c, r - 2.6f, theta);

    g.setColour (juce::Colour (20, 20, 26).withAlpha (0.25f));
    // The wider translucent stroke goes first and shows as a 0.7 edge round the pointer.
    strokeLine (g, inner, outer, pw + 1.4f);
    g.setColour (juce::Colour (0xff0c0c0e));
    strokeLine (g, inner, outer, pw);

    // Moves the highlight just clear of the pointer's edge, on its anticlockwise side: to the left
    // when it points up. As it is built from n, it turns with the pointer.
    const auto side2 = n * -(pw * 0.5f + 0.9f);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    strokeLine (g, polar (c, 0.16f * r, theta) + side2, polar (c, r - 3.6f, theta) + side2, 0.7f);

    // 14. Focus.
    if (hasKeyboardFocus (false))
    {
        g.setColour (focusSilver.withAlpha (0.7f));
        g.drawEllipse (circle (c, r + 3.5f), 1.2f);
    }
}

void Knob::paintNightLabel (juce::Graphics& g)
{
    if (labelBounds.isEmpty())
        return;

    const auto text = label.toUpperCase();
    auto font = condensedFont (11.5f, 3).withExtraKerningFactor (0.08f);
    const auto available = (float) getWidth() - 10.0f;

    // A label that is too wide first loses letter spacing, then height, down to 80 percent. With
    // 60 available, a width of 70 scales by 0.86; a width of 90 would need 0.67, stops at 0.8 and
    // still runs over at about 72.
    if (font.getStringWidthFloat (text) > available)
    {
        font = font.withExtraKerningFactor (0.03f);
        const auto width = font.getStringWidthFloat (text);

        if (width > available)
            font = font.withHeight (font.getHeight() * juce::jmax (available / width, 0.8f));
    }

    // Called from paint, this multiplies with the disabled layer's 0.4, so the 0.5 ends up as 0.2.
    const auto alpha = isEnabled() ? 0.92f : 0.5f;
    const auto x = (float) labelBounds.getCentreX();
    const auto baseline = (float) labelBounds.getBottom() - 4.0f;

    g.setFont (font);
    g.setColour (juce::Colours::black.withAlpha (0.35f * alpha));
    // The dark copy sits 0.8 lower and must be drawn first, so the light text lies on top and
    // looks engraved.
    drawTextAt (g, text, x, baseline + 0.8f, juce::Justification::horizontallyCentred);
    g.setColour (engraving.withAlpha (alpha));
    drawTextAt (g, text, x, baseline, juce::Justification::horizontallyCentred);
}

void Knob::paintNightReadout (juce::Graphics& g)
{
    const auto area = valueBounds.toFloat();

    if (area.isEmpty())
        return;

    drawGlassWell (g, area, quarn::Finish::black);

    // While the text box is open the well stays but the number is left out, so it can't show
    // behind the entry.
    if (editor != nullptr)
        return;

    // Split "12.5 dB" into number and unit so the unit can be drawn smaller.
    const auto text = readoutText().trim();
    auto number = text;
    juce::String unit;
    const auto space = text.lastIndexOfChar (' ');

    // The last word counts as a unit only if something precedes it and it holds no digit. "12.5
    // dB" splits into "12.5" and "dB"; "1 : 4" stays whole because its last word is a number, and
    // so does a single word, where the index is -1.
    if (space >= 1 && ! text.substring (space + 1).containsAnyOf ("0123456789"))
    {
        number = text.substring (0, space).trimEnd();
        unit = text.substring (space + 1);
    }

    const bool night = palette().isNight();
    auto numberFont = valueFont (13.0f, 3);
    auto unitFont = night ? condensedFont (0.72f * 13.0f, 2) : uiFont (0.72f * 13.0f * 1.12f, 2);
    const auto gap = 3.0f;

    // Captures the fonts by reference, so each call measures them as they are at that moment; it
    // has to be called again after every font change below.
    auto pairWidth = [&]
    {
        return numberFont.getStringWidthFloat (number) + (unit.isEmpty() ? 0.0f : gap + unitFont.getStringWidthFloat (unit));
    };

    if (pairWidth() > area.getWidth())
    {
        numberFont = numberFont.withExtraKerningFactor (0.0f);
        unitFont = unitFont.withExtraKerningFactor (0.0f);
        const auto width = pairWidth();

        if (width > area.getWidth())
        {
            // Spacing has already been given up, so the height shrinks next, to 78 percent at the
            // least. An area of 40 for a width of 50 gives 0.8. The gap doesn't scale, which can
            // leave the pair a fraction of a pixel too wide.
            const auto k = juce::jmax (area.getWidth() / width, 0.78f);
            numberFont = numberFont.withHeight (numberFont.getHeight() * k);
            unitFont = unitFont.withHeight (unitFont.getHeight() * k);
        }
    }

    const auto alpha = isEnabled() ? 1.0f : 0.5f;
    // Centres the number's ascent and descent in the well. The smaller unit uses the same
    // baseline, so both stand on one line.
    const auto baseline = area.getCentreY() + (numberFont.getAscent() - numberFont.getDescent()) * 0.5f;
    auto x = area.getCentreX() - pairWidth() * 0.5f;

    g.setFont (numberFont);
    g.setColour (juce::Colour (0xfff4f4f7).withAlpha (alpha));
    drawTextAt (g, number, x, baseline, juce::Justification::left);

    if (unit.isNotEmpty())
    {
        x += numberFont.getStringWidthFloat (number) + gap;
        g.setFont (unitFont);
        g.setColour (juce::Colour (0xffc4c4cc).withAlpha (alpha));
        drawTextAt (g, unit, x, baseline, juce::Justification::left);
    }
}

//==============================================================================
void Knob::paintStudioDial (juce::Graphics& g)
{
    if (dialBounds.isEmpty())
        return;

    const auto& p = palette();
    const auto e = dialBounds.getWidth() * 0.5f;
    const auto c = dialBounds.getCentre();
    const auto f = 0.86f * e;
    const auto capRadius = 0.64f * e;
    const auto t = juce::jmax (0.095f * e, 2.5f);
    const auto theta = angleFor (shownValue.current);
    const auto rounded = juce::PathStrokeType (t, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // 1. Soft shadow under the dial.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.55f), c.x, c.y + 0.12f * e,
                                             juce::Colours::transparentBlack, c.x, c.y + 0.12f * e + 1.05f * e, true));
    // The gradient turns fully transparent inside this ellipse (radius 1.05 e against 1.1 e, with
    // centres 0.02 e apart), so the shadow shows no hard edge.
    g.fillEllipse (circle ({ c.x, c.y + 0.1f * e }, 1.1f * e));

    // 2. Track.
    g.setColour (juce::Colours::white.withAlpha (0.06f + 0.03f * hover.current));
    g.strokePath (arcPath (c, f, angleFor (0.0f), angleFor (1.0f)), rounded);

    // 3. Value arc with its glow.
    const auto origin = style == Style::bipolar ? 0.0f : angleFor (0.0f);

    // At the origin there is no arc to show, and stroking a nearly empty one with rounded ends
    // could leave a blob. The limit is about 0.0002 of the value range.
    if (std::abs (theta - origin) > 0.001f)
    {
        // Sorting the two angles lets the arc run clockwise on either side of the origin: a
        // bipolar knob at 0.25 has theta = -67.5 degrees and draws from there up to 0.
        const auto arc = arcPath (c, f, juce::jmin (theta, origin), juce::jmax (theta, origin));
        const juce::ColourGradient fill (secondaryAccent(), c.x - e, c.y + e, primaryAccent(), c.x + e, c.y - e, false);
        const auto glow = 0.15f * drag.current + 0.1f * hover.current + 0.1f;

        // Widest first: strokes of 3.7 t, 2.8 t and 1.9 t at a third, a half and all of the glow
        // opacity. They overlap into a halo that is strongest next to the arc.
        for (int n : { 3, 2, 1 })
        {
            g.setGradientFill (fill);
            // Must follow setGradientFill, because setting a new fill replaces the opacity along
            // with it.
            g.setOpacity (glow / (float) n);
            g.strokePath (arc, juce::PathStrokeType ((0.9f * (float) n + 1.0f) * t, juce::PathStrokeType::curved,
                                                     juce::PathStrokeType::rounded));
        }

        g.setGradientFill (fill);
        g.setOpacity (1.0f);
        g.strokePath (arc, rounded);
    }

    // 4. Cap.
    const auto cap = circle (c, capRadius);
    g.setGradientFill (juce::ColourGradient::vertical (p.controlHover.brighter (0.05f + 0.1f * hover.current), cap.getY(),
                                                       p.window, cap.getBottom()));
    g.fillEllipse (cap);
    // A gloss on the upper half only: it has faded to nothing by the centre line.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.16f), cap.getY(),
                                                       juce::Colours::white.withAlpha (0.0f), c.y));
    g.fillEllipse (cap);
    g.setColour (p.lineStrong);
    g.drawEllipse (cap.reduced (0.5f), 1.0f);

    // 5. Pointer.
    g.setColour (p.text.withAlpha (0.92f));
    strokeLine (g, polar (c, 0.38f * capRadius, theta), polar (c, 0.82f * capRadius, theta), juce::jmax (0.07f * e, 2.0f));

    // 6. End dot on the arc.
    const auto end = polar (c, f, theta);
    g.setColour (primaryAccent().withAlpha (0.25f + 0.25f * drag.current));
    g.fillEllipse (juce::Rectangle<float> (2.48f * t, 2.48f * t).withCentre (end));
    g.setColour (juce::Colours::white.withAlpha (0.95f));
    g.fillEllipse (juce::Rectangle<float> (1.24f * t, 1.24f * t).withCentre (end));

    // 7. Focus.
    if (hasKeyboardFocus (false))
    {
        g.setColour (primaryAccent().withAlpha (0.8f));
        g.drawEllipse (circle (c, capRadius + 4.0f), 1.5f);
    }
}

//==============================================================================
void Knob::paintInstrumentDial (juce::Graphics& g)
{
    if (dialBounds.isEmpty())
        return;

    const auto& p = palette();
    const auto a = dialBounds.getWidth() * 0.5f;
    const auto c = dialBounds.getCentre();
    // A normalised position, unlike the studio face's origin, which is an angle: 0.5 here is the
    // same place as 0 radians there.
    const auto origin = style == Style::bipolar ? 0.5f : 0.0f;
    const auto shown = shownValue.current;
    const auto lo = juce::jmin (origin, shown);
    const auto hi = juce::jmax (origin, shown);
    const auto liveliness = juce::jmax (hover.current, drag.current);

    // 1. Lamp dots around the dial, lit between the origin and the value.
    const auto unlit = p.track.interpolatedWith (p.textDim, 0.18f + 0.22f * liveliness);
    const auto lit = size == 0 ? lightAccent().darker (0.2f) : p.text;

    for (int i = 0; i <= 10; ++i)
    {
        const auto pos = (float) i / 10.0f;
        const bool major = i == 0 || i == 5 || i == 10;
        const auto dot = major ? juce::jmax (0.068f * a, 3.4f) : juce::jmax (0.05f * a, 2.6f);
        // Distance from the dot to the lit span, 0 inside it. Light fades over 0.05, half the
        // spacing of the dots, so they come on gradually: at 0.47 on a knob that starts at 0, the
        // dot at 0.5 is 0.03 outside and gets 0.4 of the lit colour.
        const auto outside = pos < lo ? lo - pos : pos > hi ? pos - hi : 0.0f;
        const auto amount = juce::jlimit (0.0f, 1.0f, 1.0f - outside / 0.05f);

        g.setColour (unlit.interpolatedWith (lit, amount));
        // The centre moves in by half the dot's size, so large and small dots line up along their
        // outer edge, half a pixel inside the dial.
        g.fillEllipse (juce::Rectangle<float> (dot, dot).withCentre (polar (c, a - dot * 0.5f - 0.5f, angleFor (pos))));
    }

    // 2. The cap, standing up by u (less while it is dragged).
    const auto capRadius = (size == 2 ? 0.7f : 0.75f) * a;
    // The factor is 1 at rest, 1.3 with hover at 1, and 0.85 with hover and drag both at 1. Only
    // the two shadows below move with u; the cap stays where it is, and the changing gap makes it
    // seem to rise or sink.
    const auto u = (0.3f * hover.current + 1.0f - 0.45f * drag.current) * juce::jmax (0.06f * a, 1.5f);

    auto capColour = size == 0 ? lightAccent() : size == 1 ? p.text.brighter (0.03f) : p.raised;
    capColour = capColour.interpolatedWith (size == 1 ? p.textDim : juce::Colours::white, 0.08f * hover.current);

    const auto cap = circle (c, capRadius);
    g.setColour (juce::Colours::black.withAlpha (0.07f));
    g.fillEllipse (cap.expanded (1.5f).translated (0.0f, 1.8f * u));
    g.setColour (juce::Colours::black.withAlpha (size == 2 ? 0.24f : 0.17f));
    g.fillEllipse (cap.translated (0.0f, u));

    // Indexed by size, like topRim below and the font tables in paintTextRows, so size must stay
    // within 0 to 2; another size needs an entry in each.
    const float lighten[] = { 0.12f, 0.07f, 0.35f };
    g.setGradientFill (juce::ColourGradient::vertical (capColour.interpolatedWith (juce::Colours::white, lighten[size]),
                                                       cap.getY(), capColour.darker (size == 2 ? 0.05f : 0.08f),
                                                       cap.getBottom()));
    g.fillEllipse (cap);

    const float topRim[] = { 0.35f, 0.16f, 0.9f };
    const auto rim = cap.reduced (0.5f);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (topRim[size]), cap.getY(),
                                                       juce::Colours::white.withAlpha (0.0f), c.y));
    g.drawEllipse (rim, 1.0f);
    // The rim is stroked twice on one outline: white fading out from the top to the centre, then
    // black growing from the centre to the bottom. Neither half tints the other.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.0f), c.y,
                                                       juce::Colours::black.withAlpha (size == 2 ? 0.28f : 0.22f),
                                                       cap.getBottom()));
    g.drawEllipse (rim, 1.0f);

    g.setColour ((size == 2 ? juce::Colours::black : juce::Colours::white).withAlpha (size == 0 ? 0.16f : 0.08f));
    g.drawEllipse (cap.reduced (0.15f * a), 1.0f);

    // 3. Pointer.
    const auto theta = angleFor (shown);
    g.setColour (size == 1 ? p.raised : p.text);
    // The outer end sits at about 0.92 of the cap's radius, which leaves space for the rounded tip
    // inside the rim.
    strokeLine (g, polar (c, 0.3f * capRadius, theta), polar (c, (1.0f - 0.85f * 0.095f) * capRadius, theta),
                juce::jmax (0.095f * capRadius, 2.5f));

    // 4. Focus.
    if (hasKeyboardFocus (false))
    {
        g.setColour (p.text);
        g.drawEllipse (cap.expanded (4.5f), 2.0f);
    }
}

//==============================================================================
void Knob::paintTextRows (juce::Graphics& g)
{
    const auto& p = palette();
    const bool enabled = isEnabled();
    float labelSize = 12.0f, valueSize = 13.0f;

    if (p.isInstrument())
    {
        // One entry per size from 0 to 2; the instrument face is the only one whose text varies
        // with size.
        const float labels[] = { 14.0f, 12.5f, 12.0f };
        const float values[] = { 15.0f, 13.5f, 12.5f };
        labelSize = labels[size];
        valueSize = values[size];
    }

    if (! labelBounds.isEmpty())
    {
        g.setFont (textFont (labelSize, 1));
        g.setColour (enabled ? p.textDim.interpolatedWith (p.text, 0.5f * juce::jmax (hover.current, drag.current))
                             : p.textFaint);
        drawFittedText (g, lowerCaseLabel (label), labelBounds.toFloat(), juce::Justification::centred, 1, 0.75f);
    }

    // The readout makes way for an open text box, while the label above stays visible.
    if (showValue && editor == nullptr && ! valueBounds.isEmpty())
    {
        g.setFont (valueFont (valueSize, 2));
        g.setColour (enabled ? p.text : p.textFaint);
        drawFittedText (g, readoutText(), valueBounds.toFloat(), juce::Justification::centred, 1, 0.8f);
    }
}

} // namespace kelvo
