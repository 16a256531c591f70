#pragma once

#include "kelvo/processor/KelvoProcessor.h"
#include "ploom/engine/HitDisplayFeed.h"
#include "ploom/engine/ListenMonitor.h"
#include "ploom/plugin/PloomParameters.h"
#include "ploom/engine/ShaperSettings.h"
#include "ploom/engine/TransientEngine.h"

namespace ploom
{

class PloomProcessor : public kelvo::KelvoProcessor,
                       private TransientEngine::Listener
{
public:
    PloomProcessor();
    ~PloomProcessor() override;

    // The layout of the parameter table; typed pointers to the parameters go to typed.
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout (PloomParameters* typed = nullptr);
    static std::vector<kelvo::FactoryPreset> createFactoryPresets();

    // Defined with the editor (ploom/editor/PloomEditor.cpp): the plug-in includes no editor code.
    juce::AudioProcessorEditor* createEditor() override;

    // The product's parameters, typed: what editors attach to, without a look-up by ID.
    const PloomParameters& getTypedParameters() const noexcept { return params; }

    // The hit screen's source of sweep frames (read on the message thread).
    HitDisplayFeed& getHitDisplayFeed() noexcept { return hitDisplayFeed; }

    // Whether the host offers a key input at all (the standalone application does not).
    bool offersKeyInput() const { return getBusCount (true) > 1; }
    // Whether the host feeds the key input now (enabled, with channels, connected).
    bool hasKeyInput() const { return hasSidechain(); }
    // Key is "External" but there is no key input: the detector hears the main input.
    bool isKeyInputMissing() const;
    // Key is "External" and the key input has carried nothing but digital silence since
    // playback started: nothing routed to it in an LV2 host, or a silent key track.
    bool isKeySignalMissing() const;

    // Listen: the output is what the detector hears (the key after the focus filters), aligned
    // with the latency, faded in and out over 20 ms. A monitor, like Delta: not a parameter,
    // not saved, off when a project loads.
    std::atomic<bool> listenOn { false };

protected:
    void prepareDsp (double sampleRate, int maximumBlockSize) override;
    void processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) override;
    void resetDsp() override;
    int getDspLatency() const override;
    void processMonitor (juce::AudioBuffer<float>& main) override;

private:
    // Fills typed while the base is constructed from the layout.
    explicit PloomProcessor (PloomParameters&& typed);

    const PloomParameters params;

    // Plain parameter values for the engine, one atomic load each.
    ShaperSettings readSettings() const noexcept;

    void engineChunkProcessed (const TransientEngine::ChunkValues&) noexcept override;
    bool listenWanted() const noexcept;

    TransientEngine engine;
    HitDisplayFeed hitDisplayFeed;
    ListenMonitor listenMonitor;
    bool listenThisBlock = false, dspRan = false; // audio thread

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PloomProcessor)
};

} // namespace ploom
