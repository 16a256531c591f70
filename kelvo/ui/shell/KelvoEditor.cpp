#include "kelvo/ui/shell/KelvoEditor.h"

#include "kelvo/ui/look/Icons.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/shell/EditorSettings.h"
#include "kelvo/ui/shell/ForcedSkin.h"
#include "kelvo/ui/widgets/HelpText.h"

#include <cmath>

namespace kelvo
{

namespace
{
    int openEditorCount = 0;

    constexpr int settleDelayMs = 180;
    constexpr int parentWatchDelayMs = 250;
    const juce::Colour nightBackground (0xff050506);

   #if JUCE_WINDOWS
    bool pinnedGraphicsLibraries = false;

    // Keeps the Direct2D libraries that are already loaded in memory for the life of the process:
    // hosts that unload and reload plug-ins would otherwise pay for loading them again, and some
    // drivers misbehave when they are unloaded under a live window.
    void pinGraphicsLibraries()
    {
        juce::DynamicLibrary kernel;

        if (! kernel.open ("kernel32.dll"))
            return;

        using GetModuleHandleExW = int (__stdcall*) (unsigned long, const wchar_t*, void**);
        const auto getModuleHandleEx = reinterpret_cast<GetModuleHandleExW> (kernel.getFunction ("GetModuleHandleExW"));

        if (getModuleHandleEx == nullptr)
            return;

        constexpr unsigned long pinFlag = 1; // GET_MODULE_HANDLE_EX_FLAG_PIN

        for (const auto* name : { L"d2d1.dll", L"d3d11.dll", L"dxgi.dll", L"dcomp.dll", L"dwrite.dll" })
        {
            void* module = nullptr;
            getModuleHandleEx (pinFlag, name, &module);
        }
    }
   #endif
} // namespace

//==============================================================================
KelvoEditor::Content::Content() : grain (juce::Image::ARGB, 128, 128, true)
{
    setOpaque (true);

    // Faint white noise, tiled over the studio background so large gradients do not band.
    juce::Random random (0x5eed);
    juce::Image::BitmapData pixels (grain, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < grain.getHeight(); ++y)
        for (int x = 0; x < grain.getWidth(); ++x)
            pixels.setPixelColour (x, y, juce::Colours::white.withAlpha ((juce::uint8) random.nextInt (7)));
}

void KelvoEditor::Content::resized()
{
    if (onLayout)
        onLayout (getLocalBounds());
}

void KelvoEditor::Content::paint (juce::Graphics& g)
{
    const auto& p = palette();
    const auto b = getLocalBounds().toFloat();
    const auto w = b.getWidth(), h = b.getHeight();

    if (p.isNight())
    {
        g.fillAll (nightBackground);
        return;
    }

    if (p.isInstrument())
    {
        g.fillAll (p.backdrop);

        if (! panelBounds.isEmpty())
            paintInstrumentPanel (g);

        return;
    }

    // The studio background is the same in every frame, and its gradients cost a lot per pixel
    // (over 100 ms for a full frame at twice the size): it is drawn once at the design size and
    // stretched. It has no edges to lose sharpness, so the plain (fast) stretch is enough.
    if (! studioBackground.isValid() || studioBackground.getBounds() != getLocalBounds())
    {
        studioBackground = juce::Image (juce::Image::RGB, getWidth(), getHeight(), false);
        juce::Graphics bg (studioBackground);

        bg.setGradientFill (juce::ColourGradient::vertical (p.window, b.getY(), p.inset, b.getBottom()));
        bg.fillRect (b);

        const auto glow = [&] (juce::Colour colour, float alpha, juce::Point<float> centre, juce::Point<float> edge)
        {
            bg.setGradientFill (juce::ColourGradient (colour.withMultipliedAlpha (alpha), centre, colour.withAlpha (0.0f), edge, true));
            bg.fillRect (b);
        };

        glow (p.accent.primary, 0.1f, { 0.18f * w, 0.05f * h }, { 0.18f * w, 0.75f * h });
        glow (p.accent.secondary, 0.06f, { 0.9f * w, h }, { 0.9f * w, 0.35f * h });

        bg.setTiledImageFill (grain, 0, 0, 1.0f);
        bg.fillRect (b);
    }

    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageAt (studioBackground, 0, 0);
}

void KelvoEditor::Content::lookAndFeelChanged()
{
    // A skin change: the studio background is drawn afresh when it shows next.
    studioBackground = {};
}

void KelvoEditor::Content::paintInstrumentPanel (juce::Graphics& g) const
{
    const auto& p = palette();
    const auto r = panelBounds;
    constexpr float corner = 14.0f;

    g.setColour (juce::Colours::black.withAlpha (0.1f));
    g.fillRoundedRectangle (r.getX() - 2.0f, r.getY() + 10.0f, r.getWidth() + 4.0f, r.getHeight(), corner);
    g.setColour (p.inset);
    g.fillRoundedRectangle (r.translated (0.0f, 6.0f), corner);
    g.setColour (p.widget);
    g.fillRoundedRectangle (r, corner);

    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.fillRect (r.getX() + 14.0f, r.getY() + 1.0f, juce::jmax (r.getWidth() - 28.0f, 0.0f), 1.0f);

    // A grip of three dots in the bottom-right corner.
    g.setColour (p.textFaint);

    for (const auto& [dx, dy] : { std::pair { 9.0f, 9.0f }, { 14.0f, 9.0f }, { 9.0f, 14.0f } })
        g.fillEllipse (juce::Rectangle<float> (2.4f, 2.4f).withCentre ({ r.getRight() - dx, r.getBottom() - dy }));
}

//==============================================================================
void KelvoEditor::Constrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                            const juce::Rectangle<int>& limits, bool isStretchingTop,
                                            bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    if (isUserDragging && isUserDragging())
    {
        juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft,
                                                       isStretchingBottom, isStretchingRight);
        return;
    }

    // A host's size is taken as it comes (within the limits): fighting the host here makes
    // some hosts oscillate. The editor restores the aspect once the resizing has settled.
    const auto ratio = getFixedAspectRatio();
    setFixedAspectRatio (0.0);
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, false, false, false, false);
    setFixedAspectRatio (ratio);
}

//==============================================================================
KelvoEditor::KelvoEditor (KelvoProcessor& processorIn, Accent accentIn, int baseWidthIn, int baseHeightIn)
    : juce::AudioProcessorEditor (processorIn),
      processor (processorIn),
      baseWidth (baseWidthIn),
      baseHeight (baseHeightIn),
      accent (accentIn),
      lookAndFeel (LookAndFeel::getShared()),
      header (processorIn),
      footer (content),
      bypassChip ("Bypass", dynamic_cast<juce::RangedAudioParameter*> (processorIn.getBypassParameter()),
                  &processorIn.getUndoManager()),
      deltaChip ("Delta"),
      matchChip ("Match")
{
    matchRefresh.callback = [this] { refreshMatch(); };
    resizeSettle.callback = [this] { settle(); };
    parentWatch.callback = [this] { checkParentSize(); };

   #if JUCE_WINDOWS
    if (! pinnedGraphicsLibraries)
    {
        pinnedGraphicsLibraries = true;
        pinGraphicsLibraries();
    }
   #endif

    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    applyChosenSkin();
    setLookAndFeel (lookAndFeel.get());
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());
    ++openEditorCount;

    addAndMakeVisible (content);
    content.addAndMakeVisible (header);
    content.addAndMakeVisible (footer);

    bypassChip.setIcon (powerIcon());
    bypassChip.setAlarmColour (true);
    setHelp (bypassChip, "Bypass: effect off, no clicks. Alt-click = A/B at equal loudness (Match)");
    setHelp (deltaChip, "Delta: listen to what the effect adds or removes (wet minus dry)");
    setHelp (matchChip, "Match: level the effect to the input's loudness for a fair bypass A/B");

    bypassChip.onAltClick = [this]
    {
        processor.toggleLoudnessCompare();
        refreshMatch();
    };

    deltaChip.setOn (processor.deltaOn.load(), true);
    deltaChip.onToggle = [this] (bool on) { processor.deltaOn.exchange (on); };

    matchChip.setOn (processor.matchOn.load(), true);
    matchChip.onToggle = [this] (bool on)
    {
        processor.setMatchOn (on);
        refreshMatch();
    };

    footer.addItem (bypassChip, 96);
    footer.addItem (deltaChip, 84);
    footer.addItem (matchChip, 104);

    refreshMatch();
    matchRefresh.startTimerHz (4);

    header.getActions().onInterfaceSize = [this] (float scale) { setScale (scale); };
    header.getActions().onSkin = [this] (Skin skin)
    {
        EditorSettings::getInstance()->setSkin (skin);
        applyChosenSkin();
        layoutContent (content.getLocalBounds());
        sendLookAndFeelChange();
        content.repaint();
    };
    content.onLayout = [this] (juce::Rectangle<int> bounds) { layoutContent (bounds); };
}

KelvoEditor::~KelvoEditor()
{
    setLookAndFeel (nullptr);

    if (--openEditorCount == 0)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    matchRefresh.stopTimer();
    resizeSettle.stopTimer();
    parentWatch.stopTimer();
}

int KelvoEditor::getOpenEditorCount() noexcept
{
    return openEditorCount;
}

void KelvoEditor::applyChosenSkin()
{
    applySkin (chooseSkin(), accent);
    lookAndFeel->applyPalette();
}

void KelvoEditor::finishSetup()
{
    setOpaque (true);

    constrainer.setFixedAspectRatio ((double) baseWidth / (double) baseHeight);
    constrainer.setSizeLimits (juce::roundToInt (0.6 * baseWidth), juce::roundToInt (0.6 * baseHeight), 3 * baseWidth,
                               3 * baseHeight);
    constrainer.isUserDragging = [this] { return resizableCorner != nullptr && resizableCorner->isMouseButtonDown(); };
    setConstrainer (&constrainer);
    setResizable (true, true);

    content.setSize (baseWidth, baseHeight);
    setScale (processor.getUiScale());
    settledSize = getLocalBounds();
}

void KelvoEditor::setScale (float scale)
{
    scale = juce::jlimit (0.6f, 3.0f, scale);
    setSize (juce::roundToInt ((float) baseWidth * scale), juce::roundToInt ((float) baseHeight * scale));
}

//==============================================================================
void KelvoEditor::layoutContent (juce::Rectangle<int> bounds)
{
    auto area = bounds;

    if (palette().isInstrument())
    {
        const juce::Rectangle<int> panel (bounds.getX() + 12, bounds.getY() + 10, juce::jmax (bounds.getWidth() - 24, 0),
                                          juce::jmax (bounds.getHeight() - 26, 0));
        content.panelBounds = panel.toFloat();
        area = { bounds.getX() + 26, bounds.getY() + 14, juce::jmax (panel.getWidth() - 28, 0),
                 juce::jmax (panel.getHeight() - 8, 0) };
    }
    else
    {
        content.panelBounds = {};
    }

    header.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 52)));
    footer.setBounds (area.removeFromBottom (juce::jmin (area.getHeight(), 32)));
    layoutBody (area);
}

void KelvoEditor::paint (juce::Graphics& g)
{
    // Only the margins around the content show; the content (opaque, but scaled, so JUCE does
    // not clip it out by itself) covers the rest. Its edge pixels, which it may cover in part,
    // are filled as before.
    const auto covered = content.getBoundsInParent().toFloat().transformedBy (content.getTransform()).reduced (1.0f);
    const auto inside = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (covered.getX()), (int) std::ceil (covered.getY()),
                                                                  (int) std::floor (covered.getRight()), (int) std::floor (covered.getBottom()));

    if (! inside.isEmpty())
        g.excludeClipRegion (inside);

    if (! g.isClipEmpty())
        g.fillAll (palette().isNight() ? nightBackground : palette().backdrop);
}

void KelvoEditor::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    if (w <= 0.0f || h <= 0.0f)
        return;

    const auto scale = juce::jmin (w / (float) baseWidth, h / (float) baseHeight);
    // The margins are whole pixels; the tolerance keeps a rounding error (0.6 x 820 comes out a
    // hair above 492) from opening a one-pixel gap.
    const auto margin = [] (float spare) { return std::floor (spare * 0.5f + 0.001f); };
    content.setTransform (juce::AffineTransform::scale (scale).translated (margin (w - scale * (float) baseWidth),
                                                                           margin (h - scale * (float) baseHeight)));
    processor.setUiScale (scale);

    // Once a faceplate has been drawn, a resize is the start (or the middle) of a drag: draw in
    // software until the size has settled, so the GPU surfaces are not rebuilt at every step.
    if (renderScale.getCurrent() > 0.0f)
    {
        if (! renderScale.isLiveResize())
        {
            renderScale.setLiveResize (true);

            if (auto* peer = getPeer())
            {
                const auto software = peer->getAvailableRenderingEngines().indexOf ("Software Renderer");
                const auto current = peer->getCurrentRenderingEngine();

                if (software >= 0 && software != current)
                {
                    savedRenderer = current;
                    peer->setCurrentRenderingEngine (software);
                }
            }
        }

        resizeSettle.startTimer (settleDelayMs);
    }
}

void KelvoEditor::settle()
{
    resizeSettle.stopTimer();

    if (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
    {
        resizeSettle.startTimer (settleDelayMs);
        return;
    }

    // After a correction, follow the host if it kept its own size.
    if (boundsSyncPending)
    {
        boundsSyncPending = false;

        if (auto* parent = getParentComponent(); parent != nullptr && parent->getLocalBounds() != getBounds())
            setBounds (parent->getLocalBounds());
    }

    const auto w = getWidth(), h = getHeight();
    const juce::Rectangle<int> size (w, h);
    const auto aspect = (double) baseWidth / (double) baseHeight;

    if (h > 0 && std::abs (((double) w / (double) h) / aspect - 1.0) >= 0.004 && size != lastAppliedSize)
    {
        lastAppliedSize = size;

        // Follow the dimension the user (or host) changed more.
        const auto dw = settledSize.getWidth() > 0 ? std::abs ((double) w / settledSize.getWidth() - 1.0) : 1.0;
        const auto dh = settledSize.getHeight() > 0 ? std::abs ((double) h / settledSize.getHeight() - 1.0) : 0.0;
        setScale ((float) (dw >= dh ? (double) w / baseWidth : (double) h / baseHeight));
        boundsSyncPending = true;
        return;
    }

    settledSize = size;
    renderScale.setLiveResize (false);

    if (savedRenderer >= 0)
    {
        if (auto* peer = getPeer())
            peer->setCurrentRenderingEngine (savedRenderer);

        savedRenderer = -1;
    }

    content.repaint();
}

void KelvoEditor::parentSizeChanged()
{
    parentWatch.startTimer (parentWatchDelayMs);
}

void KelvoEditor::checkParentSize()
{
    parentWatch.stopTimer();
    auto* parent = getParentComponent();

    if (parent == nullptr || renderScale.isLiveResize())
        return;

    const auto w = getWidth(), h = getHeight();
    const juce::Rectangle<int> parentSize (parent->getWidth(), parent->getHeight());

    if (std::abs (w - parentSize.getWidth()) <= 2 && std::abs (h - parentSize.getHeight()) < 3)
        return;

    if (parentSize == lastParentSize)
        return;

    lastParentSize = parentSize;

    // Some hosts size their window once and never ask again; a size change of our own makes
    // them read the editor's size.
    setSize (w, h + 1);
    setSize (w, h);
}

std::unique_ptr<juce::ComponentTraverser> KelvoEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<NoDefaultFocusTraverser>();
}

//==============================================================================
juce::String KelvoEditor::matchLabel (bool matching, float gainDb)
{
    if (! matching)
        return "Match";

    const auto rounded = std::isfinite (gainDb) ? std::round ((double) gainDb * 2.0) / 2.0 : 0.0;
    const juce::String sign = rounded > 0.0 ? "+" : rounded < 0.0 ? "-" : "";
    return "Match " + sign + juce::String (std::abs (rounded), 1);
}

void KelvoEditor::refreshMatch()
{
    const auto on = processor.matchOn.load();

    if (matchChip.isOn() != on)
        matchChip.setOn (on, true);

    matchChip.setLabel (matchLabel (on, processor.getMatchGainDb()));
}

} // namespace kelvo
