/*
 * Assembles the plug-in window and divides its body between screen, plate and output strip. The
 * constructor hands the children their finish and render scale; layoutBody then derives their
 * bounds from the body's size. The Detector panel exists only while open: the chip toggles it, its
 * own close request arrives through the message loop, and placeDetectorPanel follows each new
 * layout. The panel hangs from the chip, so the screen must be laid out before it.
 */
#include "ploom/editor/PloomEditor.h"

#include "kelvo/ui/shell/ForcedSkin.h"
#include "kelvo/ui/widgets/HelpText.h"
#include "ploom/plugin/PloomProcessor.h"

namespace ploom
{

// Static because the constructor passes it to the base class before the editor's own members
// exist.
kelvo::Accent PloomEditor::accent()
{
    return { juce::Colour (0xffff7a3d), juce::Colour (0xffffd23d), juce::Colour (0xffff5a36), juce::Colour (0xffebbd93) };
}

// Member order matters: the strip receives a pointer to outputKnob, which is therefore declared
// before it and destroyed after it. detectorPanel comes last, so it goes before the screen whose
// chip it was given.
PloomEditor::PloomEditor (PloomProcessor& processorIn)
    : kelvo::KelvoEditor (processorIn, accent(), baseWidth, baseHeight),
      processor (processorIn),
      screen (processorIn),
      plate (processorIn),
      outputKnob (*processorIn.getParameterTree().getParameter ("output"), &processorIn.getUndoManager(), "Output",
                  kelvo::Knob::Style::bipolar),
      strip (processorIn.getOutputMeter(), { &outputKnob }, "Peak")
{
    // The plate lies over the screen; only its panel takes the mouse.
    auto& body = getContent();
    body.addAndMakeVisible (screen);
    body.addAndMakeVisible (plate);
    body.addAndMakeVisible (strip);

    plate.finishProvider = [this] { return currentFinish(); };
    strip.finishProvider = [this] { return currentFinish(); };

    screen.setRenderScale (&getRenderScale());
    plate.setRenderScale (&getRenderScale());
    strip.setRenderScale (&getRenderScale());

    screen.getDetectorChip().onPress = [this] { toggleDetectorPanel(); };

    const juce::String outputHelp ("Output: level after processing");
    kelvo::setHelp (outputKnob, outputHelp);
    outputKnob.setHelpText (outputHelp);

    // Both lambdas could run after the editor is gone, so they hold a SafePointer, which turns
    // null on deletion, and test it first.
    getHeader().getActions().extraSettingsItems = [safeThis = juce::Component::SafePointer<PloomEditor> (this)] (juce::PopupMenu& menu)
    {
        if (safeThis == nullptr)
            return;

        kelvo::quarn::addFinishMenu (menu, safeThis->processor.getParameterTree().state, [safeThis]
        {
            if (safeThis != nullptr)
                safeThis->getContent().repaint();
        });
    };

    finishSetup();
}

PloomEditor::~PloomEditor() = default;

void PloomEditor::toggleDetectorPanel()
{
    if (detectorPanel != nullptr)
    {
        closeDetectorPanel();
        return;
    }

    detectorPanel = std::make_unique<DetectorPanel> (processor, screen.getDetectorChip());
    detectorPanel->finishProvider = [this] { return currentFinish(); };
    detectorPanel->setRenderScale (&getRenderScale());

    // Deleted on the next message-loop turn: the panel asks to close from its own callbacks.
    detectorPanel->onClose = [safeThis = juce::Component::SafePointer<PloomEditor> (this),
                              panel = juce::Component::SafePointer<DetectorPanel> (detectorPanel.get())]
    {
        juce::MessageManager::callAsync ([safeThis, panel]
        {
            // The chip may have closed or replaced the panel before this runs; the comparison
            // keeps a late request from closing a newer panel.
            if (safeThis != nullptr && panel != nullptr && safeThis->detectorPanel.get() == panel.getComponent())
                safeThis->closeDetectorPanel();
        });
    };

    getContent().addAndMakeVisible (*detectorPanel);
    detectorPanel->toFront (false);
    placeDetectorPanel();

    // Escape reaches the panel through the keyboard focus; only a window on screen has any.
    if (detectorPanel->isShowing())
        detectorPanel->grabKeyboardFocus();
}

void PloomEditor::closeDetectorPanel()
{
    detectorPanel.reset();
}

void PloomEditor::placeDetectorPanel()
{
    if (detectorPanel == nullptr)
        return;

    // Hung from the chip, right edges aligned, so that the screen's "+" beside it stays clear.
    const auto chip = screen.getDetectorChip().getBounds();
    // The panel takes the screen's bounds, so the chip's position, given in screen coordinates,
    // serves unchanged for plateBounds. Those must be set before layout() is called.
    detectorPanel->setBounds (screen.getBounds());
    detectorPanel->plateBounds = { chip.getRight() - DetectorPanel::plateWidth, chip.getBottom() + 8, DetectorPanel::plateWidth,
                                   DetectorPanel::plateHeight };
    detectorPanel->layout();
    detectorPanel->repaint();
}

kelvo::quarn::Finish PloomEditor::currentFinish() const
{
    return kelvo::quarn::getFinish (processor.getParameterTree().state);
}

void PloomEditor::layoutBody (juce::Rectangle<int> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // For a body 820 wide at x = 0: usable is 798, the strip 76 wide from 722, and the left area 0
    // to 716. The clamps keep widths from going negative in a narrow body.
    const auto usable = juce::jmax (0, w - 22);
    const auto stripWidth = juce::jmin (usable, 76);
    const auto stripLeft = x + usable - stripWidth;
    strip.setBounds (stripLeft, y + 18, stripWidth, juce::jmax (0, h - 36));

    const juce::Rectangle<int> left (juce::jmin (x, stripLeft - 6), y, juce::jmax (0, stripLeft - 6 - x), h);
    screen.setBounds (left);
    plate.setBounds (left);

    // A body lower than 36 px leaves the panel a negative height: the plate then takes no mouse.
    const auto panelHeight = juce::jmin (150, h - 36);
    // With h = 500 the panel is 150 high and rest is 314, so it spans 332 to 482, 18 px above the
    // bottom.
    const auto rest = (h - 36) - panelHeight;
    plate.panelBounds = { 22, rest + 18, stripLeft - 40, panelHeight };
    plate.layout();
    plate.repaint();

    // With rest = 314 the plot is 308 high and ends at 318, 14 px above the panel. This call also
    // moves the chip, so it has to precede placeDetectorPanel().
    screen.setPlotBounds ({ 22, 10, stripLeft - 40, juce::jmax (0, rest - juce::jmin (rest, 14) + 8) });
    placeDetectorPanel();
}

} // namespace ploom

juce::AudioProcessorEditor* ploom::PloomProcessor::createEditor()
{
    // The product has one look: the settings menu offers no skin choice.
    kelvo::forcedSkin = kelvo::Skin::night;
    return new PloomEditor (*this);
}
