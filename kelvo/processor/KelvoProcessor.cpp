#include "kelvo/processor/KelvoProcessor.h"

#include "kelvo/processor/PluginIdentity.h"

namespace kelvo
{

KelvoProcessor::KelvoProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout,
                                const juce::String& name,
                                std::vector<FactoryPreset> presets,
                                Options opts)
    : juce::AudioProcessor (makeBuses (opts)),
      parameters (*this, &undoManager, "KELVO_STATE", withBypass (std::move (layout))),
      options (opts),
      productName (name),
      factoryPresets (std::move (presets)),
      presetManager (parameters, productName, factoryPresets),
      abCompare (parameters)
{
    bypassParameter = dynamic_cast<juce::AudioParameterBool*> (parameters.getParameter ("bypass"));
    jassert (bypassParameter != nullptr);

    addListener (this);
}

KelvoProcessor::~KelvoProcessor()
{
    removeListener (this);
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
    preparing = true;

    const auto maxBlock = juce::jmax (1, maximumBlockSize);
    const auto n = getBusCount (false) > 0 ? getChannelCountOfBus (false, 0) : 0;

    dryBuffer.setSize (n, maxBlock);
    productDryBuffer.setSize (n, maxBlock);

    if (options.monoToStereo)
        sidechainScratch.setSize (2, maxBlock);

    currentSampleRate = sampleRate;

    prepareDsp (sampleRate, maxBlock);

    preparing = false;
    prepared = true;

    resetDsp();

    firstBlock = true;
    resetRequested = false;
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
        }
    }
}

void KelvoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (resetRequested.exchange (false))
    {
        resetDsp();
        firstBlock = true;
    }

    const auto numSamples = buffer.getNumSamples();

    for (auto ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        if (ch < buffer.getNumChannels() && ! buffer.hasBeenCleared())
            buffer.clear (ch, 0, numSamples);

    auto main = getBusBuffer (buffer, false, 0);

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

    if (numSamples > dryBuffer.getNumSamples())
    {
        // Hosts should stay within the prepared block size; growing here is the fallback.
        dryBuffer.setSize (dryBuffer.getNumChannels(), numSamples, true, false, true);
        productDryBuffer.setSize (productDryBuffer.getNumChannels(), numSamples, true, false, true);
    }

    sanitise (main);

    if (sidechain != nullptr)
        sanitise (*sidechain);

    processDsp (main, sidechain);
    firstBlock = false;
}

//==============================================================================
void KelvoProcessor::setDspLatency (int samples)
{
    if (samples != latency)
        latency = samples;

    if (samples == getLatencySamples())
        return;

    if (! preparing)
        if (const auto wish = getDspLatency(); wish >= 0 && wish != samples)
            return;

    setLatencySamples (samples);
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

    if (prepared && ! preparing)
        if (const auto wish = getDspLatency(); wish >= 0 && wish != getLatencySamples())
            setLatencySamples (wish);
}

} // namespace kelvo
