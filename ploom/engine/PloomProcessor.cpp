/*
 * Connects the plug-in's callbacks to the engine. Each block takes one snapshot of the parameters,
 * lets the engine adjust its lookahead, and then processes the audio in place. The engine reports
 * its activity back through the listener callback, which passes it to the feed the hit screen
 * reads.
 */
#include "ploom/engine/PloomProcessor.h"


namespace ploom
{

// The temporary lives until the delegated constructor has finished, so the layout can write its
// pointers there before params exists.
PloomProcessor::PloomProcessor() : PloomProcessor (PloomParameters {}) {}

// The base is built first, from the layout, which fills typed; params copies it afterwards.
PloomProcessor::PloomProcessor (PloomParameters&& typed)
    : kelvo::KelvoProcessor (createLayout (&typed), kelvo::productOfThisBuild(), createFactoryPresets()),
      params (typed)
{
}

PloomProcessor::~PloomProcessor() = default;

ShaperSettings PloomProcessor::readSettings() const noexcept
{
    ShaperSettings s;
    s.attack = params.attack->get();
    s.sustain = params.sustain->get();
    s.speedMs = params.speed->get();
    s.lengthMs = params.length->get();
    s.mix = params.mix->get();
    s.outputDb = params.output->get();
    s.lookaheadMs = params.lookahead->get();
    s.softClip = params.clip->get();
    s.clipGuard = params.clipGuard->get();
    return s;
}

void PloomProcessor::prepareDsp (double sampleRate, int maximumBlockSize)
{
    // The engine goes first, as the latency reported below is read from it.
    engine.prepare (sampleRate, maximumBlockSize, readSettings());
    hitDisplayFeed.prepare (sampleRate);
    setDspLatency (engine.getLatency());
}

void PloomProcessor::processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>*)
{
    // One snapshot serves both calls below, so the lookahead and the processing agree even if a
    // parameter moves meanwhile.
    const auto settings = readSettings();

    if (engine.updateLookahead (settings, isFirstBlock()))
        setDspLatency (engine.getLatency());

    engine.process (main, settings, isFirstBlock(), this, runStartsAfterSilence());
}

void PloomProcessor::engineChunkProcessed (const TransientEngine::ChunkValues& v) noexcept
{
    hitDisplayFeed.process (v.inputPeak, v.gainDb, v.hit, v.outputPeak, v.numSamples);
}

// The display feed is left alone: its partial frame and followers carry on.
void PloomProcessor::resetDsp()
{
    engine.reset (readSettings());
}

// Answers for the parameter's value now, which may be newer than the last block's.
int PloomProcessor::getDspLatency() const
{
    return engine.getLatencyFor (params.lookahead->get());
}

} // namespace ploom

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ploom::PloomProcessor();
}
