/*
 * Builds the gallery's pages for type and drawing helpers, for knobs, and for chips, buttons,
 * switches and footers. Each maker fills a Sheet with captioned cells, which are either live
 * widgets handed over to the sheet or drawing callbacks run at paint time. States that depend on a
 * placed page are queued: hover, press and typed entry go into onShown, and widgets to be
 * photographed with the keyboard focus go into focused. The renderer runs onShown first and
 * reaches focused after the plain snapshots. The palette must be applied before a page is made,
 * and the processor must outlive it.
 */
#include "GalleryPages.h"

#include "kelvo/ui/look/Drawing.h"
#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/Icons.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/look/ShadowCache.h"
#include "kelvo/ui/look/TextDrawing.h"
#include "kelvo/ui/shell/FooterBar.h"
#include "kelvo/ui/widgets/HelpText.h"
#include "kelvo/ui/widgets/IconButton.h"
#include "kelvo/ui/widgets/Knob.h"
#include "kelvo/ui/widgets/quarn/SegmentSwitch.h"
#include "kelvo/ui/widgets/ToggleChip.h"

#include "ploom/plugin/PloomProcessor.h"

namespace gallery
{

namespace
{
    // An event at the centre of c, with one click counted and c as both target and originator.
    // mods defaults to none, so even a press made with it carries no button flag; a widget that
    // tests for the left button would need that passed in.
    juce::MouseEvent fakeMouse (juce::Component& c, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        return { juce::Desktop::getInstance().getMainMouseSource(), centre, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, centre, now, 1, false };
    }

    // A footer in a stand-in for the editor's content, with the output-stage chips.
    class FooterDemo : public juce::Component
    {
    public:
        // The help text goes onto target and not onto the footer, which has to look it up as it
        // would for a hovered control. chipCount must lie between 0 and 3 and takes chips from the
        // front of the list: 1 gives Bypass alone, 3 asks for 96 + 84 + 104 = 284 px of the bar.
        FooterDemo (juce::String help, int chipCount)
        {
            addAndMakeVisible (target);
            kelvo::setHelp (target, help);
            addAndMakeVisible (footer);

            bypass.setIcon (kelvo::powerIcon());
            bypass.setAlarmColour (true);
            ToggleChip* chips[] = { &bypass, &delta, &match };
            const int widths[] = { 96, 84, 104 };

            for (int i = 0; i < chipCount; ++i)
                footer.addItem (*chips[i], widths[i]);
        }

        // The bar fills the cell. target is never given bounds, since it serves only as the
        // component whose help is looked up and has nothing to draw.
        void resized() override { footer.setBounds (getLocalBounds()); }

        // Gives the footer a mouse entry that appears to come from target, so the help shows
        // without a real pointer over anything.
        void hoverHelp() { footer.mouseEnter (fakeMouse (target)); }

    private:
        using ToggleChip = kelvo::ToggleChip;
        // The order of these members matters at the end: the chips are destroyed before the footer
        // that holds them, and the footer before target.
        juce::Component target;
        kelvo::FooterBar footer { *this };
        ToggleChip bypass { "Bypass" }, delta { "Delta" }, match { "Match" };
    };

    using Draw = std::function<void (juce::Graphics&, juce::Rectangle<float>)>;

    // The colour is read from the palette at paint time, so the sample follows the skin in force
    // when the page is drawn.
    void sample (juce::Graphics& g, juce::Rectangle<float> r, juce::Font font, const juce::String& text)
    {
        g.setColour (kelvo::palette().text);
        g.setFont (font);
        kelvo::drawText (g, text, r, juce::Justification::centredLeft, true);
    }

    // Takes a function that makes the font instead of a font, so the font is asked for again at
    // each paint. Both arguments are copied into the callback, which outlives this call.
    Draw fontSample (std::function<juce::Font()> font, juce::String text)
    {
        return [font, text] (juce::Graphics& g, juce::Rectangle<float> r) { sample (g, r, font(), text); };
    }

    void addFonts (Sheet& s)
    {
        s.section ("Text in every font role");
        const char* geist[] = { "Regular", "Medium", "SemiBold", "Bold", "ExtraBold" };
        // The index is the weight, so the names must stay in weight order: w = 2 draws "Geist
        // SemiBold" with uiFont (13.0f, 2). w is captured by value because the loop is long over
        // when the sample is painted.
        for (int w = 0; w < 5; ++w)
            s.addDrawing ("uiFont 13, weight " + juce::String (w), 200, 22,
                          fontSample ([w] { return kelvo::uiFont (13.0f, w); }, juce::String ("Geist ") + geist[w]));

        const char* inter[] = { "Regular", "Medium", "SemiBold", "Bold" };
        for (int w = 0; w < 4; ++w)
            s.addDrawing ("interFont 13, weight " + juce::String (w), 200, 22,
                          fontSample ([w] { return kelvo::interFont (13.0f, w); }, juce::String ("Inter ") + inter[w]));

        s.addDrawing ("condensedFont 11, weight 2", 200, 22,
                      fontSample ([] { return kelvo::condensedFont (11.0f, 2); }, "ROBOTO CONDENSED MEDIUM"));
        s.addDrawing ("condensedFont 11, weight 4", 200, 22,
                      fontSample ([] { return kelvo::condensedFont (11.0f, 4); }, "ROBOTO CONDENSED BOLD"));
        s.addDrawing ("displayFont 24", 200, 34, fontSample ([] { return kelvo::displayFont (24.0f, false); }, "Sedgwick Ave"));
        s.addDrawing ("displayFont 24, display", 200, 34,
                      fontSample ([] { return kelvo::displayFont (24.0f, true); }, "Sedgwick Display"));

        for (int w = 0; w < 3; ++w)
            s.addDrawing ("textFont 13, weight " + juce::String (w), 200, 22,
                          fontSample ([w] { return kelvo::textFont (13.0f, w); }, "The text font 13"));

        s.addDrawing ("screenLabelFont 10, weight 2", 200, 22,
                      fontSample ([] { return kelvo::screenLabelFont (10.0f, 2); }, "INPUT  OUTPUT  GAIN"));

        // titleFont is given its weight on the 400 to 800 scale, unlike uiFont and textFont, which
        // take a small index.
        for (int n : { 400, 600, 800 })
            s.addDrawing ("titleFont 16, weight " + juce::String (n), 200, 26,
                          fontSample ([n] { return kelvo::titleFont (16.0f, n); }, "Ploom Title"));

        s.addDrawing ("labelFont 11", 200, 22, fontSample ([] { return kelvo::labelFont (11.0f); }, "Label font 11"));

        // Tabular digits: the columns of these numbers must line up exactly.
        s.addDrawing ("valueFont 13, weight 2: digits align", 200, 80, [] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            // r is this callback's own copy, so cutting strips from it leaves the next paint
            // unaffected; a page is painted at least once for each scale. Four strips of 20 use up
            // the 80 px cell.
            g.setFont (kelvo::valueFont (13.0f, 2));
            g.setColour (kelvo::palette().text);
            const char* values[] = { "111.1 ms", "888.8 ms", "-10.4 dB", "+47.0 dB" };
            for (auto* v : values)
                kelvo::drawText (g, v, r.removeFromTop (20.0f), juce::Justification::centredRight, false);
        });
        s.addDrawing ("uiFont 13, proportional digits", 200, 80, [] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            // Draws the same four strings as the cell before, for comparison. The size works out
            // at 13 x 1.08 = 14.04.
            g.setFont (kelvo::uiFont (13.0f * 1.08f, 2, false));
            g.setColour (kelvo::palette().textDim);
            const char* values[] = { "111.1 ms", "888.8 ms", "-10.4 dB", "+47.0 dB" };
            for (auto* v : values)
                kelvo::drawText (g, v, r.removeFromTop (20.0f), juce::Justification::centredRight, false);
        });
    }

    void addIcons (Sheet& s)
    {
        s.section ("Icons (strokeIcon, width 1.7)");
        std::pair<const char*, juce::Path> icons[] = {
            { "powerIcon", kelvo::powerIcon() },           { "slidersIcon", kelvo::slidersIcon() },
            { "undoIcon", kelvo::undoIcon() },             { "chevronLeftIcon", kelvo::chevronLeftIcon() },
            { "chevronRightIcon", kelvo::chevronRightIcon() }, { "arrowRightIcon", kelvo::arrowRightIcon() },
            { "saveIcon", kelvo::saveIcon() },             { "product \"ploom\"", kelvo::productIcon (kelvo::productOfThisBuild().iconPath) },
            { "makerMarkIcon", kelvo::makerMarkIcon() },
        };

        for (auto& [name, path] : icons)
        {
            // The path is copied into the callback, because the icons array is gone by the time
            // the page is painted.
            s.addDrawing (name, 96, 40, [path = path] (juce::Graphics& g, juce::Rectangle<float> r)
            {
                const auto& p = kelvo::palette();
                // Each removeFromLeft shortens r, so the order of these calls places the icons.
                // The 96 px cell splits into 40, 24 and a remaining 32, holding icon boxes of 32,
                // 20 and 14 px; the smallest also gets a thinner stroke.
                kelvo::strokeIcon (g, path, r.removeFromLeft (40.0f).reduced (4.0f), p.text, 1.7f);
                kelvo::strokeIcon (g, path, r.removeFromLeft (24.0f).withSizeKeepingCentre (20.0f, 20.0f), p.textDim, 1.7f);
                kelvo::strokeIcon (g, path, r.withSizeKeepingCentre (14.0f, 14.0f), p.accentForSkin(), 1.4f);
            });
        }
    }

    void addHelpers (Sheet& s)
    {
        s.section ("Drawing helpers");
        // Three fixed stages of the press, captured by value. The 90 x 26 face would start 7 px
        // down in the 40 px cell; moved up by 2 it starts at 5 and leaves 9 px under it.
        for (float pressed : { 0.0f, 0.5f, 1.0f })
            s.addDrawing ("raised face, pressed " + juce::String (pressed, 1), 110, 40,
                          [pressed] (juce::Graphics& g, juce::Rectangle<float> r)
                          { kelvo::drawRaisedFace (g, r.withSizeKeepingCentre (90.0f, 26.0f).translated (0.0f, -2.0f),
                                                   4.0f, kelvo::palette().control, pressed); });

        s.addDrawing ("pressed ring 1.0", 110, 40, [] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            // The face is filled before the ring is drawn, or it would cover the ring. Both get
            // the same radius of 4, so the corners agree.
            auto face = r.withSizeKeepingCentre (90.0f, 26.0f);
            g.setColour (kelvo::palette().control);
            g.fillRoundedRectangle (face, 4.0f);
            kelvo::drawPressedRing (g, face, 4.0f, 1.0f);
        });

        s.addDrawing ("focus ring", 110, 40, [] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            auto face = r.withSizeKeepingCentre (86.0f, 24.0f);
            g.setColour (kelvo::palette().control);
            g.fillRoundedRectangle (face, 4.0f);
            kelvo::drawFocusRing (g, face, 4.0f);
        });

        s.addDrawing ("lamps: off, on accent, on alarm, on warm", 150, 40, [] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            const auto& p = kelvo::palette();
            // The lamp centres sit 30 px apart, from 15 to 105, on the cell's middle line.
            const auto y = r.getCentreY();
            kelvo::drawLamp (g, { r.getX() + 15.0f, y }, false, p.accentForSkin());
            kelvo::drawLamp (g, { r.getX() + 45.0f, y }, true, p.accentForSkin());
            kelvo::drawLamp (g, { r.getX() + 75.0f, y }, true, p.alarm);
            kelvo::drawLamp (g, { r.getX() + 105.0f, y }, true, juce::Colour (0xfffff8e6));
        });

        for (auto finish : { kelvo::quarn::Finish::black, kelvo::quarn::Finish::purple })
            s.addDrawing (finish == kelvo::quarn::Finish::black ? "glass well, black" : "glass well, purple", 130, 40,
                          [finish] (juce::Graphics& g, juce::Rectangle<float> r)
                          { kelvo::drawGlassWell (g, r.withSizeKeepingCentre (110.0f, 24.0f), finish); });

        s.addDrawing ("cached shadow (radius 8, offset 0,3)", 130, 60, [] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            juce::Path shape;
            shape.addRoundedRectangle (r.withSizeKeepingCentre (80.0f, 30.0f), 6.0f);
            // The shadow goes down first and the shape is filled over it. The 80 x 30 shape leaves
            // 25 px at the sides and 15 px above and below, more than the 11 px that the radius of
            // 8 and the offset of 3 add up to downwards.
            kelvo::drawCachedShadow (g, shape, juce::Colours::black.withAlpha (0.6f), 8, { 0, 3 }, "gallery");
            g.setColour (kelvo::palette().raised);
            g.fillPath (shape);
        });
    }

    // Menu, tooltip and resizer are drawn by calling lf's methods directly, so no popup window has
    // to be opened for the snapshot. Their callbacks keep a reference to lf, which must therefore
    // live as long as the sheet.
    void addLookAndFeel (Sheet& s, kelvo::LookAndFeel& lf)
    {
        s.section ("Look and feel");

        auto button = std::make_unique<juce::TextButton> ("Text button");
        s.add ("TextButton", std::move (button), 120, 32);
        auto focusedButton = std::make_unique<juce::TextButton> ("Focused");
        focusedButton->setWantsKeyboardFocus (true);
        // add returns the widget it has taken over, and the move changes only who owns it, so the
        // stored pointer stays valid while the sheet holds the button.
        s.focused.push_back (&s.add ("TextButton, focused", std::move (focusedButton), 120, 32));

        auto editor = std::make_unique<juce::TextEditor>();
        // The font is set before the text because a TextEditor applies setFont only to text added
        // afterwards. The false below keeps setText from sending a change message.
        editor->setFont (kelvo::valueFont (13.0f, 2));
        editor->setJustification (juce::Justification::centred);
        editor->setText ("-12.5 dB", false);
        s.add ("TextEditor", std::move (editor), 120, 22);

        s.addDrawing ("popup menu (section, items, tick, sub-menu, disabled)", 260, 236,
                      [&lf] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            // A 260 px cell gives w = 240. The clip and the rows are placed from 0, 0, so this
            // drawing relies on the origin being the cell's top left corner.
            const auto w = juce::jmin (240, (int) r.getWidth());
            g.saveState();
            g.reduceClipRegion (0, 0, w, 236);
            lf.drawPopupMenuBackground (g, w, 236);
            int y = 6;
            lf.drawPopupMenuSectionHeader (g, { 6, y, w - 12, 24 }, "Output");
            y += 24;
            // Draws one row and moves y down by its height, so the order of the calls is the order
            // of the menu. The header ends at 30; five rows of 30 and a separator of 9 bring y to
            // 189, within the height of 236.
            auto item = [&] (bool sep, bool active, bool hi, bool tick, bool sub, const char* text, const char* key)
            {
                const int h = sep ? 9 : 30;
                lf.drawPopupMenuItem (g, { 6, y, w - 12, h }, sep, active, hi, tick, sub, text, key, nullptr, nullptr);
                y += h;
            };
            item (false, true, false, false, false, "Reset to default", "");
            item (false, true, true, false, false, "Enter value...", "Return");
            item (true, true, false, false, false, "", "");
            item (false, true, false, true, false, "Purple", "");
            item (false, true, false, false, true, "Colour", "");
            item (false, false, false, false, false, "Paste value", "");
            g.restoreState();
        });

        s.addDrawing ("tooltip", 260, 40, [&lf] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            const auto text = juce::String ("Attack: strength of each hit");
            // Only the width and height of these bounds are used; the pointer position and the
            // 1000 x 1000 parent area are there because the call needs them. The origin then moves
            // to the cell, as drawTooltip draws from 0, 0.
            auto bounds = lf.getTooltipBounds (text, { 0, 0 }, { 0, 0, 1000, 1000 });
            g.saveState();
            g.setOrigin (r.getTopLeft().toInt());
            lf.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight());
            g.restoreState();
        });

        s.addDrawing ("corner resizer: idle, hovered (none on instrument)", 80, 30, [&lf] (juce::Graphics& g, juce::Rectangle<float> r)
        {
            g.setColour (kelvo::palette().line);
            g.drawRect (r);
            g.saveState();
            g.setOrigin (r.getTopLeft().toInt());
            lf.drawCornerResizer (g, 30, 30, false, false);
            // setOrigin counts from the current origin, so the second grip lands 40 px to the
            // right of the first: they cover 0 to 30 and 40 to 70 of the 80 px frame.
            g.setOrigin ({ 40, 0 });
            lf.drawCornerResizer (g, 30, 30, true, false);
            g.restoreState();
        });
    }
} // namespace

std::unique_ptr<Sheet> makeTypePage (kelvo::LookAndFeel& lookAndFeel)
{
    auto sheet = std::make_unique<Sheet> ("Type, icons and drawing helpers");
    addFonts (*sheet);
    addIcons (*sheet);
    addHelpers (*sheet);
    addLookAndFeel (*sheet, lookAndFeel);
    return sheet;
}

// Knobs made with the same id share one parameter, so the attack knobs here all show the value the
// caller has set on the processor, and changing one would change the others.
std::unique_ptr<Sheet> makeKnobPage (ploom::PloomProcessor& processor)
{
    auto sheet = std::make_unique<Sheet> ("Knobs");
    auto& s = *sheet;
    auto& tree = processor.getParameterTree();
    auto* undo = &processor.getUndoManager();
    const bool night = kelvo::palette().isNight();

    // Makes a knob that the caller still has to hand to the sheet. The id must name an existing
    // parameter, because the result of getParameter is dereferenced without a check.
    auto knob = [&] (const char* id, const char* label, kelvo::Knob::Style style, int sizeClass)
    {
        auto k = std::make_unique<kelvo::Knob> (*tree.getParameter (id), undo, label, style);
        k->setSizeClass (sizeClass);
        return k;
    };

    using Style = kelvo::Knob::Style;
    const std::tuple<const char*, const char*, Style> parameters[] = {
        { "attack", "Attack", Style::bipolar }, { "sustain", "Sustain", Style::bipolar },
        { "speed", "Speed", Style::unipolar },  { "length", "Length", Style::unipolar },
        { "mix", "Mix", Style::unipolar },      { "output", "Output dB", Style::bipolar },
    };
    // Both arrays are indexed by size class: 0 gives a cell of 130 x 164, 2 gives 80 x 108.
    // Another class needs an entry in each, a higher loop limit and its own caption.
    const int cellWidth[] = { 130, 100, 80 };
    const int cellHeight[] = { 164, 128, 108 };

    for (int sizeClass = 0; sizeClass < 3; ++sizeClass)
    {
        s.section ("Size " + juce::String (sizeClass) + juce::String (sizeClass == 0 ? " (large)" : sizeClass == 1 ? " (medium)" : " (small)")
                   + ", bipolar and unipolar");

        for (auto& [id, label, style] : parameters)
            s.add (juce::String (label) + (style == Style::bipolar ? ", bipolar" : ""),
                   knob (id, label, style, sizeClass), cellWidth[sizeClass], cellHeight[sizeClass]);
    }

    s.section ("States (medium)");
    s.add ("normal", knob ("attack", "Attack", Style::bipolar, 1), 100, 128);

    // The reference names a widget on the heap that the sheet owns, so the queued callback still
    // works after this function has returned. The same holds for the other callbacks queued on
    // this page.
    auto& hovered = s.add ("hovered", knob ("attack", "Attack", Style::bipolar, 1), 100, 128);
    s.onShown.push_back ([&hovered] { hovered.mouseEnter (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &hovered, &hovered, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 0, false)); });

    // No state is set here. The renderer gives the widget the keyboard focus after the plain
    // snapshots and pastes its picture in, and it passes over the widget when the page isn't
    // showing, as on a machine without a display.
    s.focused.push_back (&s.add ("focused", knob ("attack", "Attack", Style::bipolar, 1), 100, 128));

    auto& disabled = s.add ("disabled", knob ("attack", "Attack", Style::bipolar, 1), 100, 128);
    disabled.setEnabled (false);

    auto& typing = s.add ("typed entry open", knob ("output", "Output", Style::bipolar, 1), 100, 128);
    // The entry is opened once the page has been placed, since a text box needs to be on screen to
    // take the focus. The cast holds because knob() made the object.
    s.onShown.push_back ([&typing] { static_cast<kelvo::Knob&> (typing).showTextEntry(); });

    auto& noValue = s.add ("no readout", knob ("mix", "Mix", Style::unipolar, 1), 100, 128);
    static_cast<kelvo::Knob&> (noValue).setShowValue (false);

    // The skin is looked up once, while the page is being built, so the caller has to apply it
    // first; on the other skins this section is left out altogether.
    if (night)
    {
        s.section ("Readout only (night)");
        auto only = knob ("lookahead", "Lookahead", Style::unipolar, 1);
        only->setValueOnly (true);
        only->wheelStep = kelvo::wheel::linear (0.1f);
        s.add ("Lookahead, valueOnly", std::move (only), 64, 20);
        auto focusedOnly = knob ("lookahead", "Lookahead", Style::unipolar, 1);
        focusedOnly->setValueOnly (true);
        s.focused.push_back (&s.add ("valueOnly, focused", std::move (focusedOnly), 64, 20));
    }

    return sheet;
}

std::unique_ptr<Sheet> makeControlPage (ploom::PloomProcessor& processor)
{
    auto sheet = std::make_unique<Sheet> ("Chips, buttons, switches and footer");
    auto& s = *sheet;
    auto& tree = processor.getParameterTree();
    auto* undo = &processor.getUndoManager();

    s.section ("Toggle chips (the footer's size: 96 x 22)");
    // These chips have no parameter behind them, so setOn is what gives them their state. The
    // sheet takes the chip over, and the returned reference lets the caller disable it or queue a
    // hover.
    auto chip = [&] (const juce::String& caption, const juce::String& label, bool on, bool icon, bool alarm) -> kelvo::ToggleChip&
    {
        auto c = std::make_unique<kelvo::ToggleChip> (label);
        c->setOn (on, true);
        if (icon)
            c->setIcon (kelvo::powerIcon());
        c->setAlarmColour (alarm);
        return static_cast<kelvo::ToggleChip&> (s.add (caption, std::move (c), 96, 22));
    };

    chip ("off", "Delta", false, false, false);
    chip ("on", "Delta", true, false, false);
    chip ("off, icon", "Bypass", false, true, true);
    chip ("on, icon, alarm", "Bypass", true, true, true);
    auto& hoveredChip = chip ("hovered", "Match", false, false, false);
    s.onShown.push_back ([&hoveredChip] { hoveredChip.mouseEnter (fakeMouse (hoveredChip)); });
    s.focused.push_back (&chip ("focused", "Match", false, false, false));
    chip ("disabled", "Match", false, false, false).setEnabled (false);
    chip ("disabled, on", "Match", true, false, false).setEnabled (false);
    chip ("long label", "Match +12.5", true, false, false);
    // This chip is tied to the clip parameter and the undo manager, where the chips above only
    // have the state set by hand.
    s.add ("bound to Soft Clip", std::make_unique<kelvo::ToggleChip> ("Soft Clip", tree.getParameter ("clip"), undo), 96, 22);
    s.add ("wide (130 x 26)", std::make_unique<kelvo::ToggleChip> ("Clip Guard"), 130, 26);

    s.section ("Icon buttons (30 x 30)");
    // The caption doubles as the start of the help text, so the "hovered" button carries "hovered:
    // help".
    auto button = [&] (const juce::String& caption, juce::Path icon) -> kelvo::IconButton&
    {
        return static_cast<kelvo::IconButton&> (
            s.add (caption, std::make_unique<kelvo::IconButton> (std::move (icon), caption + ": help"), 30, 30));
    };

    button ("normal", kelvo::undoIcon());
    auto& hoveredButton = button ("hovered", kelvo::saveIcon());
    s.onShown.push_back ([&hoveredButton] { hoveredButton.mouseEnter (fakeMouse (hoveredButton)); });
    auto& pressedButton = button ("pressed", kelvo::saveIcon());
    // The press follows an entry, as it would with a real pointer. No mouseUp comes after it, so
    // the button is still down when the snapshots are taken.
    s.onShown.push_back ([&pressedButton]
    {
        pressedButton.mouseEnter (fakeMouse (pressedButton));
        pressedButton.mouseDown (fakeMouse (pressedButton));
    });
    button ("active", kelvo::slidersIcon()).setActive (true);
    button ("not clickable", kelvo::chevronLeftIcon()).setClickable (false);
    s.focused.push_back (&button ("focused", kelvo::chevronRightIcon()));
    button ("disabled", kelvo::arrowRightIcon()).setEnabled (false);

    s.addDrawing ("on a dark surface (instrument only)", 120, 30, [] (juce::Graphics& g, juce::Rectangle<float> r)
    {
        g.setColour (juce::Colour (0xff202226));
        g.fillRoundedRectangle (r, 4.0f);
    });
    {
        auto dark = std::make_unique<kelvo::IconButton> (kelvo::slidersIcon(), "Settings");
        // Configured before it is handed over, because dark is empty after the move.
        dark->setOnDark (1.0f);
        auto& d1 = s.add ("onDark", std::move (dark), 30, 30);
        auto darkHover = std::make_unique<kelvo::IconButton> (kelvo::undoIcon(), "Undo");
        darkHover->setOnDark (1.0f);
        auto& d2 = s.add ("onDark, hovered", std::move (darkHover), 30, 30);
        s.onShown.push_back ([&d2] { d2.mouseEnter (fakeMouse (d2)); });

        // Put them over the dark swatch drawn just before.
        if (kelvo::palette().isInstrument())
        {
            // The offsets assume one row with 18 px between cells. d1 then starts 120 + 18 = 138
            // px right of the swatch and d2 another 30 + 18 further, at 186. Taking these off and
            // adding 15 and 63 puts the buttons at 15 to 45 and 63 to 93 on the 120 px swatch. A
            // change to the swatch's width or to the order of these cells means new numbers here.
            d1.setTopLeftPosition (d1.getX() - 138 + 15, d1.getY());
            d2.setTopLeftPosition (d2.getX() - 186 + 63, d2.getY());
        }
    }

    s.section ("Segment switches");
    // The index counts from 0 and -1 leaves every segment unlit. The switch calls finishProvider
    // later, so finish is captured by value; a reference would point at an argument that no longer
    // exists.
    auto segment = [&] (const juce::String& caption, juce::StringArray labels, int index, int w,
                        kelvo::quarn::Finish finish) -> kelvo::quarn::SegmentSwitch&
    {
        auto sw = std::make_unique<kelvo::quarn::SegmentSwitch> (labels, caption);
        sw->showIndex (index);
        sw->finishProvider = [finish] { return finish; };
        return static_cast<kelvo::quarn::SegmentSwitch&> (s.add (caption, std::move (sw), w, 22));
    };

    using kelvo::quarn::Finish;
    segment ("one segment, off", { "CLIP" }, -1, 60, Finish::purple);
    segment ("one segment, on", { "CLIP" }, 0, 60, Finish::purple);
    segment ("OFF / ON", { "OFF", "ON" }, 1, 80, Finish::purple);
    segment ("three, purple", { "FAST", "MID", "SLOW" }, 1, 130, Finish::purple);
    segment ("three, black", { "FAST", "MID", "SLOW" }, 2, 130, Finish::black);
    s.focused.push_back (&segment ("focused", { "A", "B" }, 0, 70, Finish::black));
    segment ("tight labels", { "LOOKAHEAD", "GUARD" }, 0, 100, Finish::purple);

    s.section ("Footer (design width 820, chips 96 / 84 / 104)");
    // Only cells with hover set queue a mouse entry; for the others the help argument is attached
    // but never asked for, and the bar shows its own hint or nothing. The callback keeps a
    // reference to the demo, which the sheet owns.
    auto footer = [&] (const juce::String& caption, const juce::String& help, int chips, int w, bool hover)
    {
        auto& f = static_cast<FooterDemo&> (s.add (caption, std::make_unique<FooterDemo> (help, chips), w, 32));
        if (hover)
            s.onShown.push_back ([&f] { f.hoverHelp(); });
    };

    // The bar's width less the chips' 284 px is what remains for text, before spacing: 536 at 820,
    // 356 at 640, 276 at 560 and 96 at 380. Changing a chip's width in FooterDemo shifts these
    // cases, so the captions need checking with it.
    footer ("default hint", {}, 3, 820, false);
    footer ("help text", "Attack: strength of the start of each hit, -100% softens, +100% sharpens", 3, 820, true);
    footer ("narrow: short hint", {}, 3, 560, false);
    footer ("long help wraps to two lines", "Length: how long the sustain change follows each hit before the gain returns to unity; long settings suit slow material", 3, 640, true);
    footer ("no room for text (< 90 px): chips only", {}, 3, 380, false);
    footer ("no chips", "Mix: blend of shaped and original signal", 0, 500, true);

    return sheet;
}

} // namespace gallery
