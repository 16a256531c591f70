/*
 * Connects a product's DSP hooks to the JUCE plug-in callbacks. Each audio block is cleaned up,
 * paired with its sidechain, handed with a snapshot of the switches to outputStage, which reaches
 * the product through stageHooks, and then metered. Latency takes a separate route: the audio side
 * stores it in publishedLatency and raises latencyChanged, and reportLatency passes it to the
 * host. prepareToPlay has to run before the first block, and it reports latency directly under
 * latencyReportLock. Saving, restoring and parameter gestures are forwarded to pluginState.
 */
#include "kelvo/processor/KelvoProcessor.h"

#include "kelvo/dsp/InputSanitiser.h"

namespace kelvo
{

// Members are built in the order the header declares them: stateHooks before pluginState, which
// takes it, and pluginState before bypassParameter, which is looked up in its tree. The later
// initialisers read the members product and factoryPresets, because the arguments have been moved
// from.
KelvoProcessor::KelvoProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                                ProductInfo productInfo,
                                std::vector<FactoryPreset> presets,
                                Options opts)
    : juce::AudioProcessor (makeBuses (opts)),
      options (opts),
      product (std::move (productInfo)),
      factoryPresets (std::move (presets)),
      pluginState (*this, withBypass (std::move (layout), opts), product, stateHooks),
      bypassParameter (dynamic_cast<juce::AudioParameterBool*> (pluginState.getParameterTree().getParameter (SettingsRecord::bypassId))),
      presetManager (pluginState.getParameterTree(), product, factoryPresets)
{
    // Fails in debug builds if bypassInLayout is set but the layout holds no boolean parameter
    // with the bypass ID. The audio callbacks use this pointer without a check.
    jassert (bypassParameter != nullptr);
    addListener (this);
    // The base class constructor cannot reach this override, so the initial layout is passed on by
    // hand.
    processorLayoutsChanged();
}

KelvoProcessor::KelvoProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                                const juce::String& presetFolder,
                                std::vector<FactoryPreset> presets,
                                Options opts)
    : KelvoProcessor (std::move (layout), withPresetFolder (presetFolder), std::move (presets), opts)
{
}

// Only the folder differs from the build's own description, so getName() is unchanged while
// getProductName(), which returns the folder, follows it.
ProductInfo KelvoProcessor::withPresetFolder (const juce::String& presetFolder)
{
    auto info = productOfThisBuild();
    info.presetFolder = presetFolder;
    return info;
}

KelvoProcessor::~KelvoProcessor()
{
    closeMessageThreadCalls(); // a product that has no hooks to protect may leave it to this
    removeListener (this);
}

// Runs a second time from the base destructor when a product's destructor has already called it,
// so both close() calls have to accept being repeated.
void KelvoProcessor::closeMessageThreadCalls()
{
    latencyChanged.close();
    pluginState.closeMessageThreadCalls();
}

void KelvoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    pluginState.save (destData);
}

void KelvoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    pluginState.restore (data, sizeInBytes);
}

// Static and fed from the argument, because it runs for the base class initialiser, before the
// options member exists. The sidechain is added last and is therefore input bus 1, the index the
// other methods use.
juce::AudioProcessor::BusesProperties KelvoProcessor::makeBuses (Options opts)
{
    auto buses = BusesProperties()
                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    if (opts.sidechain)
        buses = buses.withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);

    return buses;
}

std::unique_ptr<juce::AudioParameterBool> KelvoProcessor::makeBypassParameter()
{
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { SettingsRecord::bypassId, 1 }, "Bypass", false);
}

juce::AudioProcessorValueTreeState::ParameterLayout
    KelvoProcessor::withBypass (juce::AudioProcessorValueTreeState::ParameterLayout layout, Options opts)
{
    // Added after the product's own parameters, so their indices do not shift. A layout that
    // already holds the ID must not get it twice.
    if (! opts.bypassInLayout)
        layout.add (makeBypassParameter());

    return layout;
}

//==============================================================================
const juce::String KelvoProcessor::getName() const
{
    return product.name;
}

bool KelvoProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto mainOut = layout.getMainOutputChannelSet();

    if (mainOut != juce::AudioChannelSet::mono() && mainOut != juce::AudioChannelSet::stereo())
        return false;

    const auto mainIn = layout.getMainInputChannelSet();

    // Input and output must match, except that mono to stereo passes with monoToStereo set. Stereo
    // to mono is refused in either case.
    if (mainIn != mainOut
        && ! (options.monoToStereo && mainIn == juce::AudioChannelSet::mono() && mainOut == juce::AudioChannelSet::stereo()))
        return false;

    if (layout.inputBuses.size() > 1)
    {
        const auto side = layout.getChannelSet (true, 1);

        if (! side.isDisabled() && side != juce::AudioChannelSet::mono() && side != juce::AudioChannelSet::stereo())
            return false;
    }

    return true;
}

void KelvoProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // While this is held, a reportLatency on another thread fails its try-lock and returns,
    // leaving the report to this method.
    const juce::ScopedLock reportLock (latencyReportLock);
    preparing = true;

    const auto maxBlock = juce::jmax (1, maximumBlockSize);
    const auto n = getBusCount (false) > 0 ? getChannelCountOfBus (false, 0) : 0;

    if (options.monoToStereo)
        sidechainInput.prepare (maxBlock);

    // Comes before prepareDsp, because a product may call setDspLatency from there and that goes
    // straight to the stage.
    outputStage.prepare (sampleRate, maxBlock, n, bypassParameter->get(), deltaOn.load());
    currentSampleRate = sampleRate;

    prepareDsp (sampleRate, maxBlock);

    // Hosts read the latency as soon as prepare returns: tell them now, not via the message thread.
    if (const auto announced = publishedLatency.load(); announced != getLatencySamples())
        setLatencySamples (announced);

    // From here on a latency change, even one made by resetDsp below, goes through latencyChanged
    // again, and reportLatency may ask the product for its wish.
    preparing = false;
    prepared = true;
    sidechainInput.restart();

    resetDsp();

    // Drops a host reset requested before or during the prepare, since everything has just been
    // reset.
    resetRequested = false;
    outputStage.reset();
}

void KelvoProcessor::releaseResources()
{
    prepared = false;
}

double KelvoProcessor::getTailLengthSeconds() const
{
    // The tail is the latency alone: 480 samples at 48000 Hz give 0.01 s.
    return currentSampleRate > 0.0 ? getLatencySamples() / currentSampleRate : 0.0;
}

void KelvoProcessor::reset()
{
    // Only leaves a flag; the next processBlock takes it, so the reset happens between blocks on
    // the audio thread. Several requests before that block count as one.
    resetRequested = true;
}

juce::AudioProcessorParameter* KelvoProcessor::getBypassParameter() const
{
    return bypassParameter;
}

void KelvoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();

    // Output channels without an input of their own may hold leftovers. With mono in, stereo out
    // and no sidechain, channel 1 is cleared; with a mono sidechain there are two inputs, and
    // channel 1 is left alone because it carries the sidechain.
    if (! buffer.hasBeenCleared())
        for (auto ch = getTotalNumInputChannels(); ch < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
            buffer.clear (ch, 0, numSamples);

    auto main = getBusBuffer (buffer, false, 0);

    auto* sidechain = sidechainInput.find (buffer, inputsConnected.load (std::memory_order_relaxed));

    if (getMainBusNumInputChannels() == 1 && main.getNumChannels() == 2)
    {
        // In JUCE's shared buffer a mono main input puts the sidechain's first channel at index 1,
        // just where the copy below writes, so this has to come first.
        sidechainInput.copyAside (numSamples);

        if (numSamples > 0 && ! buffer.hasBeenCleared())
            main.copyFrom (1, 0, main, 0, 0, numSamples);
    }

    sanitiseInput (main);

    if (sidechain != nullptr)
        sanitiseInput (*sidechain);

    OutputStage::Block block;
    block.bypass = bypassParameter->get();
    block.delta = deltaOn.load();
    block.match = matchOn.load();
    // The exchange takes and clears the request in one step, so a reset arriving later is kept for
    // the next block.
    block.resetRequested = resetRequested.exchange (false);
    block.offline = isNonRealtime();
    block.nowMs = currentMilliseconds();
    bool playing = false, playingFromStart = false;
    block.timelinePosition = readTimelinePosition (playing, playingFromStart);
    // Needs the flag filled in by the line above, and must be set before the stage runs, because
    // the product reads it through runStartsAfterSilence() inside processDsp.
    blockStartsAfterSilence = playingFromStart || startsAfterSilence.load();
    sidechainInput.watch (playing);

    outputStage.process (main, sidechain, block, stageHooks);
    processMonitor (main);

    // While bypassed the stage follows the product's latency wish itself: the host must hear
    // of it too, or the dry signal plays late.
    if (const auto latency = outputStage.getLatency(); publishedLatency.exchange (latency) != latency)
        latencyChanged.raise();

    outputMeter.addBlock (main);
}

void KelvoProcessor::processorLayoutsChanged()
{
    sidechainInput.followLayout (*this);
}

juce::int64 KelvoProcessor::readTimelinePosition (bool& playing, bool& playingFromStart)
{
    // Playing without a sample time leaves playing true but playingFromStart false, and returns
    // -1.
    playing = playingFromStart = false;

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition(); position.hasValue() && position->getIsPlaying())
        {
            playing = true;

            if (const auto samples = position->getTimeInSamples(); samples.hasValue())
            {
                playingFromStart = *samples <= 0;
                return *samples;
            }
        }
    }

    return -1;
}

bool KelvoProcessor::hasSidechain() const
{
    const auto* bus = getBusCount (true) > 1 ? getBus (true, 1) : nullptr;
    return bus != nullptr && bus->isEnabled() && bus->getNumberOfChannels() > 0 && inputsConnected.load();
}

//==============================================================================
void KelvoProcessor::setDspLatency (int samples)
{
    // The stage gets the value even when it is unchanged; the exchange below lets only a change
    // raise the signal. Setting 64 twice raises it once.
    outputStage.setLatency (samples, preparing, deltaOn.load());

    // Only published here: telling the host takes JUCE's listener lock and lets the wrapper
    // post messages, which the audio thread must not do. The message thread reports it (a
    // prepare reports itself).
    if (publishedLatency.exchange (samples) != samples && ! preparing)
        latencyChanged.raise();
}

void KelvoProcessor::reportLatency()
{
    const juce::ScopedTryLock reportLock (latencyReportLock);

    if (! reportLock.isLocked())
        return; // a prepare is running; it reports when done

    // The product's current wish wins over what the audio thread last published: the audio
    // thread moves its dry path to the same value at its next block.
    auto value = publishedLatency.load();

    // A wish of -1, the default, keeps the published value. If the wish is 256 and 64 was
    // published, the host is told 256 now; when the audio thread later publishes 256 and raises
    // the signal, the comparison below finds nothing left to do.
    if (prepared)
        if (const auto wish = getDspLatency(); wish >= 0)
            value = wish;

    if (value != getLatencySamples())
        setLatencySamples (value);
}

bool KelvoProcessor::renderDry (juce::AudioBuffer<float>&, int, int) { return false; }
void KelvoProcessor::processBypassed (juce::AudioBuffer<float>&) {}
void KelvoProcessor::upgradeState (juce::ValueTree&, int) {}

//==============================================================================
void KelvoProcessor::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    // Runs on whichever thread changed the parameter; only the message thread goes on to report
    // latency.
    pluginState.parameterChanged (parameterIndex, newValue);

    // A turn of a latency-changing control reaches the host before the audio thread catches up.
    if (juce::MessageManager::existsAndIsCurrentThread())
        reportLatency();
}

void KelvoProcessor::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    pluginState.gestureBegan (parameterIndex);
}

void KelvoProcessor::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    pluginState.gestureEnded (parameterIndex);
}

//==============================================================================
void KelvoProcessor::setMatchOn (bool shouldBeOn)
{
    matchOn.exchange (shouldBeOn);
    // Bypass stays as the compare left it, and the next toggle starts a new compare.
    compareActive = false;
}

bool KelvoProcessor::toggleLoudnessCompare()
{
    // The gesture pair lets a host record the change as one complete edit. Listeners run inside
    // the call, so the compare state is updated before it.
    const auto setBypass = [this] (float value)
    {
        bypassParameter->beginChangeGesture();
        bypassParameter->setValueNotifyingHost (value);
        bypassParameter->endChangeGesture();
    };

    if (! compareActive)
    {
        compareSavedMatch = matchOn.load();
        compareActive = true;
        matchOn.exchange (true);
        setBypass (1.0f);
        return true;
    }

    // Ending the compare turns bypass off even if it was already on when the compare began.
    compareActive = false;
    matchOn.exchange (compareSavedMatch);
    setBypass (0.0f);
    return false;
}

} // namespace kelvo

