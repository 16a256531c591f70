#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "kelvo/presets/FactoryPreset.h"
#include "kelvo/presets/PresetManager.h"
#include "kelvo/processor/ABCompare.h"

#include <atomic>
#include <set>

namespace kelvo
{

// Construction options of the processor base.
struct KelvoProcessorOptions
{
    bool sidechain = false;    // adds an inactive stereo "Sidechain" input
    bool monoToStereo = false; // also accepts a mono input with a stereo output
};

// Base of every product processor: owns the parameter tree, the undo history and the
// shared output stage, and calls the product's hooks from the audio callbacks.
class KelvoProcessor : public juce::AudioProcessor,
                       private juce::AudioProcessorListener
{
public:
    using Options = KelvoProcessorOptions;

    KelvoProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                    const juce::String& productName,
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
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    double getSampleRateValue() const noexcept { return currentSampleRate; }
    bool isFirstBlock() const noexcept { return firstBlock; }
    const juce::String& getProductName() const noexcept { return productName; }
    const std::vector<FactoryPreset>& getFactoryPresets() const noexcept { return factoryPresets; }
    juce::UndoManager& getUndoManager() noexcept { return undoManager; }
    PresetManager& getPresetManager() noexcept { return presetManager; }
    ABCompare& getABCompare() noexcept { return abCompare; }

    // Settings records ("SNAPSHOT"): the parameters except "bypass", as A/B slots, user
    // presets and the Default preset store them. The static forms serve the preset manager
    // and the A/B store, which see only the parameter tree.
    static juce::ValueTree captureSettings (juce::AudioProcessorValueTreeState&);
    static void applySettings (juce::AudioProcessorValueTreeState&, const juce::ValueTree& record);
    static void resetToDefaults (juce::AudioProcessorValueTreeState&);
    juce::ValueTree captureSettings() { return captureSettings (parameters); }
    void applySettings (const juce::ValueTree& record) { applySettings (parameters, record); }
    void resetToDefaults() { resetToDefaults (parameters); }

    // The editor's scale, kept in the state so that it travels with the project.
    float getUiScale() const;
    void setUiScale (float scale);

    std::atomic<bool> deltaOn { false };
    std::atomic<bool> matchOn { false };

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

    bool firstBlock = true;

private:
    //==============================================================================
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    void recordUndoValue (int parameterIndex);

    static BusesProperties makeBuses (Options);
    static juce::AudioProcessorValueTreeState::ParameterLayout withBypass (juce::AudioProcessorValueTreeState::ParameterLayout);
    static void sanitise (juce::AudioBuffer<float>&);

    //==============================================================================
    juce::UndoManager undoManager { 30000, 30 };
    std::set<int> openGestures;
    juce::AudioProcessorValueTreeState parameters;
    juce::AudioParameterBool* bypassParameter = nullptr;
    const Options options;
    const juce::String productName;
    const std::vector<FactoryPreset> factoryPresets;
    PresetManager presetManager;
    ABCompare abCompare;

    juce::AudioBuffer<float> dryBuffer, productDryBuffer, sidechainScratch;

    int latency = 0;
    std::atomic<bool> resetRequested { false };
    double currentSampleRate = 44100.0;
    std::atomic<bool> prepared { false };
    std::atomic<bool> preparing { false };

    friend class KelvoProcessorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoProcessor)
};

} // namespace kelvo
