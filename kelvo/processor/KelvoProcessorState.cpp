#include "kelvo/processor/KelvoProcessor.h"

#include "kelvo/processor/PlainValue.h"
#include "kelvo/processor/PluginIdentity.h"
#include "kelvo/processor/SafeXml.h"

#include <cmath>

// Saving and restoring the host state, settings records, and turning parameter gestures into
// undo steps.
namespace kelvo
{

namespace
{
    constexpr int currentStateVersion = 1;

    const juce::Identifier paramType ("PARAM");
    const juce::Identifier idProperty ("id");
    const juce::Identifier valueProperty ("value");
    const juce::Identifier abCompareType ("AB_COMPARE");
    const juce::Identifier stateVersionProperty ("stateVersion");
    const juce::Identifier savedByProperty ("savedBy");
    const juce::Identifier uiScaleProperty ("uiScale");

    // Programmatic changes below this normalised distance are not worth a host notification.
    constexpr float changeThreshold = 1.0e-7f;

    bool isBypass (const juce::RangedAudioParameter& p) { return p.paramID == "bypass"; }

    juce::ValueTree findParam (const juce::ValueTree& tree, const juce::String& id)
    {
        for (const auto& child : tree)
            if (child.hasType (paramType) && child.getProperty (idProperty).toString() == id)
                return child;

        return {};
    }

    void setInsideGesture (juce::RangedAudioParameter& p, float normalised)
    {
        if (std::abs (normalised - p.getValue()) < changeThreshold)
            return;

        p.beginChangeGesture();
        p.setValueNotifyingHost (normalised);
        p.endChangeGesture();
    }

    template <typename Fn>
    void forEachRanged (juce::AudioProcessor& processor, Fn&& fn)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                fn (*ranged);
    }
} // namespace

//==============================================================================
void KelvoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The copy is complete before the A/B lock is taken: the two locks are never held together.
    auto copy = parameters.copyState();
    copy.appendChild (abCompare.createStateElement(), nullptr);
    copy.setProperty (stateVersionProperty, currentStateVersion, nullptr);
    copy.setProperty (savedByProperty, identity::versionText, nullptr);

    if (auto xml = copy.createXml())
        copyXmlToBinary (*xml, destData);
}

void KelvoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto xml = SafeXml::fromBinary (data, sizeInBytes);

    // Exact comparison: XmlElement::hasTagName ignores case, and a "kelvo_state" root would
    // otherwise become the live tree's type.
    if (xml == nullptr || xml->getTagName() != parameters.state.getType().toString())
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return;

    // Versions start at 0; a negative number is damage, not a reason to call the hook
    // two billion times. (JUCE's integer reader overflows on "-2147483648".)
    const auto stored = PlainValue::read (tree.getProperty (stateVersionProperty, 0));
    const auto storedVersion = stored > 0.0 ? (int) juce::jmin (stored, (double) currentStateVersion) : 0;

    for (auto version = storedVersion; version < currentStateVersion; ++version)
        upgradeState (tree, version);

    forEachRanged (*this, [&tree] (juce::RangedAudioParameter& p)
    {
        if (findParam (tree, p.paramID).isValid())
            return;

        juce::ValueTree child (paramType);
        child.setProperty (idProperty, p.paramID, nullptr);
        child.setProperty (valueProperty, (double) PlainValue::defaultOf (p), nullptr);
        tree.appendChild (child, nullptr);
    });

    // A damaged value must not reach the engine: not finite takes the default, anything else
    // is clamped into the range. Every child counts, since with duplicates the last one wins.
    // Each value is stored back as a number, so that the parameter tree never reads the text
    // with JUCE's own number reader.
    for (auto child : tree)
    {
        auto* p = child.hasType (paramType) ? parameters.getParameter (child.getProperty (idProperty).toString()) : nullptr;

        if (p != nullptr && child.hasProperty (valueProperty))
            child.setProperty (valueProperty, (double) PlainValue::sanitise (*p, child.getProperty (valueProperty)), nullptr);
    }

    tree.removeProperty (stateVersionProperty, nullptr);
    tree.removeProperty (savedByProperty, nullptr);

    // Every "AB_COMPARE" child goes: one left behind would be saved again next to the fresh
    // one and read back in its place.
    const auto abElement = tree.getChildWithName (abCompareType);

    for (auto child = tree.getChildWithName (abCompareType); child.isValid(); child = tree.getChildWithName (abCompareType))
        tree.removeChild (child, nullptr);

    parameters.replaceState (tree);
    abCompare.restore (abElement);
}

//==============================================================================
juce::ValueTree KelvoProcessor::captureSettings (juce::AudioProcessorValueTreeState& tree)
{
    juce::ValueTree record ("SNAPSHOT");

    forEachRanged (tree.processor, [&record] (juce::RangedAudioParameter& p)
    {
        if (isBypass (p))
            return;

        juce::ValueTree child (paramType);
        child.setProperty (idProperty, p.paramID, nullptr);
        child.setProperty (valueProperty, (double) PlainValue::currentOf (p), nullptr);
        record.appendChild (child, nullptr);
    });

    return record;
}

void KelvoProcessor::applySettings (juce::AudioProcessorValueTreeState& tree, const juce::ValueTree& record)
{
    for (const auto& child : record)
    {
        if (! child.hasType (paramType) || ! child.hasProperty (valueProperty))
            continue;

        auto* p = tree.getParameter (child.getProperty (idProperty).toString());

        if (p == nullptr || isBypass (*p))
            continue;

        setInsideGesture (*p, p->convertTo0to1 (PlainValue::sanitise (*p, child.getProperty (valueProperty))));
    }
}

void KelvoProcessor::resetToDefaults (juce::AudioProcessorValueTreeState& tree)
{
    forEachRanged (tree.processor, [] (juce::RangedAudioParameter& p)
    {
        if (! isBypass (p))
            setInsideGesture (p, p.convertTo0to1 (PlainValue::defaultOf (p)));
    });
}

//==============================================================================
float KelvoProcessor::getUiScale() const
{
    const auto scale = (float) (double) parameters.state.getProperty (uiScaleProperty, 1.0);
    return std::isfinite (scale) ? scale : 1.0f;
}

void KelvoProcessor::setUiScale (float scale)
{
    if (std::isfinite (scale))
        parameters.state.setProperty (uiScaleProperty, (double) scale, nullptr);
}

//==============================================================================
// Undo steps: a gesture that begins while none is open starts a new step; one that begins
// while others are open joins theirs (two knobs moved together undo together). Values are
// written into the tree here, through the undo manager, only while their gesture is open;
// other changes (automation, the audio thread) reach the tree through the parameter tree.
void KelvoProcessor::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    if (openGestures.empty() || openGestures.count (parameterIndex) > 0)
    {
        openGestures.clear();
        undoManager.beginNewTransaction();
    }

    openGestures.insert (parameterIndex);

    // Changes made outside gestures reach the tree only when the parameter tree next flushes.
    // Bring this parameter's entry up to date first (not an undo step), so that undoing the
    // gesture returns to the value it started from and not to an older one.
    if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (getParameters()[parameterIndex]))
        if (auto child = findParam (parameters.state, p->paramID); child.isValid())
            if ((float) child.getProperty (valueProperty) != PlainValue::currentOf (*p))
                child.setProperty (valueProperty, (double) PlainValue::currentOf (*p), nullptr);
}

void KelvoProcessor::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    openGestures.erase (parameterIndex);
}

void KelvoProcessor::recordUndoValue (int parameterIndex)
{
    if (openGestures.count (parameterIndex) == 0)
        return;

    auto* p = dynamic_cast<juce::RangedAudioParameter*> (getParameters()[parameterIndex]);

    if (p == nullptr)
        return;

    // The parameter's own (snapped) value, so the tree holds exactly what the parameter tree
    // would write and does not echo a different value back to the parameter.
    if (auto child = findParam (parameters.state, p->paramID); child.isValid())
        child.setProperty (valueProperty, (double) PlainValue::currentOf (*p), &undoManager);
}

} // namespace kelvo
