#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo
{

// Two sets of settings, A and B, to flip between. The live parameters are always the active
// slot's settings; its stored record is refreshed only when the user switches away.
class ABCompare : public juce::ChangeBroadcaster
{
public:
    explicit ABCompare (juce::AudioProcessorValueTreeState& parameterTree);

    // Makes slot A (0) or B (1) live; other values are clamped. Message thread.
    void switchTo (int slot);

    // Stores the live settings in the inactive slot. Message thread.
    void copyToOther();

    int getActive() const;

    // A deep copy of a slot's record; invalid when the slot is empty.
    juce::ValueTree getSlot (int slot) const;

    // The "AB_COMPARE" element of a saved host state: "active" and the inactive slot's record.
    // Any thread.
    juce::ValueTree createStateElement() const;

    // Sets the store from a saved "AB_COMPARE" element, or empties it when there is none.
    // The live parameters are not touched: the host restore has already set them. Any thread.
    void restore (const juce::ValueTree& element);

private:
    juce::AudioProcessorValueTreeState& parameters;
    juce::ValueTree slots[2];
    int active = 0;

    // Guards slots and active; never held while parameters are applied or messages are sent.
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ABCompare)
};

} // namespace kelvo
