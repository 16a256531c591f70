#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "kelvo/dsp/LevelMeterSource.h"
#include "kelvo/params/SettingsRecord.h"
#include "kelvo/presets/FactoryPreset.h"
#include "kelvo/presets/PresetManager.h"
#include "kelvo/processor/ABCompare.h"
#include "kelvo/processor/MessageThreadSignal.h"
#include "kelvo/processor/OutputStage.h"
#include "kelvo/processor/PluginState.h"
#include "kelvo/processor/SidechainInput.h"
#include "kelvo/product/ProductInfo.h"

#include <atomic>

namespace kelvo
{

// Construction options of the processor base.
struct KelvoProcessorOptions
{
    bool sidechain = false;    // adds an inactive stereo "Sidechain" input
    bool monoToStereo = false; // also accepts a mono input with a stereo output
    // The product's layout already holds "bypass" (made by makeBypassParameter()), so that
    // parameters added in a later version can follow it without moving it.
    bool bypassInLayout = false;
};

// Base of every product processor: owns the plug-in's state (parameters, undo, A/B, the host
// state: PluginState), the presets and the shared output stage, and calls the product's hooks
// from the audio callbacks.
//
// Threads: the audio thread never tells the host about latency itself: it publishes the value,
// and the message thread reports it.
class KelvoProcessor : public juce::AudioProcessor,
                       private juce::AudioProcessorListener
{
public:
    using Options = KelvoProcessorOptions;

    // The framework's "bypass" parameter, for a layout that places it itself.
    static std::unique_ptr<juce::AudioParameterBool> makeBypassParameter();

    KelvoProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                    ProductInfo product,
                    std::vector<FactoryPreset> factoryPresets,
                    Options options = {});

    // This build's product description with another preset folder (test products keep their
    // presets apart from the real one's).
    KelvoProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                    const juce::String& presetFolder,
                    std::vector<FactoryPreset> factoryPresets,
                    Options options = {});
    ~KelvoProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    void reset() override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    bool hasEditor() const override { return true; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool supportsMPE() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    //==============================================================================
    // Services for products and editors.
    void setDspLatency (int samples);
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return pluginState.getParameterTree(); }
    double getSampleRateValue() const noexcept { return currentSampleRate; }
    bool isFirstBlock() const noexcept { return outputStage.isFirstBlock(); }
    // During processDsp: whether the current run starts after silence (see startsAfterSilence),
    // so the product starts its detectors at rest rather than primed from the first audio.
    bool runStartsAfterSilence() const noexcept { return blockStartsAfterSilence; }
    const ProductInfo& getProductInfo() const noexcept { return product; }
    const juce::String& getProductName() const noexcept { return product.presetFolder; }
    const std::vector<FactoryPreset>& getFactoryPresets() const noexcept { return factoryPresets; }
    juce::UndoManager& getUndoManager() noexcept { return pluginState.getUndoManager(); }
    PresetManager& getPresetManager() noexcept { return presetManager; }
    ABCompare& getABCompare() noexcept { return pluginState.getABCompare(); }

    // Settings records ("SNAPSHOT"): the parameters except "bypass", as A/B slots, user
    // presets and the Default preset store them (SettingsRecord).
    juce::ValueTree captureSettings() { return SettingsRecord::capture (getParameterTree()); }
    void applySettings (const juce::ValueTree& record) { SettingsRecord::apply (getParameterTree(), record); }
    void resetToDefaults() { SettingsRecord::resetToDefaults (getParameterTree()); }

    // The editor's scale, kept in the state so that it travels with the project.
    float getUiScale() const { return pluginState.getUiScale(); }
    void setUiScale (float scale) { pluginState.setUiScale (scale); }

    std::atomic<bool> deltaOn { false };
    std::atomic<bool> matchOn { false };

    // Whether the host connected every input (an LV2 host may leave the optional sidechain
    // ports unconnected): without it the sidechain counts as absent. Set by the LV2 wrapper.
    std::atomic<bool> inputsConnected { true };

    // Whether the host feeds the sidechain: its bus enabled with channels, and connected.
    bool hasSidechain() const;
    // Whether the sidechain has carried anything but digital silence since playback started
    // (the processor prepared, or the host's transport started). An LV2 host feeds a sidechain
    // that nothing is routed to with silence: this is all the plug-in can tell of it.
    bool sidechainHeard() const noexcept { return sidechainInput.heard(); }

    // Every run starts after silence: set by an offline renderer of files, before whose first
    // sample there is nothing. In a host it stays off, and a run counts as starting after
    // silence only when the host plays from the start of its timeline (position 0 or earlier);
    // anywhere else playback may begin in the middle of a note.
    std::atomic<bool> startsAfterSilence { false };

    // The Match chip: sets Match and ends a running equal-loudness compare.
    void setMatchOn (bool shouldBeOn);

    // Alt-click on the bypass chip: bypass with Match on for a fair comparison, and back.
    // Returns whether the compare is now active. Message thread.
    bool toggleLoudnessCompare();

    LevelMeterSource& getOutputMeter() noexcept { return outputMeter; }
    float getMatchGainDb() const noexcept { return outputStage.getMatchGainDb(); }

protected:
    //==============================================================================
    // Product hooks.
    virtual void prepareDsp (double sampleRate, int maximumBlockSize) = 0;
    virtual void processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) = 0;
    virtual void resetDsp() = 0;
    virtual bool renderDry (juce::AudioBuffer<float>& dry, int numChannels, int numSamples);
    virtual void processBypassed (juce::AudioBuffer<float>& main);
    virtual void upgradeState (juce::ValueTree& state, int fromVersion);
    virtual int getDspLatency() const { return -1; }
    // After the output stage, before the meter: a product's monitor (what its detector hears,
    // say) may replace what the block would play. Audio thread.
    virtual void processMonitor (juce::AudioBuffer<float>& main) { juce::ignoreUnused (main); }

    // Stops the calls this processor asks of the message thread, waiting for one in progress.
    // A host may delete a plug-in on another thread than its message thread, so a product's
    // destructor calls this first, before any of its own members are gone (the calls reach the
    // product's hooks). Any thread.
    void closeMessageThreadCalls();

    // The millisecond clock the output stage uses to notice pauses and resets in a running
    // stream. Tests that simulate time override it.
    virtual juce::uint32 currentMilliseconds() const { return juce::Time::getMillisecondCounter(); }

private:
    //==============================================================================
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    void processorLayoutsChanged() override;

    // Tells the host the latency the product wants. Message thread.
    void reportLatency();

    static BusesProperties makeBuses (Options);
    static juce::AudioProcessorValueTreeState::ParameterLayout withBypass (juce::AudioProcessorValueTreeState::ParameterLayout, Options);
    // The host's timeline position in samples while it plays, else -1; playing while the host
    // says it plays, playingFromStart when it plays at position 0 or earlier.
    juce::int64 readTimelinePosition (bool& playing, bool& playingFromStart);

    // The product's hooks as the output stage calls them.
    struct StageHooks : OutputStage::Product
    {
        explicit StageHooks (KelvoProcessor& p) : owner (p) {}
        void processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* side) override { owner.processDsp (main, side); }
        void resetDsp() override { owner.resetDsp(); }
        bool renderDry (juce::AudioBuffer<float>& dry, int c, int n) override { return owner.renderDry (dry, c, n); }
        void processBypassed (juce::AudioBuffer<float>& main) override { owner.processBypassed (main); }
        int getDspLatency() const override { return owner.getDspLatency(); }
        KelvoProcessor& owner;
    };

    // The processor's hooks as the state calls them.
    struct StateHooks : PluginState::Owner
    {
        explicit StateHooks (KelvoProcessor& p) : owner (p) {}
        void upgradeState (juce::ValueTree& tree, int fromVersion) override { owner.upgradeState (tree, fromVersion); }
        // Parameter changes off the message thread tell the host nothing, and the audio thread
        // may be stopped: the restored settings' latency is reported from the message thread.
        void restoredOffMessageThread() override { owner.latencyChanged.raise(); }
        KelvoProcessor& owner;
    };

    //==============================================================================
    static ProductInfo withPresetFolder (const juce::String& presetFolder);

    const Options options;
    const ProductInfo product;
    const std::vector<FactoryPreset> factoryPresets;
    StateHooks stateHooks { *this };
    PluginState pluginState;
    juce::AudioParameterBool* bypassParameter = nullptr;
    PresetManager presetManager;

    LevelMeterSource outputMeter;
    SidechainInput sidechainInput;
    OutputStage outputStage;
    StageHooks stageHooks { *this };
    bool compareActive = false, compareSavedMatch = false;

    std::atomic<int> publishedLatency { 0 }; // what the host should be told, from the audio thread
    std::atomic<bool> resetRequested { false };

    bool blockStartsAfterSilence = false; // audio thread
    double currentSampleRate = 44100.0;
    std::atomic<bool> prepared { false };
    std::atomic<bool> preparing { false };

    // Held through prepareToPlay and while the message thread reports latency, so that a
    // report never reads what a prepare on another thread is writing. The message thread only
    // tries it: it never waits for a prepare.
    juce::CriticalSection latencyReportLock;

    // Raised by the audio thread when it publishes a new latency, and by a restore made off the
    // message thread. Declared last, so that it is gone before anything its call uses.
    MessageThreadSignal latencyChanged { [this] { reportLatency(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoProcessor)
};

} // namespace kelvo
