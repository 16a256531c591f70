/*
 * Lays out, paints and updates the header strip, and connects its controls to the processor's
 * preset manager, undo manager and A/B comparison. Clicks go straight to those objects or to
 * HeaderActions; their change messages come back to refresh(), which copies the current state into
 * the controls. A timer polls the preset name and edited mark as well, for changes that send no
 * message. resized() settles all the positions, and the paint methods, one per skin, draw around
 * them, so layout has to run before painting and again when the skin changes.
 */
#include "kelvo/ui/shell/HeaderBar.h"

#include "kelvo/processor/KelvoProcessor.h"
#include "kelvo/ui/look/Drawing.h"
#include "kelvo/ui/look/Fonts.h"
#include "kelvo/ui/look/Icons.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/look/TextDrawing.h"
#include "kelvo/ui/widgets/HelpText.h"

#include "KelvoBinaryData.h"

#include <cmath>

namespace kelvo
{

namespace
{
    // Mirrors the undo arrow inside a 24-unit wide icon grid: scaling flips x to -x and the shift
    // brings it back, so a point at x = 4 lands at 20.
    juce::Path redoIcon()
    {
        auto icon = undoIcon();
        icon.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f).translated (24.0f, 0.0f));
        return icon;
    }

    const juce::String abHelp ("A/B: switch between two settings to compare them");
} // namespace

//==============================================================================
HeaderBar::HeaderBar (KelvoProcessor& processorIn)
    : processor (processorIn),
      presetField (std::make_unique<PresetField>()),
      prevButton (chevronLeftIcon(), "Previous preset"),
      nextButton (chevronRightIcon(), "Next preset"),
      saveButton (saveIcon(), "Save: store the current settings as a user preset"),
      undoButton (undoIcon(), "Undo"),
      redoButton (redoIcon(), "Redo"),
      chipA ("A"),
      chipB ("B"),
      copyButton (arrowRightIcon(), "Copy A to B (or B to A)"),
      settingsButton (slidersIcon(), "Settings: interface size, skin and default preset"),
      actions (processorIn, *this, *presetField, settingsButton)
{
    // Makes the browser centre itself under the whole navigation group, buttons included, instead
    // of under the name field alone. The actions object already holds references to presetField
    // and settingsButton, so those members must stay declared before it.
    actions.navigationArea = [this] { return navigationArea(); };
    setHelp (chipA, abHelp);
    setHelp (chipB, abHelp);

    for (auto* c : std::initializer_list<juce::Component*> { presetField.get(), &prevButton, &nextButton, &saveButton,
                                                             &undoButton, &redoButton, &chipA, &chipB, &copyButton,
                                                             &settingsButton })
        addAndMakeVisible (c);

    auto& presets = processor.getPresetManager();
    auto& ab = processor.getABCompare();

    presetField->onClick = [this] { actions.showPresetBrowser(); };
    // The reference is to an object of the processor, not to a local, so it remains valid after
    // the constructor returns.
    prevButton.onClick = [&presets] { presets.step (-1); };
    nextButton.onClick = [&presets] { presets.step (1); };
    saveButton.onClick = [this] { actions.showSaveDialog(); };
    undoButton.onClick = [this] { processor.getUndoManager().undo(); };
    redoButton.onClick = [this] { processor.getUndoManager().redo(); };
    // The chip's own new state is ignored: a click selects the slot, and refresh() then sets both
    // chips from the active slot. Clicking the chip that is already lit therefore cannot leave
    // both off.
    chipA.onToggle = [this, &ab] (bool) { ab.switchTo (0); refresh(); };
    chipB.onToggle = [this, &ab] (bool) { ab.switchTo (1); refresh(); };
    copyButton.onClick = [&ab] { ab.copyToOther(); };
    settingsButton.onClick = [this] { actions.showSettingsMenu(); };

    // Each registration here is matched by a removal in the destructor.
    presets.addChangeListener (this);
    processor.getUndoManager().addChangeListener (this);
    ab.addChangeListener (this);

    // The chips open in their state; later changes animate.
    chipA.setOn (ab.getActive() == 0, true);
    chipB.setOn (ab.getActive() == 1, true);

    // Four ticks a second, so a change that is only polled shows within about 250 ms.
    startTimerHz (4);
    refresh();
}

HeaderBar::~HeaderBar()
{
    stopTimer();
    // The browser is a child of the header's parent, not of the header, and is anchored to
    // presetField, so it is closed while the bar's members still exist.
    actions.closeBrowser();

    // The processor outlives its editor, so a listener left registered would be called through a
    // dangling pointer.
    processor.getPresetManager().removeChangeListener (this);
    processor.getUndoManager().removeChangeListener (this);
    processor.getABCompare().removeChangeListener (this);

    // Drops only this bar's reference; the image data is shared with JUCE's image cache.
    logo = {};
}

//==============================================================================
void HeaderBar::refresh()
{
    auto& presets = processor.getPresetManager();
    auto& undo = processor.getUndoManager();

    presetField->show (presets.getCurrentName(), presets.isEdited());
    undoButton.setClickable (undo.canUndo());
    redoButton.setClickable (undo.canRedo());

    const auto active = processor.getABCompare().getActive();

    // Setting a chip only when it differs keeps repeated refreshes from starting its animation
    // again.
    if (chipA.isOn() != (active == 0))
        chipA.setOn (active == 0, false);

    if (chipB.isOn() != (active == 1))
        chipB.setOn (active == 1, false);
}

// All three broadcasters end up here, and refresh() rereads everything, so the sender does not
// matter.
void HeaderBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void HeaderBar::timerCallback()
{
    // Parameter moves send no message to the header, and neither does a host restoring a
    // project (which brings its own preset name): both are polled. Cheap: the edited check
    // reads no file, and the field repaints only when something changed.
    auto& presets = processor.getPresetManager();
    presetField->show (presets.getCurrentName(), presets.isEdited());
}

//==============================================================================
void HeaderBar::resized()
{
    const auto& p = palette();
    const auto bounds = getLocalBounds();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    // For the usual height of 52 this gives 34, starting 8 pixels down. The clamps keep it from
    // going negative in a bar that is too low.
    const auto controlHeight = juce::jmax (0, juce::jmax (h - 16, 0) - 2);
    const auto controlY = y + 8;
    // This is an upper limit; the brand gets less when the bar is narrower.
    const auto brandWidth = p.isInstrument() ? 330 : p.isNight() ? 300 : 200;

    brandArea = { x + 12, controlY, juce::jmin (juce::jmax (w - 24, 0), brandWidth), controlHeight };

    // The right cluster, from the right edge inward; widths shrink when space runs out.
    auto right = x + w - 12;
    // The width still unassigned between the two 12-pixel margins. gap() and place() lower it
    // together with right, so the cluster cannot run past the left margin.
    auto free = juce::jmax (w - 24, 0);

    const auto gap = [&] (int size)
    {
        size = juce::jmin (size, free);
        right -= size;
        free -= size;
    };

    // Takes the control's width from the right edge inward and centres it vertically: a 28-high
    // chip in a 34-high row sits 3 pixels down. With no width left, the control gets zero width.
    const auto place = [&] (juce::Component& c, int width, int height)
    {
        width = juce::jmin (width, free);
        right -= width;
        free -= width;
        c.setBounds (right, controlY + (controlHeight - height) / 2, width, height);
    };

    const auto chipWidth = p.isInstrument() ? 40 : 30;
    const auto chipHeight = juce::jmin (controlHeight, 28);

    // The order is also the priority, since controls placed first keep their full width and undo
    // is the first to shrink. The cluster takes 212 pixels, or 232 with the wider instrument
    // chips.
    place (settingsButton, 30, controlHeight);
    gap (12);
    place (copyButton, 28, controlHeight);
    gap (4);
    place (chipB, chipWidth, chipHeight);
    gap (4);
    place (chipA, chipWidth, chipHeight);
    gap (16);
    place (redoButton, 28, controlHeight);
    gap (2);
    place (undoButton, 28, controlHeight);

    // The preset navigation, centred on the bar; where the bar is too narrow for that (the light
    // skin's header inside its panel), it moves left to stay clear of the right cluster.
    const auto o = juce::jmax (x, juce::jmin (x + (w - 330) / 2, undoButton.getX() - 12 - 330));
    // A light-skin header 768 wide would centre the group at 219, but undo starts at 524, so o
    // becomes 524 - 12 - 330 = 182. The offsets below add up to the same 330: 28 for previous, a
    // gap of 4, 238 for the name, a gap of 4, then 28 each for next and save. Changing one means
    // changing the 330 above too.
    prevButton.setBounds (o, controlY, 28, controlHeight);
    presetField->setBounds (o + 32, controlY, 238, controlHeight);
    nextButton.setBounds (o + 274, controlY, 28, controlHeight);
    saveButton.setBounds (o + 302, controlY, 28, controlHeight);
}

// The outermost buttons and the field are enough, as the next button lies between them. The result
// is in the header's coordinates and reflects the last layout.
juce::Rectangle<float> HeaderBar::navigationArea() const
{
    return presetField->getBounds().getUnion (prevButton.getBounds()).getUnion (saveButton.getBounds()).toFloat();
}

// A skin change can leave the header's bounds as they were, and JUCE then does not call resized()
// by itself.
void HeaderBar::lookAndFeelChanged()
{
    // Sizes depend on the skin.
    resized();
}

// The studio look is the fallback for any skin that is neither instrument nor night.
void HeaderBar::paint (juce::Graphics& g)
{
    const auto& p = palette();

    if (p.isInstrument())
        paintInstrument (g);
    else if (p.isNight())
        paintNight (g);
    else
        paintStudio (g);
}

void HeaderBar::paintInstrument (juce::Graphics& g)
{
    const auto& p = palette();
    const auto bounds = getLocalBounds().toFloat();
    const auto brand = brandArea.toFloat();
    const auto navigation = navigationArea();

    drawRaisedFace (g, navigation.withHeight (navigation.getHeight() - 3.0f), 4.0f, p.control, 0.0f);

    // The column narrows with the brand area, but the icon keeps its size of 24 and stays centred
    // on it.
    const auto iconColumn = brand.withWidth (juce::jmin (brand.getWidth(), 26.0f));
    strokeIcon (g, productIcon (processor.getProductInfo().iconPath), juce::Rectangle<float> (24.0f, 24.0f).withCentre (iconColumn.getCentre()),
                p.text, 2.1f);

    // The category, as large as fits before the preset navigation.
    const auto textX = iconColumn.getRight() + juce::jmin (brand.getRight() - iconColumn.getRight(), 10.0f);
    const auto category = processor.getProductInfo().categoryOrName().toLowerCase();
    // Measured up to the navigation rather than to the brand area's edge, so the category may use
    // the free space between them.
    const auto space = (float) prevButton.getX() - 16.0f - textX;
    auto font = titleFont (26.0f, 800);

    // Steps down one unit at a time until the text fits, and stops at 16 whether it fits or not.
    for (auto size = 26.0f; size > 16.0f && font.getStringWidthFloat (category) > space;)
        font = titleFont (--size, 800);

    g.setColour (p.text);
    g.setFont (font);
    drawTextAt (g, category, textX, baselineForCentre (font, brand.getCentreY()), juce::Justification::left);

    // The framework's mark, only where it fits whole.
    const auto markFont = textFont (11.5f, 1);
    const auto markLeft = (float) saveButton.getRight() + 14.0f;
    const auto markRight = (float) undoButton.getX() - 12.0f;
    const juce::String mark ("kelvo audio");

    // In a bar 1000 wide, the room runs from 679 to 744, or 65 pixels. At 768 it is negative, so
    // the test fails and the mark is left out.
    if (markFont.getStringWidthFloat (mark) <= markRight - markLeft)
    {
        g.setColour (p.textDim);
        g.setFont (markFont);
        drawText (g, mark, { markLeft, bounds.getY(), markRight - markLeft, bounds.getHeight() },
                  juce::Justification::centredRight, false);
    }

    g.setColour (p.text);
    g.fillRect (bounds.getX(), bounds.getBottom() - 2.0f, bounds.getWidth(), 1.5f);
}

void HeaderBar::paintStudio (juce::Graphics& g)
{
    const auto& p = palette();
    const auto bounds = getLocalBounds().toFloat();
    const auto brand = brandArea.toFloat();

    // Slightly transparent, so the content's background shows through the bar.
    g.setGradientFill (juce::ColourGradient::vertical (p.bar.withMultipliedAlpha (0.9f), bounds.getY(),
                                                       p.window.withMultipliedAlpha (0.9f), bounds.getBottom()));
    g.fillRect (bounds);
    g.setColour (p.line);
    g.fillRect (bounds.getX(), bounds.getBottom() - 1.0f, bounds.getWidth(), 1.0f);

    // The product's badge.
    const auto badgeColumn = brand.withWidth (juce::jmin (brand.getWidth(), 34.0f));
    // The badge is a fixed 32 pixels, centred in a column of up to 34.
    const auto badge = juce::Rectangle<float> (32.0f, 32.0f).withCentre (badgeColumn.getCentre());
    const auto& accent = p.accent;
    g.setGradientFill (juce::ColourGradient (accent.primary.withMultipliedAlpha (0.2f), badge.getTopLeft(),
                                             accent.secondary.withMultipliedAlpha (0.2f), badge.getBottomRight(), false));
    g.fillRoundedRectangle (badge, 8.0f);
    strokeIcon (g, productIcon (processor.getProductInfo().iconPath), badge.reduced (6.0f), accent.primary, 2.0f);

    // Maker's mark over the category.
    auto column = brand.withLeft (badgeColumn.getRight() + juce::jmin (brand.getRight() - badgeColumn.getRight(), 10.0f));
    // Cuts the top 40 percent off column, which from here on is the lower part for the category. A
    // brand area 34 high splits into 13.6 and 20.4.
    auto upper = column.removeFromTop (brand.getHeight() * 0.4f);
    const auto markSpace = upper.removeFromLeft (juce::jmin (upper.getWidth(), 12.0f));
    strokeIcon (g, makerMarkIcon(), juce::Rectangle<float> (12.0f, 12.0f).withCentre (markSpace.getCentre()), p.textFaint, 1.8f);
    upper.removeFromLeft (juce::jmin (upper.getWidth(), 4.0f));

    g.setColour (p.textFaint);
    g.setFont (labelFont (9.5f));
    drawText (g, "KELVO AUDIO", upper, juce::Justification::centredLeft, true);

    g.setColour (p.text);
    g.setFont (textFont (17.0f, 3));
    drawText (g, processor.getProductInfo().categoryOrName(), column, juce::Justification::topLeft, true);

    // JUCE paints a component before its children, so this tray ends up behind the navigation
    // controls.
    const auto navigation = navigationArea();
    g.setColour (p.inset.withMultipliedAlpha (0.55f));
    g.fillRoundedRectangle (navigation, 8.0f);
    g.setColour (p.line);
    g.drawRoundedRectangle (navigation.reduced (0.5f), 8.0f, 1.0f);
}

void HeaderBar::paintNight (juce::Graphics& g)
{
    const auto& p = palette();
    const auto bounds = getLocalBounds().toFloat();
    const auto brand = brandArea.toFloat();
    const auto& product = processor.getProductInfo();

    // The same near-black as the editor's night background, so the bar joins it without an edge.
    g.fillAll (juce::Colour (0xff050506));
    g.setColour (p.line);
    g.fillRect (bounds.getX(), bounds.getBottom() - 1.0f, bounds.getWidth(), 1.0f);

    // The maker's logo.
    if (! logoLoaded)
    {
        // Loaded at the first night paint, so the other skins never decode it. The flag is set
        // even if decoding fails, which avoids another attempt at each repaint.
        logo = juce::ImageCache::getFromMemory (KelvoBinaryData::MakerLogo_png, KelvoBinaryData::MakerLogo_pngSize);
        logoLoaded = true;
    }

    const auto logoColumn = brand.withWidth (juce::jmin (brand.getWidth(), 46.0f));

    if (logo.isValid())
    {
        // Height leads and the width follows from the image's proportions. A brand area 34 high
        // gives a logo 26 high; the isValid() test rules out dividing by zero.
        const auto height = juce::jmin (42.0f, brand.getHeight() - 8.0f);
        const auto width = height * (float) logo.getWidth() / (float) logo.getHeight();
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setOpacity (1.0f);
        g.drawImage (logo, juce::Rectangle<float> (width, height).withCentre (logoColumn.getCentre()),
                     juce::RectanglePlacement::stretchToFit);
    }

    // The family name, hand-lettered, slightly tilted, in polished silver.
    auto x = logoColumn.getRight() + juce::jmin (brand.getRight() - logoColumn.getRight(), 8.0f);
    const auto familyFont = displayFont (31.0f, true);
    // The name becomes a path because it is rotated and filled with a gradient as one shape. Its
    // baseline lies 0.36 of the ascent below the centre, which puts the letters roughly in the
    // middle.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (familyFont, product.family(), x, brand.getCentreY() + 0.36f * familyFont.getAscent());
    juce::Path family;
    glyphs.createPath (family);
    const auto centre = family.getBounds().getCentre();
    // A turn of -3 degrees about the name's own centre, which lifts its right end without moving
    // it sideways.
    family.applyTransform (juce::AffineTransform::rotation (-0.0523599f, centre.x, centre.y));

    // Measured after the rotation, so the gradient runs across the tilted shape from corner to
    // corner.
    const auto area = family.getBounds();
    juce::ColourGradient silver (juce::Colour (0xfff7f7f9), area.getTopLeft(), juce::Colour (0xfff7f7f9), area.getBottomRight(), false);
    silver.addColour (0.2, juce::Colour (0xffdcdde2));
    silver.addColour (0.38, juce::Colour (0xfff4f4f6));
    silver.addColour (0.56, juce::Colour (0xffd4d5da));
    silver.addColour (0.74, juce::Colour (0xfff5f5f7));
    silver.addColour (0.9, juce::Colour (0xffdedfe4));
    g.setGradientFill (silver);
    g.fillPath (family);

    // Advances by the untilted text width, then adds up to 10 more pixels if the brand area still
    // has them.
    x += familyFont.getStringWidthFloat (product.family()) + 8.0f;
    x += juce::jmin (juce::jmax (brand.getRight() - x, 0.0f), 10.0f);

    // The names end before the preset navigation (they would reach into it at full size); the
    // text helper narrows them a little rather than let them overlap.
    const auto right = juce::jmin (brand.getRight(), (float) prevButton.getX() - 8.0f);
    // In a bar 820 wide, the navigation starts at 245, so the names end at 237 although the brand
    // area reaches 312. If the family name already goes past that point, the width becomes zero.
    const juce::Rectangle<float> text (x, brand.getY(), juce::jmax (right - x, 0.0f), brand.getHeight());

    g.setColour (p.text);
    g.setFont (textFont (14.0f, 3));
    // The category sits on the line at 52 percent of the height and the vendor hangs from it, so
    // the two stay together at any bar height.
    drawText (g, product.categoryOrName(), text.withHeight (text.getHeight() * 0.52f), juce::Justification::bottomLeft, true);

    g.setColour (p.textFaint);
    g.setFont (textFont (11.0f, 2));
    drawText (g, product.vendor, text.withTrimmedTop (text.getHeight() * 0.52f), juce::Justification::topLeft, true);

    g.setColour (p.line);
    // Inset by half a pixel so that the one-pixel stroke falls inside the area.
    g.drawRoundedRectangle (navigationArea().reduced (0.5f), 4.0f, 1.0f);
}

} // namespace kelvo
