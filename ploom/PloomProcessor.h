/*
 * Declares the processor that joins the shared base class to this plug-in's engine. The engine
 * calls back through the privately inherited Listener, so outside code cannot use the processor as
 * one. Levels flow from the engine into hitDisplayFeed, which the hit screen drains.
 */
#pragma once

#include "kelvo/processor/KelvoProcessor.h"
#include "ploom/HitDisplayFeed.h"
#include "ploom/ShaperSettings.h"
#include "ploom/TransientEngine.h"

namespace ploom
{

class PloomProcessor : public kelvo::KelvoProcessor,
                       private TransientEngine::Listener
{
public:
    PloomProcessor();
    ~PloomProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();
    static std::vector<kelvo::FactoryPreset> createFactoryPresets();

    juce::AudioProcessorEditor* createEditor() override;

    // The hit screen's source of sweep frames (read on the message thread).
    HitDisplayFeed& getHitDisplayFeed() noexcept { return hitDisplayFeed; }

protected:
    void prepareDsp (double sampleRate, int maximumBlockSize) override;
    void processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain) override;
    void resetDsp() override;
    int getDspLatency() const override;

private:
    template <typename ParameterType>
    ParameterType* parameter (const char* id);

    // Borrowed pointers: the parameters belong to the AudioProcessor base. They start as null and
    // are filled in the constructor body. readSettings() uses them without a check, so each id
    // looked up there must exist with the matching type.
    juce::AudioParameterFloat* attack = nullptr;
    juce::AudioParameterFloat* sustain = nullptr;
    juce::AudioParameterFloat* speed = nullptr;
    juce::AudioParameterFloat* length = nullptr;
    juce::AudioParameterFloat* mix = nullptr;
    juce::AudioParameterFloat* output = nullptr;
    juce::AudioParameterFloat* lookahead = nullptr;
    juce::AudioParameterBool* clip = nullptr;
    juce::AudioParameterBool* clipGuard = nullptr;

    // Plain parameter values for the engine, one atomic load each.
    ShaperSettings readSettings() const noexcept;

    void engineChunkProcessed (const TransientEngine::ChunkValues&) noexcept override;

    TransientEngine engine;
    HitDisplayFeed hitDisplayFeed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PloomProcessor)
};

} // namespace ploom
