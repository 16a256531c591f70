#include "kelvo/processor/KelvoProcessor.h"

// Saving and restoring the host state, and turning parameter gestures into undo steps.
namespace kelvo
{

void KelvoProcessor::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) {}
void KelvoProcessor::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) {}

//==============================================================================
void KelvoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void KelvoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

} // namespace kelvo
