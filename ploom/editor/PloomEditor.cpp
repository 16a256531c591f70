#include "ploom/editor/PloomEditor.h"

#include "kelvo/ui/shell/ForcedSkin.h"
#include "kelvo/ui/widgets/HelpText.h"
#include "ploom/engine/PloomProcessor.h"

namespace ploom
{

kelvo::Accent PloomEditor::accent()
{
    return { juce::Colour (0xffff7a3d), juce::Colour (0xffffd23d), juce::Colour (0xffff5a36), juce::Colour (0xffebbd93) };
}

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

    const juce::String outputHelp ("Output: level after processing");
    kelvo::setHelp (outputKnob, outputHelp);
    outputKnob.setHelpText (outputHelp);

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

kelvo::quarn::Finish PloomEditor::currentFinish() const
{
    return kelvo::quarn::getFinish (processor.getParameterTree().state);
}

void PloomEditor::layoutBody (juce::Rectangle<int> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    const auto usable = juce::jmax (0, w - 22);
    const auto stripWidth = juce::jmin (usable, 76);
    const auto stripLeft = x + usable - stripWidth;
    strip.setBounds (stripLeft, y + 18, stripWidth, juce::jmax (0, h - 36));

    const juce::Rectangle<int> left (juce::jmin (x, stripLeft - 6), y, juce::jmax (0, stripLeft - 6 - x), h);
    screen.setBounds (left);
    plate.setBounds (left);

    // A body lower than 36 px leaves the panel a negative height: the plate then takes no mouse.
    const auto panelHeight = juce::jmin (150, h - 36);
    const auto rest = (h - 36) - panelHeight;
    plate.panelBounds = { 22, rest + 18, stripLeft - 40, panelHeight };
    plate.layout();
    plate.repaint();

    screen.setPlotBounds ({ 22, 10, stripLeft - 40, juce::jmax (0, rest - juce::jmin (rest, 14) + 8) });
}

} // namespace ploom

juce::AudioProcessorEditor* ploom::PloomProcessor::createEditor()
{
    // The product has one look: the settings menu offers no skin choice.
    kelvo::forcedSkin = kelvo::Skin::night;
    return new PloomEditor (*this);
}
