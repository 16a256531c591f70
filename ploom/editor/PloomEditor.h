#pragma once

#include "kelvo/ui/shell/KelvoEditor.h"
#include "kelvo/ui/widgets/Knob.h"
#include "kelvo/ui/widgets/quarn/OutputStrip.h"
#include "ploom/editor/DetectorPanel.h"
#include "ploom/editor/PloomPlate.h"
#include "ploom/editor/PloomScreen.h"

namespace ploom
{

class PloomProcessor;

// The plug-in's window: the framework's shell with the hit screen filling the left area, the
// control plate over its lower part and the output strip (Output knob and peak meter) on the
// right. The finish of the plate and the strip is read from the plug-in state at every paint,
// so a preset, the settings menu or a restored project shows at once. The screen's DETECTOR
// chip opens the Detector panel over the screen's right part; the panel is built when it opens
// and deleted when it closes, as the preset browser is.
class PloomEditor : public kelvo::KelvoEditor
{
public:
    explicit PloomEditor (PloomProcessor&);
    ~PloomEditor() override;

    static constexpr int baseWidth = 820;
    static constexpr int baseHeight = 560;

    // The product's accent, in the framework's field order.
    static kelvo::Accent accent();

    PloomScreen& getScreen() noexcept { return screen; }
    PloomPlate& getPlate() noexcept { return plate; }
    kelvo::Knob& getOutputKnob() noexcept { return outputKnob; }
    kelvo::quarn::OutputStrip& getStrip() noexcept { return strip; }

    // Opens the Detector panel or, when it is open, closes it (what the chip does).
    void toggleDetectorPanel();
    void closeDetectorPanel();
    // The open panel, or nullptr.
    DetectorPanel* getDetectorPanel() const noexcept { return detectorPanel.get(); }

    using kelvo::KelvoEditor::getContent;
    using kelvo::KelvoEditor::getFooter;
    using kelvo::KelvoEditor::getHeader;

protected:
    void layoutBody (juce::Rectangle<int> area) override;

private:
    kelvo::quarn::Finish currentFinish() const;
    void placeDetectorPanel();

    PloomProcessor& processor;
    PloomScreen screen;
    PloomPlate plate;
    kelvo::Knob outputKnob;
    kelvo::quarn::OutputStrip strip;
    std::unique_ptr<DetectorPanel> detectorPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PloomEditor)
};

} // namespace ploom
