#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "kelvo/processor/ABCompare.h"
#include "kelvo/processor/MessageThreadSignal.h"
#include "kelvo/product/ProductInfo.h"

#include <atomic>
#include <memory>
#include <set>

namespace kelvo
{

// What a processor keeps of its settings: the parameter tree with its undo history and the A/B
// slots; the host state saved from them and restored into them; and each gesture on a control
// made an undo step. The processor base owns one and passes it the parameter listener's calls.
//
// Threads: the live state tree and the undo manager belong to the message thread. Hosts may
// save and restore from any thread, so a save reads a copy of the tree that the message thread
// keeps up to date (plus the parameters' atomic values), and a restore made elsewhere sets the
// parameters at once and hands the tree itself to the message thread.
class PluginState : private juce::ValueTree::Listener
{
public:
    // What the state asks of the processor that owns it.
    struct Owner
    {
        virtual ~Owner() = default;
        // Brings a state saved by an older version (fromVersion) a version nearer today's.
        virtual void upgradeState (juce::ValueTree& state, int fromVersion) = 0;
        // A restore off the message thread set the parameters: their latency is not yet reported.
        virtual void restoredOffMessageThread() = 0;
    };

    // Adds the layout's parameters to the processor. The product description and the owner
    // outlive the state.
    PluginState (juce::AudioProcessor& processor,
                 juce::AudioProcessorValueTreeState::ParameterLayout layout,
                 const ProductInfo& product,
                 Owner& owner);
    ~PluginState() override;

    // The host state: written and read on any thread.
    void save (juce::MemoryBlock& destData);
    void restore (const void* data, int sizeInBytes);

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    const juce::AudioProcessorValueTreeState& getParameterTree() const noexcept { return parameters; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    ABCompare& getABCompare() noexcept { return abCompare; }

    // The editor's scale, kept in the state so that it travels with the project.
    float getUiScale() const;
    void setUiScale (float scale);

    // The processor's parameter listener calls, passed on: a value change on any thread, a
    // gesture's start and end (only those on the message thread count).
    void parameterChanged (int parameterIndex, float newValue);
    void gestureBegan (int parameterIndex);
    void gestureEnded (int parameterIndex);

    // Stops a restore waiting for the message thread, and waits for one in progress. Any thread.
    void closeMessageThreadCalls() { restoreArrived.close(); }

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { refreshSavedTree(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { refreshSavedTree(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { refreshSavedTree(); }
    void valueTreeRedirected (juce::ValueTree&) override { refreshSavedTree(); }
    void refreshSavedTree();
    void replaceLiveState (juce::ValueTree tree, bool keepCurrentValues = false);
    void applyParameterValues (const juce::ValueTree& tree);
    void writeCurrentValues (juce::ValueTree& tree) const;
    void finishRestore();
    void recordUndoValue (int parameterIndex);

    juce::AudioProcessor& processor;
    const ProductInfo& product;
    Owner& owner;

    juce::UndoManager undoManager { 30000, 30 };
    std::set<int> openGestures;
    juce::AudioProcessorValueTreeState parameters;
    ABCompare abCompare;

    // Guards savedTree and pendingRestore. Never held together with the A/B store's lock.
    juce::CriticalSection stateLock;
    juce::ValueTree savedTree;       // copy of the live tree for saving; never written once published
    juce::ValueTree pendingRestore;  // a restore from another thread, waiting for the message thread
    bool replacingLiveState = false; // message thread

    // While the message thread replaces the live tree, a host's edit on another thread could be
    // set back by the replace: it is kept here (normalised; NaN for none) and applied again after.
    std::atomic<bool> watchingEdits { false };
    std::unique_ptr<std::atomic<float>[]> editsWhileReplacing;
    int numEditSlots = 0;

    // Posted by a restore made off the message thread. Declared last, so that it is gone before
    // anything its call uses.
    MessageThreadSignal restoreArrived { [this] { finishRestore(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginState)
};

} // namespace kelvo
