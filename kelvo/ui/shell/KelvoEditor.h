#pragma once

#include "kelvo/processor/KelvoProcessor.h"
#include "kelvo/ui/look/LookAndFeel.h"
#include "kelvo/ui/look/RenderScale.h"
#include "kelvo/ui/look/Skin.h"
#include "kelvo/ui/shell/FooterBar.h"
#include "kelvo/ui/shell/HeaderBar.h"
#include "kelvo/ui/widgets/TimedCallback.h"
#include "kelvo/ui/widgets/ToggleChip.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace kelvo
{

// The framework's editor, the base of every product editor. It lays out a design-size content
// component (header on top, footer at the bottom, the product's body between) and scales it
// uniformly to the window (0.6 to 3 times, letterboxed, aspect kept), applies the skin and the
// shared look and feel, and owns the output stage's Bypass, Delta and Match chips.
//
// A product editor builds its children into getContent(), lays them out in layoutBody() and
// calls finishSetup() at the end of its constructor.
class KelvoEditor : public juce::AudioProcessorEditor
{
public:
    KelvoEditor (KelvoProcessor&, Accent accent, int baseWidth, int baseHeight);
    ~KelvoEditor() override;

    // The design-size root: holds the header, the footer and the product's body.
    class Content : public juce::Component
    {
    public:
        Content();

        std::function<void (juce::Rectangle<int>)> onLayout;
        // The light skin's raised panel; empty on other skins.
        juce::Rectangle<float> panelBounds;

        void paint (juce::Graphics&) override;
        void resized() override;
        void lookAndFeelChanged() override;

    private:
        void paintInstrumentPanel (juce::Graphics&) const;

        juce::Image grain;
        juce::Image studioBackground;
    };

    // Keeps the aspect while the user drags the corner; when the host resizes the window it
    // only applies the size limits, and the editor's settle step restores the aspect later.
    class Constrainer : public juce::ComponentBoundsConstrainer
    {
    public:
        std::function<bool()> isUserDragging;

        void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                          const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                          bool isStretchingBottom, bool isStretchingRight) override;
    };

    // Opening the editor focuses nothing.
    class NoDefaultFocusTraverser : public juce::KeyboardFocusTraverser
    {
    public:
        juce::Component* getDefaultComponent (juce::Component*) override { return nullptr; }
    };

    // The Match chip's label: "Match" while off; while on, the matched gain rounded to 0.5 dB
    // with a sign ("Match +1.5", "Match -2.0", and "Match 0.0" with no sign).
    static juce::String matchLabel (bool matching, float gainDb);

    // Number of live editors in the process.
    static int getOpenEditorCount() noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentSizeChanged() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // The scale the editor's cached surfaces render at. It is in a live resize from the first
    // resize event of a drag until the window has settled; the product hands it to the widgets
    // that cache surfaces.
    RenderScale& getRenderScale() noexcept { return renderScale; }

protected:
    // Lays out the product's body in the area between header and footer, in design units.
    virtual void layoutBody (juce::Rectangle<int> area) = 0;

    // Completes sizing; the product calls it once its children exist.
    void finishSetup();

    Content& getContent() noexcept { return content; }
    HeaderBar& getHeader() noexcept { return header; }
    FooterBar& getFooter() noexcept { return footer; }
    KelvoProcessor& getProcessor() noexcept { return processor; }

private:
    void applyChosenSkin();
    void layoutContent (juce::Rectangle<int> bounds);
    void setScale (float scale);
    void refreshMatch();
    void settle();
    void checkParentSize();

    KelvoProcessor& processor;
    const int baseWidth, baseHeight;
    const Accent accent;
    std::shared_ptr<LookAndFeel> lookAndFeel;
    Content content;
    HeaderBar header;
    FooterBar footer;
    Constrainer constrainer;
    ToggleChip bypassChip, deltaChip, matchChip;
    TimedCallback matchRefresh;

    int savedRenderer = -1;
    // Sizes, as (0, 0, width, height).
    juce::Rectangle<int> settledSize, lastAppliedSize;
    bool boundsSyncPending = false;
    TimedCallback resizeSettle;
    TimedCallback parentWatch;
    juce::Rectangle<int> lastParentSize;
    RenderScale renderScale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoEditor)
};

} // namespace kelvo
