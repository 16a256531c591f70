#pragma once

#include "kelvo/processor/KelvoProcessor.h"
#include "ploom/engine/HitDisplayFeed.h"
#include "ploom/engine/PloomParameters.h"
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

    // Defined with the editor (ploom/editor/PloomEditor.cpp): the engine includes no editor code.
    juce::AudioProcessorEditor* createEditor() override;

    // The hit screen's source of sweep frames (read on the message thread).
    HitDisplayFeed& getHitDisplayFeed() noexcept { return hitDisplayFeed; }

protected:
    void prepareDsp (double sampleRate, int maximumBlockSize) override;
    void processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) override;
    void resetDsp() override;
    int getDspLatency() const override;

private:
    // Fills typed while the base is constructed from the layout.
    explicit PloomProcessor (PloomParameters&& typed);

    const PloomParameters params;

    // Plain parameter values for the engine, one atomic load each.
    ShaperSettings readSettings() const noexcept;

    void engineChunkProcessed (const TransientEngine::ChunkValues&) noexcept override;

    TransientEngine engine;
    HitDisplayFeed hitDisplayFeed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PloomProcessor)
};

} // namespace ploom
