/*
 * Keeps the chip's light in step with four parameters: each attachment calls follow(), which runs
 * the whole comparison afresh, whichever value changed.
 */
#include "ploom/editor/DetectorChip.h"

#include "kelvo/ui/widgets/HelpText.h"
#include "ploom/editor/DetectorSummary.h"
#include "ploom/plugin/PloomProcessor.h"

namespace ploom
{

// The attachments only listen, so they take no undo manager; their callbacks run on the message
// thread.
DetectorChip::DetectorChip (PloomProcessor& processorIn)
    : kelvo::ToggleChip ("Detector"),
      processor (processorIn),
      lowAttachment (*processorIn.getTypedParameters().focusLow, [this] (float) { follow (false); }, nullptr),
      highAttachment (*processorIn.getTypedParameters().focusHigh, [this] (float) { follow (false); }, nullptr),
      keyAttachment (*processorIn.getTypedParameters().key, [this] (float) { follow (false); }, nullptr),
      stereoAttachment (*processorIn.getTypedParameters().stereo, [this] (float) { follow (false); }, nullptr)
{
    const juce::String help ("Detector: what finds the hits (focus filters, Listen, key input, stereo mode). Lit = not at its defaults");
    kelvo::setHelp (*this, help);
    setHelpText (help);
    // The attachments report later changes only, so the starting state is set here; jump forces
    // setOn() even when nothing differs.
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
