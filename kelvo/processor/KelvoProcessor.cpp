#include "kelvo/processor/KelvoProcessor.h"

#include "kelvo/processor/PluginIdentity.h"

namespace kelvo
{

KelvoProcessor::KelvoProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                                const juce::String& name,
                                std::vector<FactoryPreset> presets,
                                Options opts)
    : juce::AudioProcessor (makeBuses (opts)),
      parameters (*this, &undoManager, stateType, withBypass (std::move (layout))),
      options (opts),
      productName (name),
      factoryPresets (std::move (presets)),
      presetManager (parameters, productName, factoryPresets),
      abCompare (parameters)
{
    bypassParameter = dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter ("bypass"));
    jassert (bypassParameter != nullptr);

    savedTree = parameters.state.createCopy();
    parameters.state.addListener (this);
    addListener (this);
}

KelvoProcessor::~KelvoProcessor()
{
    removeListener (this);
    parameters.state.removeListener (this);
    cancelPendingUpdate();
}

juce::AudioProcessor::BusesProperties KelvoProcessor::makeBuses (Options opts)
{
    auto buses = BusesProperties()
                     .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                     .withOutput ("Output", juce::AudioChannelSet::stereo(), true);

    if (opts.sidechain)
        buses = buses.withInput ("Sidechain", juce::AudioChannelSet::stereo(), false);

    return buses;
}

juce::AudioProcessorValueTreeState::ParameterLayout
    KelvoProcessor::withBypass (juce::AudioProcessorValueTreeState::ParameterLayout layout)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass", 1 }, "Bypass", false));
    return layout;
}

//==============================================================================
const juce::String KelvoProcessor::getName() const
{
    return identity::pluginName;
}

bool KelvoProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto mainOut = layout.getMainOutputChannelSet();

    if (mainOut != juce::AudioChannelSet::mono() && mainOut != juce::AudioChannelSet::stereo())
        return false;

    const auto mainIn = layout.getMainInputChannelSet();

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
    const juce::ScopedLock reportLock (latencyReportLock);
    preparing = true;

    const auto maxBlock = juce::jmax (1, maximumBlockSize);
    const auto n = getBusCount (false) > 0 ? getChannelCountOfBus (false, 0) : 0;

    dryBuffer.setSize (n, maxBlock);
    productDryBuffer.setSize (n, maxBlock);

    if (options.monoToStereo)
        sidechainScratch.setSize (2, maxBlock);

    // A ring of 131072 holds the longest delay (65536) with room for a crossfade.
    dryDelay.setSize (juce::jmax (1, n), maximumDelay);
    dryDelay.reset();

    crossfadeLength = juce::jmax (1, juce::roundToInt (0.01 * sampleRate));

    bypassSmoother.reset ((int) std::floor (0.03 * sampleRate));
    bypassSmoother.setCurrentAndTargetValue (bypassParameter->get() ? 0.0f : 1.0f);
    deltaSmoother.reset ((int) std::floor (0.02 * sampleRate));
    deltaSmoother.setCurrentAndTargetValue (deltaOn.load() ? 1.0f : 0.0f);

    loudnessMatcher.prepare (sampleRate);

    currentSampleRate = sampleRate;
    declick.length = juce::jmax (1, (int) std::lround (0.007 * sampleRate));
    declick.position = declick.length;
    declick.pending = false;
    declick.lastSamples[0] = declick.lastSamples[1] = 0.0f;
    declick.lastBlockTime = 0;
    nextTimelinePosition = -1;

    prepareDsp (sampleRate, maxBlock);

    // Hosts read the latency as soon as prepare returns: tell them now, not via the message thread.
    if (const auto announced = publishedLatency.load(); announced != getLatencySamples())
        setLatencySamples (announced);

    preparing = false;
    prepared = true;

    resetDsp();

    firstBlock = true;
    resetRequested = false;
    startUp.muteCount = 0;
    startUp.watch = false;
    startUp.fadeCount = 0;
    startUp.rampSkip = true;

    dryDelay.setDelayNow (clampedLatency());
}

void KelvoProcessor::releaseResources()
{
    prepared = false;
}

double KelvoProcessor::getTailLengthSeconds() const
{
    return currentSampleRate > 0.0 ? getLatencySamples() / currentSampleRate : 0.0;
}

void KelvoProcessor::reset()
{
    resetRequested = true;
}

juce::AudioProcessorParameter* KelvoProcessor::getBypassParameter() const
{
    return bypassParameter;
}

//==============================================================================
void KelvoProcessor::sanitise (juce::AudioBuffer<float>& buffer)
{
    constexpr float limit = 1000000.0f;

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = data[i];

            if (! std::isfinite (x))
                data[i] = 0.0f;
            else if (std::abs (x) > limit)
                data[i] = std::copysign (limit, x);
            else if (std::abs (x) < std::numeric_limits<float>::min())
                data[i] = 0.0f; // subnormal: the dry path would copy it through to the host as it is
        }
    }
}

void KelvoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto now = juce::Time::getMillisecondCounter();
    const auto timelinePosition = readTimelinePosition();
    startBlock (now, timelinePosition);

    const auto numSamples = buffer.getNumSamples();

    if (! buffer.hasBeenCleared())
        for (auto ch = getTotalNumInputChannels(); ch < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++ch)
            buffer.clear (ch, 0, numSamples);

    auto main = getBusBuffer (buffer, false, 0);
    const auto numChannels = juce::jmin (dryBuffer.getNumChannels(), main.getNumChannels());

    juce::AudioBuffer<float> sidechainView;
    juce::AudioBuffer<float>* sidechain = nullptr;

    if (getBusCount (true) > 1)
    {
        if (auto* bus = getBus (true, 1); bus != nullptr && bus->isEnabled() && bus->getNumberOfChannels() > 0)
        {
            sidechainView = getBusBuffer (buffer, true, 1);
            sidechain = &sidechainView;
        }
    }

    if (getMainBusNumInputChannels() == 1 && main.getNumChannels() == 2)
    {
        if (sidechain != nullptr)
        {
            sidechainScratch.setSize (juce::jmax (2, sidechain->getNumChannels()), numSamples, false, false, true);
            for (int ch = 0; ch < sidechain->getNumChannels(); ++ch)
                sidechainScratch.copyFrom (ch, 0, *sidechain, ch, 0, numSamples);
            sidechainView.setDataToReferTo (sidechainScratch.getArrayOfWritePointers(), sidechain->getNumChannels(), numSamples);
        }

        if (numSamples > 0 && ! buffer.hasBeenCleared())
            main.copyFrom (1, 0, main, 0, 0, numSamples);
    }

    if (numSamples > dryBuffer.getNumSamples())
    {
        // Hosts should stay within the prepared block size; growing here is the fallback.
        dryBuffer.setSize (dryBuffer.getNumChannels(), numSamples, true, false, true);
        productDryBuffer.setSize (productDryBuffer.getNumChannels(), numSamples, true, false, true);
    }

    sanitise (main);

    if (sidechain != nullptr)
        sanitise (*sidechain);

    // Dry path: the unprocessed input, delayed by the product's latency.
    if (startUp.rampSkip && bypassParameter->get())
        if (const auto wish = getDspLatency(); wish >= 0)
            dryDelay.setDelayNow (juce::jlimit (0, maximumDelay, wish));

    for (int ch = 0; ch < numChannels; ++ch)
        dryBuffer.copyFrom (ch, 0, main, ch, 0, numSamples);

    dryDelay.processBlock (dryBuffer.getArrayOfWritePointers(), numChannels, numSamples);

    const auto target = bypassParameter->get() ? 0.0f : 1.0f;

    if (startUp.rampSkip)
    {
        startUp.rampSkip = false;
        bypassSmoother.setCurrentAndTargetValue (target);
    }
    else
    {
        bypassSmoother.setTargetValue (target);
    }

    if (bypassSmoother.isSmoothing() || bypassSmoother.getTargetValue() != 0.0f)
        processEffect (main, sidechain, numChannels, numSamples);
    else
        processFullyBypassed (main, numChannels, numSamples);

    finishBlock (main, numChannels, numSamples, now, timelinePosition);

    outputMeter.addBlock (main);
}

//==============================================================================
void KelvoProcessor::setDspLatency (int samples)
{
    if (samples != latency)
    {
        latency = samples;
        const auto delay = clampedLatency();

        if (! preparing && dryPathAudible())
            dryDelay.moveDelay (delay, crossfadeLength);
        else
            dryDelay.setDelayNow (delay);
    }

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
void KelvoProcessor::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    recordUndoValue (parameterIndex);

    // A turn of a latency-changing control reaches the host before the audio thread catches up.
    reportLatency();
}

} // namespace kelvo
