/*
 * Connects the parameters, the audio engine and the hit screen's data feed. The constructor caches
 * typed pointers to the parameters; each block then copies their values into one ShaperSettings,
 * lets the engine react to a new lookahead, and runs it. The engine reports back through
 * engineChunkProcessed(), which passes levels, gain and hits on to hitDisplayFeed.
 */
#include "ploom/PloomProcessor.h"

#include "kelvo/ui/ForcedSkin.h"
#include "ploom/PloomEditor.h"

namespace ploom
{

PloomProcessor::PloomProcessor()
    : kelvo::KelvoProcessor (createLayout(), "Ploom", createFactoryPresets())
{
    attack = parameter<juce::AudioParameterFloat> ("attack");
    sustain = parameter<juce::AudioParameterFloat> ("sustain");
    speed = parameter<juce::AudioParameterFloat> ("speed");
    length = parameter<juce::AudioParameterFloat> ("length");
    mix = parameter<juce::AudioParameterFloat> ("mix");
    output = parameter<juce::AudioParameterFloat> ("output");
    lookahead = parameter<juce::AudioParameterFloat> ("lookahead");
    clip = parameter<juce::AudioParameterBool> ("clip");
    clipGuard = parameter<juce::AudioParameterBool> ("clipGuard");
}

PloomProcessor::~PloomProcessor() = default;

// Looks up a parameter by id and checks its type. An unknown id and a wrong type both give null,
// which the jassert reports in debug builds only.
template <typename ParameterType>
ParameterType* PloomProcessor::parameter (const char* id)
{
    auto* p = dynamic_cast<ParameterType*> (getParameterTree().getParameter (id));
    jassert (p != nullptr);
    return p;
}

juce::AudioProcessorEditor* PloomProcessor::createEditor()
{
    // The product has one look: the settings menu offers no skin choice.
    kelvo::forcedSkin = kelvo::Skin::night;
    return new PloomEditor (*this);
}

ShaperSettings PloomProcessor::readSettings() const noexcept
{
    ShaperSettings s;
    s.attack = attack->get();
    s.sustain = sustain->get();
    s.speedMs = speed->get();
    s.lengthMs = length->get();
    s.mix = mix->get();
    s.outputDb = output->get();
    s.lookaheadMs = lookahead->get();
    s.softClip = clip->get();
    s.clipGuard = clipGuard->get();
    return s;
}

void PloomProcessor::prepareDsp (double sampleRate, int maximumBlockSize)
{
    engine.prepare (sampleRate, maximumBlockSize, readSettings());
    hitDisplayFeed.prepare (sampleRate);
    // The latency is read only after the engine has been prepared with the current settings.
    setDspLatency (engine.getLatency());
}

void PloomProcessor::processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*)
{
    // One copy serves both engine calls, so they see the same lookahead even if a parameter moves
    // in between.
    const auto settings = readSettings();

    if (engine.updateLookahead (settings, isFirstBlock()))
        setDspLatency (engine.getLatency());

    engine.process (main, settings, isFirstBlock(), this);
}

void PloomProcessor::engineChunkProcessed (const TransientEngine::ChunkValues& v) noexcept
{
    hitDisplayFeed.process (v.inputPeak, v.gainDb, v.hit, v.outputPeak, v.numSamples);
}

void PloomProcessor::resetDsp()
{
    engine.reset (readSettings());
}

// Asks for the latency that belongs to the lookahead parameter's value at this moment.
int PloomProcessor::getDspLatency() const
{
    return engine.getLatencyFor (lookahead->get());
}

} // namespace ploom

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ploom::PloomProcessor();
}
