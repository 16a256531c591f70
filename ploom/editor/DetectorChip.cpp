#include "ploom/editor/DetectorChip.h"

#include "kelvo/ui/widgets/HelpText.h"
#include "ploom/editor/DetectorSummary.h"
#include "ploom/engine/ParameterTable.h"
#include "ploom/plugin/PloomProcessor.h"

namespace ploom
{

namespace
{
    juce::RangedAudioParameter& parameterOf (PloomProcessor& processor, const char* id)
    {
        auto* p = processor.getParameterTree().getParameter (id);
        jassert (p != nullptr);
        return *p;
    }
} // namespace

DetectorChip::DetectorChip (PloomProcessor& processorIn)
    : kelvo::ToggleChip ("Detector"),
      processor (processorIn),
      lowAttachment (parameterOf (processorIn, ParameterTable::focusLow.id), [this] (float) { follow (false); }, nullptr),
      highAttachment (parameterOf (processorIn, ParameterTable::focusHigh.id), [this] (float) { follow (false); }, nullptr),
      keyAttachment (parameterOf (processorIn, ParameterTable::key.id), [this] (float) { follow (false); }, nullptr),
      stereoAttachment (parameterOf (processorIn, ParameterTable::stereo.id), [this] (float) { follow (false); }, nullptr)
{
    const juce::String help ("Detector: what finds the hits (focus filters, Listen, key input, stereo mode). Lit = not at its defaults");
    kelvo::setHelp (*this, help);
    setHelpText (help);
    follow (true);
}

DetectorChip::~DetectorChip() = default;

void DetectorChip::follow (bool jump)
{
    const auto lit = detector::differsFromDefaults (processor);

    if (lit != isOn() || jump)
        setOn (lit, jump);
}

} // namespace ploom
