/*
 * Keeps a stored record for each of two slots while the parameters themselves hold the active one.
 * Switching captures the live settings into the slot being left, then applies the other slot's
 * record. The stored record of the active slot can therefore be old or empty until the next
 * switch.
 */
#include "kelvo/processor/ABCompare.h"

#include "kelvo/params/PlainValue.h"
#include "kelvo/params/SettingsRecord.h"

namespace kelvo
{

ABCompare::ABCompare (juce::AudioProcessorValueTreeState& parameterTree)
    : parameters (parameterTree)
{
}

void ABCompare::switchTo (int slot)
{
    slot = juce::jlimit (0, 1, slot);

    juce::ValueTree target;

    {
        const juce::ScopedLock sl (lock);

        if (slot == active)
            return;

        slots[active] = SettingsRecord::capture (parameters);

        // The first switch to an empty slot starts it from the current settings. createCopy is
        // needed because a ValueTree only refers to shared data.
        if (! slots[slot].isValid())
            slots[slot] = slots[active].createCopy();

        target = slots[slot];
    }

    if (auto* um = parameters.undoManager)
        um->beginNewTransaction ("A/B switch");

    SettingsRecord::apply (parameters, target);

    {
        const juce::ScopedLock sl (lock);
        active = slot;
    }

    sendChangeMessage();
}

void ABCompare::copyToOther()
{
    auto live = SettingsRecord::capture (parameters);

    {
        const juce::ScopedLock sl (lock);
        // With B active, 1 - 1 is 0, so the settings go to A.
        slots[1 - active] = live;
    }

    sendChangeMessage();
}

int ABCompare::getActive() const
{
    const juce::ScopedLock sl (lock);
    return active;
}

juce::ValueTree ABCompare::getSlot (int slot) const
{
    const juce::ScopedLock sl (lock);
    return slots[juce::jlimit (0, 1, slot)].createCopy();
}

juce::ValueTree ABCompare::createStateElement() const
{
    juce::ValueTree element ("AB_COMPARE");

    const juce::ScopedLock sl (lock);
    element.setProperty ("active", active, nullptr);

    // Only the inactive slot is written, since the live parameters stand for the active one. It is
    // copied because a tree can have only one parent.
    if (const auto& other = slots[1 - active]; other.isValid())
        element.appendChild (other.createCopy(), nullptr);

    return element;
}

void ABCompare::restore (const juce::ValueTree& element)
{
    {
        const juce::ScopedLock sl (lock);
        slots[0] = {};
        slots[1] = {};
        active = 0;

        if (element.hasType ("AB_COMPARE"))
        {
            // Read as a number and clamped to 0..1; NaN and absurd values count as A.
            active = PlainValue::read (element.getProperty ("active", 0)) >= 1.0 ? 1 : 0;

            // With active 1 the saved record goes to slot 0, and slot 1 stays empty until the user
            // switches away.
            if (element.getNumChildren() > 0)
                slots[1 - active] = element.getChild (0).createCopy();
        }
    }

    sendChangeMessage();
}

} // namespace kelvo
