#include "kelvo/processor/PluginState.h"

#include "kelvo/params/PlainValue.h"
#include "kelvo/params/SettingsRecord.h"
#include "kelvo/presets/SafeXml.h"

#include <cmath>
#include <utility>

namespace kelvo
{

namespace
{
    constexpr int currentStateVersion = 1;

    const juce::Identifier paramType (SettingsRecord::paramType);
    const juce::Identifier idProperty (SettingsRecord::idAttribute);
    const juce::Identifier valueProperty (SettingsRecord::valueAttribute);
    const juce::Identifier abCompareType ("AB_COMPARE");
    const juce::Identifier stateVersionProperty ("stateVersion");
    const juce::Identifier savedByProperty ("savedBy");
    const juce::Identifier uiScaleProperty ("uiScale");

    using SettingsRecord::findParam;
    using SettingsRecord::forEachRanged;
} // namespace

//==============================================================================
PluginState::PluginState (juce::AudioProcessor& processorIn,
                          juce::AudioProcessorValueTreeState::ParameterLayout layout,
                          const ProductInfo& productIn,
                          Owner& ownerIn)
    : processor (processorIn),
      product (productIn),
      owner (ownerIn),
      parameters (processorIn, &undoManager, productIn.stateTag, std::move (layout)),
      abCompare (parameters)
{
    savedTree = parameters.state.createCopy();
    numEditSlots = processor.getParameters().size();
    editsWhileReplacing = std::make_unique<std::atomic<float>[]> ((size_t) numEditSlots);
    parameters.state.addListener (this);
}

PluginState::~PluginState()
{
    closeMessageThreadCalls();
    parameters.state.removeListener (this);
}

//==============================================================================
// Hosts save and restore on any thread, while the live tree and the undo manager belong to the
// message thread. JUCE's own copyState() would not do here: it first writes pending parameter
// values into the live tree through the undo manager, from the caller's thread. So a save
// reads savedTree, a copy of the live tree that the message thread refreshes whenever the tree
// changes, and takes the parameter values from the parameters themselves.
void PluginState::save (juce::MemoryBlock& destData)
{
    juce::ValueTree copy;

    {
        const juce::ScopedLock sl (stateLock);
        copy = savedTree.createCopy();
        writeCurrentValues (copy);
    }

    // The copy is complete before the A/B lock is taken: the two locks are never held together.
    copy.appendChild (abCompare.createStateElement(), nullptr);
    copy.setProperty (stateVersionProperty, currentStateVersion, nullptr);
    copy.setProperty (savedByProperty, product.version, nullptr);

    if (auto xml = copy.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

void PluginState::restore (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto xml = SafeXml::fromBinary (data, sizeInBytes);

    // Exact comparison: XmlElement::hasTagName ignores case, and a "kelvo_state" root would
    // otherwise become the live tree's type. (The constant, not the live tree: this may run on
    // any thread.)
    if (xml == nullptr || xml->getTagName() != product.stateTag)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return;

    // Versions start at 0; a negative number is damage, not a reason to call the hook
    // two billion times. (JUCE's integer reader overflows on "-2147483648".)
    const auto stored = PlainValue::read (tree.getProperty (stateVersionProperty, 0));
    const auto storedVersion = stored > 0.0 ? (int) juce::jmin (stored, (double) currentStateVersion) : 0;

    for (auto version = storedVersion; version < currentStateVersion; ++version)
        owner.upgradeState (tree, version);

    forEachRanged (processor, [&tree] (juce::RangedAudioParameter& p)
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

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        const juce::ScopedLock sl (stateLock);
        pendingRestore = {}; // this restore is the newer one
        replaceLiveState (tree);
    }
    else
    {
        // JUCE's replaceState clears the undo manager and rebuilds the live tree, so it waits
        // for the message thread. Everything else sees the restored state from now on: the
        // audio thread through the parameters, a save through savedTree.
        {
            const juce::ScopedLock sl (stateLock);
            pendingRestore = tree;
            savedTree = tree.createCopy();
            applyParameterValues (tree);
        }

        // Parameter changes off the message thread tell the host nothing, and the audio thread
        // may be stopped: the restored settings' latency is reported from the message thread.
        owner.restoredOffMessageThread();
        restoreArrived.post();
    }

    abCompare.restore (abElement);
}

void PluginState::finishRestore()
{
    const juce::ScopedLock sl (stateLock);

    if (! pendingRestore.isValid())
        return;

    // The parameters took the restored values when the restore came, and may have moved since
    // (automation, the host's own controls): the tree takes them as they are now, so that
    // replacing the live tree changes no parameter.
    auto tree = std::exchange (pendingRestore, {});
    replaceLiveState (tree, true);
}

// Message thread, under stateLock. With keepCurrentValues the tree first takes the parameters'
// values as they are.
void PluginState::replaceLiveState (juce::ValueTree tree, bool keepCurrentValues)
{
    // A host may change a parameter from its own thread at any moment, also between the values
    // being read into the tree and the replace setting the parameters from it: such an edit is
    // noted and made again after the replace.
    for (int i = 0; i < numEditSlots; ++i)
        editsWhileReplacing[(size_t) i].store (std::numeric_limits<float>::quiet_NaN());

    watchingEdits = true;

    if (keepCurrentValues)
        writeCurrentValues (tree);

    // JUCE's listener calls during the replace come under its own lock; taking stateLock
    // again there would order the two locks both ways. The copy is refreshed once, after.
    {
        const juce::ScopedValueSetter<bool> replacing (replacingLiveState, true);
        parameters.replaceState (tree);
    }

    watchingEdits = false;

    for (int i = 0; i < numEditSlots; ++i)
    {
        const auto edited = editsWhileReplacing[(size_t) i].exchange (std::numeric_limits<float>::quiet_NaN());
        auto* p = processor.getParameters()[i];

        if (! std::isnan (edited) && p != nullptr && p->getValue() != edited)
            p->setValueNotifyingHost (edited);
    }

    savedTree = parameters.state.createCopy();
}

// Sets the parameters as the parameter tree does when it takes a new state: from each "PARAM"
// child in order (with duplicates the last one wins), the default where a value is missing.
void PluginState::applyParameterValues (const juce::ValueTree& tree)
{
    for (const auto& child : tree)
    {
        auto* p = child.hasType (paramType) ? parameters.getParameter (child.getProperty (idProperty).toString()) : nullptr;

        if (p == nullptr)
            continue;

        const auto value = (float) child.getProperty (valueProperty, PlainValue::defaultOf (*p));

        if (value != PlainValue::currentOf (*p))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
}

// Writes the parameters' current plain values into a tree's "PARAM" children as the parameter
// tree's own flush would: only where the stored number differs at float precision, so that a
// saved state keeps its form.
void PluginState::writeCurrentValues (juce::ValueTree& tree) const
{
    for (auto child : tree)
    {
        auto* p = child.hasType (paramType) ? parameters.getParameter (child.getProperty (idProperty).toString()) : nullptr;

        if (p == nullptr)
            continue;

        const auto current = PlainValue::currentOf (*p);
        const auto* stored = child.getPropertyPointer (valueProperty);

        if (stored == nullptr || (float) *stored != current)
            child.setProperty (valueProperty, (double) current, nullptr);
    }
}

// The message thread keeps savedTree in step with the live tree. Parameter values are left
// out: a save takes them from the parameters, so automation costs no copy here.
void PluginState::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == valueProperty && tree.hasType (paramType) && tree.getParent() == parameters.state)
        return;

    refreshSavedTree();
}

void PluginState::refreshSavedTree()
{
    if (replacingLiveState)
        return;

    auto copy = parameters.state.createCopy();
    const juce::ScopedLock sl (stateLock);

    // A restore from another thread is waiting: until the message thread applies it, it is
    // the state, and changes to the tree it replaces are lost with that tree.
    if (! pendingRestore.isValid())
        savedTree = copy;
}

//==============================================================================
float PluginState::getUiScale() const
{
    const auto scale = (float) (double) parameters.state.getProperty (uiScaleProperty, 1.0);
    return std::isfinite (scale) ? scale : 1.0f;
}

void PluginState::setUiScale (float scale)
{
    if (std::isfinite (scale))
        parameters.state.setProperty (uiScaleProperty, (double) scale, nullptr);
}

//==============================================================================
// Undo steps: a gesture that begins while none is open starts a new step; one that begins
// while others are open joins theirs (two knobs moved together undo together). Values are
// written into the tree here, through the undo manager, only while their gesture is open;
// other changes (automation, the audio thread) reach the tree through the parameter tree.
void PluginState::gestureBegan (int parameterIndex)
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
    if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[parameterIndex]))
        if (auto child = findParam (parameters.state, p->paramID); child.isValid())
            if ((float) child.getProperty (valueProperty) != PlainValue::currentOf (*p))
                child.setProperty (valueProperty, (double) PlainValue::currentOf (*p), nullptr);
}

void PluginState::gestureEnded (int parameterIndex)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    openGestures.erase (parameterIndex);
}

// Off the message thread a change is only noted while the live tree is replaced (a host's edit
// on its own thread); on it, a change inside a gesture becomes part of the undo step.
void PluginState::parameterChanged (int parameterIndex, float newValue)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        if (watchingEdits.load() && parameterIndex >= 0 && parameterIndex < numEditSlots)
            editsWhileReplacing[(size_t) parameterIndex].store (newValue);

        return;
    }

    recordUndoValue (parameterIndex);
}

void PluginState::recordUndoValue (int parameterIndex)
{
    if (openGestures.count (parameterIndex) == 0)
        return;

    auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[parameterIndex]);

    if (p == nullptr)
        return;

    // The parameter's own (snapped) value, so the tree holds exactly what the parameter tree
    // would write and does not echo a different value back to the parameter.
    if (auto child = findParam (parameters.state, p->paramID); child.isValid())
        child.setProperty (valueProperty, (double) PlainValue::currentOf (*p), &undoManager);
}

} // namespace kelvo
