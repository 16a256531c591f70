/*
 * Connects the engine to the plugin framework. For a block, processDsp takes one snapshot of the
 * parameters and runs the engine, which calls back engineChunkProcessed for each chunk to feed the
 * hit display and the listen monitor; processMonitor then lays the monitor over the output. The
 * two halves share listenThisBlock and dspRan, so processMonitor has to come second.
 */
#include "ploom/plugin/PloomProcessor.h"


namespace ploom
{

namespace
{
kelvo::KelvoProcessor::Options processorOptions()
{
    kelvo::KelvoProcessor::Options options;
    // The key input: hosts offer it as an optional bus. The standalone application has no
    // second input to offer, so there the detector always hears the main input.
    options.sidechain = juce::PluginHostType::getPluginLoadedAs() != juce::AudioProcessor::wrapperType_Standalone;
    options.bypassInLayout = true;
    return options;
}
} // namespace

// The temporary lives until the delegated constructor returns, so createLayout can fill it before
// params exists.
PloomProcessor::PloomProcessor() : PloomProcessor (PloomParameters {}) {}

// The base is built first, from the layout, which fills typed; params copies it afterwards.
PloomProcessor::PloomProcessor (PloomParameters&& typed)
    : kelvo::KelvoProcessor (createLayout (&typed), kelvo::productOfThisBuild(), createFactoryPresets(), processorOptions()),
      params (typed)
{
}

bool PloomProcessor::isKeyInputMissing() const
{
    return params.key->getIndex() == 1 && ! hasKeyInput();
}

bool PloomProcessor::isKeySignalMissing() const
{
    return params.key->getIndex() == 1 && hasKeyInput() && ! sidechainHeard();
}

PloomProcessor::~PloomProcessor()
{
    // Done here because the members are destroyed before the base's destructor runs.
    closeMessageThreadCalls(); // they reach getDspLatency, which reads the members going now
}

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
    s.focusLowHz = params.focusLow->get();
    s.focusHighHz = params.focusHigh->get();
    s.externalKey = params.key->getIndex() == 1;
    s.stereo = (StereoMode) params.stereo->getIndex();
    return s;
}

void PloomProcessor::prepareDsp (double sampleRate, int maximumBlockSize)
{
    // Comes first: getLatencyFor needs the sample rate and clip latency that prepare stores.
    engine.prepare (sampleRate, maximumBlockSize, readSettings());
    hitDisplayFeed.prepare (sampleRate);
    listenMonitor.prepare (sampleRate, maximumBlockSize, engine.getLatencyFor (ParameterTable::lookahead.maximum));
    setDspLatency (engine.getLatency());
}

void PloomProcessor::processDsp (juce::AudioBuffer<float>& main, juce::AudioBuffer<float>* sidechain)
{
    const auto settings = readSettings();

    // Runs before process so that this block already uses the new delay. At 48 kHz a lookahead of
    // 5 ms gives 240 samples, plus the clip stage's latency.
    if (engine.updateLookahead (settings, isFirstBlock()))
        setDspLatency (engine.getLatency());

    // Stored so that processMonitor acts on the same answer even if the switch moves in between.
    listenThisBlock = listenWanted();
    engine.setKeepHeard (listenMonitor.wantsHeard (listenThisBlock));
    engine.process (main, sidechain, settings, isFirstBlock(), this, runStartsAfterSilence());
    dspRan = true;
}

void PloomProcessor::engineChunkProcessed (const TransientEngine::ChunkValues& v) noexcept
{
    // The values point into buffers the engine reuses for the next chunk, so they are consumed
    // during the call.
    hitDisplayFeed.process (v.inputPeak, v.gainDb, v.hit, v.outputPeak, v.numSamples);

    if (v.heard != nullptr)
        listenMonitor.keep (v.heard, v.heardChannels, v.offset, v.numSamples);
}

void PloomProcessor::processMonitor (juce::AudioBuffer<float>& main)
{
    // If processDsp did not run, listenThisBlock is left from an earlier block, so the switch is
    // read again.
    const auto on = dspRan ? listenThisBlock : listenWanted();

    if (on || listenMonitor.isAudible())
    {
        if (! dspRan)
            listenMonitor.forget();

        listenMonitor.apply (main, on, engine.getLatency());
    }

    dspRan = false;
}

bool PloomProcessor::listenWanted() const noexcept
{
    // Bypass wins: Listen fades out while the effect fades to dry.
    return listenOn.load (std::memory_order_relaxed) && getBypassParameter()->getValue() < 0.5f;
}

void PloomProcessor::resetDsp()
{
    engine.reset (readSettings());
    listenMonitor.reset();
}

int PloomProcessor::getDspLatency() const
{
    // Computed from the parameter and the engine's atomics, without touching the delay line the
    // audio thread changes.
    return engine.getLatencyFor (params.lookahead->get());
}

} // namespace ploom

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ploom::PloomProcessor();
}
