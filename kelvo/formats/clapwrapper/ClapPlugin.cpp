// JUCE's message thread for plug-ins needs its X11 window system's declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "kelvo/formats/clapwrapper/ClapPlugin.h"

#include "kelvo/formats/clap/ClapPresets.h"
#include "kelvo/formats/clap/ClapState.h"
#include "kelvo/formats/clap/ClapTiming.h"
#include "kelvo/processor/KelvoProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace kelvo::clapwrapper
{

namespace
{
    // What an entry in the edit queue stands for: a new value, or the start or end of a gesture,
    // for which the stored value is unused.
    enum EditKind
    {
        editValue,
        editBegin,
        editEnd,
    };

} // namespace

//==============================================================================
// The host's transport as JUCE's play head, for the block being processed.
class ClapPlugin::PlayHead : public juce::AudioPlayHead
{
public:
    // Keeps only a pointer to the host's event, so process sets it at the start of a block and
    // sets null at the end.
    void set (const clap::TransportEvent* t, double rate) noexcept
    {
        transport = t;
        sampleRate = rate;
    }

    // Passes on just the fields the host has flagged as present; the others stay empty, so the
    // processor can tell "unknown" from zero. Without a transport there is no position at all.
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (transport == nullptr)
            return {};

        PositionInfo info;
        info.setIsPlaying ((transport->flags & clap::transportIsPlaying) != 0);
        info.setIsRecording ((transport->flags & clap::transportIsRecording) != 0);
        info.setIsLooping ((transport->flags & clap::transportIsLoopActive) != 0);

        if ((transport->flags & clap::transportHasTempo) != 0)
            info.setBpm (transport->tempo);

        if ((transport->flags & clap::transportHasTimeSignature) != 0)
            info.setTimeSignature (TimeSignature { transport->timeSignatureNumerator, transport->timeSignatureDenominator });

        // Song positions are fixed-point integers: a raw value of three times the factor is beat
        // 3.0.
        if ((transport->flags & clap::transportHasBeatsTimeline) != 0)
            info.setPpqPosition ((double) transport->songPositionBeats / (double) clap::fixedPointFactor);

        if ((transport->flags & clap::transportHasSecondsTimeline) != 0)
        {
            const auto seconds = (double) transport->songPositionSeconds / (double) clap::fixedPointFactor;
            info.setTimeInSeconds (seconds);
            // Derived from the seconds, as the event is read for no sample position: 1.5 s at
            // 48000 Hz is sample 72000.
            info.setTimeInSamples ((juce::int64) std::llround (seconds * sampleRate));
        }

        return info;
    }

private:
    const clap::TransportEvent* transport = nullptr;
    double sampleRate = 44100.0;
};

//==============================================================================
// JUCE, and the message thread that runs the processor's timers and deferred calls, for as long
// as an instance lives.
struct ClapPlugin::JuceContext
{
    // The order counts: JUCE is initialised before the message thread is obtained and, as members
    // are destroyed in reverse, let go after it. The thread is shared between instances.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::SharedResourcePointer<juce::MessageThread> messageThread;
};

//==============================================================================
ClapPlugin& ClapPlugin::of (const clap::Plugin* p)
{
    // Valid for tables filled by the constructor, which stores the instance in pluginData.
    return *static_cast<ClapPlugin*> (p->pluginData);
}

// Builds the processor and fills the C table the host calls. The framework pointer is null when
// the processor isn't a KelvoProcessor; presets can't be loaded then, and the key's connection
// isn't reported. The lambdas capture nothing, as they must convert to plain function pointers;
// they find their instance through of().
ClapPlugin::ClapPlugin (const clap::Host* hostIn, const clap::PluginDescriptor* descriptor,
                        const std::function<std::unique_ptr<juce::AudioProcessor>()>& createProcessor)
    : host (hostIn),
      juceContext (std::make_unique<JuceContext>()),
      processor (createProcessor()),
      framework (dynamic_cast<KelvoProcessor*> (processor.get())),
      parameters (*processor),
      playHead (std::make_unique<PlayHead>())
{
    plugin.descriptor = descriptor;
    plugin.pluginData = this;
    plugin.init = [] (const clap::Plugin*) { return true; };
    plugin.destroy = [] (const clap::Plugin* p)
    {
        // With the message thread held: it may be inside one of the processor's calls, and the
        // host may destroy from any thread. The references keep JUCE and that thread alive
        // until the lock is released.
        const juce::ScopedJuceInitialiser_GUI keepJuce;
        const juce::SharedResourcePointer<juce::MessageThread> keepMessageThread;
        const juce::MessageManagerLock messageThreadHeld;
        delete &of (p);
    };
    plugin.activate = [] (const clap::Plugin* p, double rate, std::uint32_t, std::uint32_t maxFrames)
    { return of (p).activate (rate, maxFrames); };
    plugin.deactivate = [] (const clap::Plugin* p) { of (p).deactivate(); };
    // The flag tells queueEdit that process calls will carry edits to the host, so that no flush
    // need be requested.
    plugin.startProcessing = [] (const clap::Plugin* p)
    {
        of (p).processing = true;
        return true;
    };
    plugin.stopProcessing = [] (const clap::Plugin* p) { of (p).processing = false; };
    plugin.reset = [] (const clap::Plugin* p) { of (p).processor->reset(); };
    plugin.process = [] (const clap::Plugin* p, const clap::Process* block) { return of (p).process (*block); };
    plugin.getExtension = [] (const clap::Plugin* p, const char* id) { return of (p).extension (id); };
    plugin.onMainThread = [] (const clap::Plugin*) {};

    // The processor holds plain pointers to the play head and to this listener; the destructor
    // removes the listener before the processor goes.
    processor->setPlayHead (playHead.get());
    processor->addListener (this);
}

ClapPlugin::~ClapPlugin()
{
    // The editor refers to the processor and must go while that is whole. The listener follows, so
    // that nothing the processor reports during its release comes back here.
    editor.reset();
    processor->removeListener (this);

    // Covers a host that destroys the plug-in without deactivating it.
    if (active)
        deactivate();
}

//==============================================================================
bool ClapPlugin::activate (double rate, std::uint32_t maximumFrames)
{
    if (rate <= 0.0 || maximumFrames == 0)
        return false;

    // While this is set, a latency change reported from within the preparation doesn't ask the
    // host for a restart; the host can read the new value afterwards.
    activating = true;

    // Main input and output as the host chose, the key an input of as many channels that the
    // host may feed or not.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    auto layout = processor->getBusesLayout();
    // Relies on the processor having at least one input and one output bus.
    layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) = set;

    if (layout.inputBuses.size() > 1)
        layout.inputBuses.getReference (1) = set;

    processor->setBusesLayout (layout);

    // The key bus is wanted on whether or not the host feeds it, so that connecting the key needs
    // no new layout; runSegment fills it with silence meanwhile.
    if (processor->getBusCount (true) > 1)
        processor->getBus (true, 1)->enable (true);

    sampleRate = rate;
    maxFrames = maximumFrames;
    // The processor works in place, so the buffer needs the larger of the two channel counts: a
    // stereo input with a stereo key and a stereo output need 4. It is allocated here to keep
    // allocation out of process.
    scratch.setSize (juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels(), 1),
                     (int) maximumFrames);
    midi.ensureSize (256);
    processor->setRateAndBufferSizeDetails (rate, (int) maximumFrames);
    processor->prepareToPlay (rate, (int) maximumFrames);
    // The baseline for audioProcessorChanged: only a latency that differs from this one is worth a
    // restart.
    latencyAtActivation = processor->getLatencySamples();

    activating = false;
    active = true;
    return true;
}

void ClapPlugin::deactivate()
{
    // Cleared first, so that a latency change reported during the release doesn't request a
    // restart.
    active = false;
    processor->releaseResources();
}

//==============================================================================
std::int32_t ClapPlugin::process (const clap::Process& block)
{
    // The scratch buffer holds maxFrames, so a longer block is cut to that.
    const auto frames = std::min (block.framesCount, maxFrames);
    playHead->set (block.transport, sampleRate);

    // Splits the block at the events, so that each value takes effect at its own frame. With 512
    // frames and events at 0, 100, 100 and 300, the segments are 0 to 100, 100 to 300 and 300 to
    // 512; the first event is applied before any audio runs, and the two at 100 together.
    std::uint32_t done = 0;
    const auto* in = block.inEvents;
    const auto count = in != nullptr ? in->size (in) : 0u;

    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto* event = in->get (in, i);

        if (event == nullptr)
            continue;

        // An event beyond the block counts as at its end. One that lies before the frames already
        // done is applied at once, since the audio can't go back.
        if (const auto at = std::min (event->time, frames); at > done)
        {
            runSegment (block, done, at);
            done = at;
        }

        applyEvent (*event);
    }

    // A block without frames still runs one empty segment, so the processor is called at least
    // once per process call.
    if (done < frames || frames == 0)
        runSegment (block, done, frames);

    // Edits made in the plug-in are stamped with the last frame, 511 in a block of 512, or 0 in an
    // empty one.
    sendEdits (block.outEvents, frames > 0 ? frames - 1 : 0);
    // The transport belongs to the host and is only good for this call; a position asked for later
    // is empty.
    playHead->set (nullptr, sampleRate);
    return clap::processContinue;
}

void ClapPlugin::applyEvent (const clap::EventHeader& event)
{
    // The type and size must be right before the cast below, which reads beyond the header. Other
    // events are ignored.
    if (event.spaceId != clap::coreEventSpace || event.type != clap::eventParamValue
        || event.size < sizeof (clap::ParamValueEvent))
        return;

    const auto& e = reinterpret_cast<const clap::ParamValueEvent&> (event);
    auto* p = parameters.find (e.paramId);

    if (p == nullptr || ! std::isfinite (e.value))
        return;

    const auto normalised = ClapParameters::normalisedOf (*p, e.value);

    // Hosts may repeat a value; comparing first avoids notifying the listeners when nothing
    // changes.
    if (normalised != p->getValue())
        applyHostValue (*p, normalised);
}

// Out of line and under its own name: the realtime check leaves out this call alone, as it does
// for the processor's own tests (JUCE's notification of a parameter's listeners takes two
// uncontended locks of JUCE's, as in every JUCE plug-in that a host automates).
__attribute__ ((noinline)) void ClapPlugin::applyHostValue (juce::RangedAudioParameter& p, float normalised)
{
    // Marks the host's own values, so that they are not sent back to it; other threads' edits
    // meanwhile still are. No thread_local: in a loaded binary, its first use on a new audio
    // thread allocates.
    applyingThread.store (std::this_thread::get_id());
    // setValue alone tells no listener. The next call does so at once and on this thread, so this
    // object's own listener method runs while applyingThread is set.
    p.setValue (normalised);
    p.sendValueChangedMessageToListeners (normalised);
    // A default-constructed ID belongs to no running thread, so queueEdit takes edits from this
    // thread again.
    applyingThread.store (std::thread::id());
}

// Processes the frames from start up to but not including end: copies the host's inputs into
// scratch, runs the processor on it in place and copies the result out at the same offset.
void ClapPlugin::runSegment (const clap::Process& block, std::uint32_t start, std::uint32_t end)
{
    const auto n = (int) (end - start);
    const auto channels = scratch.getNumChannels();

    // The main input, then the key; what the host leaves out is silence.
    const auto* mainIn = block.audioInputsCount > 0 ? &block.audioInputs[0] : nullptr;
    const auto* keyIn = block.audioInputsCount > 1 ? &block.audioInputs[1] : nullptr;
    // The key counts as connected only if the port has channels and each of them has a buffer; a
    // partly fed key is treated as silence.
    auto keyConnected = keyIn != nullptr && keyIn->channelCount > 0 && keyIn->data32 != nullptr;

    for (std::uint32_t ch = 0; keyConnected && ch < keyIn->channelCount; ++ch)
        keyConnected = keyIn->data32[ch] != nullptr;

    // Relaxed order is enough, as the flag guards no other data; it is stored before processBlock
    // runs on this same thread.
    if (framework != nullptr)
        framework->inputsConnected.store (keyConnected, std::memory_order_relaxed);

    // Fills a group of scratch channels from one port, starting at channel "first" and never going
    // beyond the buffer.
    const auto fill = [&] (int first, int width, const clap::AudioBuffer* port, bool usable)
    {
        for (int ch = 0; ch < width && first + ch < channels; ++ch)
        {
            // A mono port feeds both channels.
            const float* source = nullptr;

            // The index stops at the port's last channel: with one channel, both 0 and 1 read
            // channel 0.
            if (usable && port != nullptr && port->channelCount > 0 && port->data32 != nullptr)
                source = port->data32[std::min ((std::uint32_t) ch, port->channelCount - 1)];

            // A channel without a source must be cleared, since scratch still holds the output of
            // the segment before.
            if (source != nullptr && n > 0)
                scratch.copyFrom (first + ch, 0, source + start, n);
            else if (n > 0)
                scratch.clear (first + ch, 0, n);
        }
    };

    const auto mainChannels = processor->getMainBusNumInputChannels();
    fill (0, mainChannels, mainIn, true);

    // Whatever inputs remain after the main bus belong to the key: with 4 in total and 2 in the
    // main bus, the key fills channels 2 and 3.
    if (const auto keyChannels = processor->getTotalNumInputChannels() - mainChannels; keyChannels > 0)
        fill (mainChannels, keyChannels, keyIn, keyConnected);

    // Refers to scratch without copying and is exactly n frames long, so after processBlock the
    // output stands in its first channels.
    juce::AudioBuffer<float> view (scratch.getArrayOfWritePointers(), channels, n);
    midi.clear();
    processor->processBlock (view, midi);

    if (block.audioOutputsCount > 0 && block.audioOutputs[0].data32 != nullptr)
    {
        const auto& out = block.audioOutputs[0];

        // Host channels beyond the processor's outputs repeat the last one, so a mono output
        // reaches both sides of a stereo port. Channels without a buffer are skipped.
        for (std::uint32_t ch = 0; ch < out.channelCount; ++ch)
            if (auto* dest = out.data32[ch]; dest != nullptr && n > 0)
                std::memcpy (dest + start, view.getReadPointer (std::min ((int) ch, processor->getMainBusNumOutputChannels() - 1)),
                             sizeof (float) * (size_t) n);
    }
}

// Exchanges parameter events when there is no audio to process. No frames are involved, so event
// times are ignored on the way in and are 0 on the way out.
void ClapPlugin::flush (const clap::InputEvents* in, const clap::OutputEvents* out)
{
    for (std::uint32_t i = 0, count = in != nullptr ? in->size (in) : 0u; i < count; ++i)
        if (const auto* event = in->get (in, i))
            applyEvent (*event);

    sendEdits (out, 0);
}

void ClapPlugin::sendEdits (const clap::OutputEvents* out, std::uint32_t time)
{
    // Returns before touching the queue, so the edits wait for a call that has an output list.
    if (out == nullptr)
        return;

    // Takes what is ready at this moment; the slots become free when the scope ends, after the
    // events were pushed. Edits queued meanwhile wait for the next call.
    const auto scope = editFifo.read (editFifo.getNumReady());

    scope.forEach ([&] (int slot)
    {
        const auto& edit = edits[(size_t) slot];
        // The queue stores the processor's index, the host wants the ID. A parameter that
        // ClapParameters skipped has none, and its edit is dropped here.
        const auto id = parameters.idAt (edit.index);
        auto* p = parameters.find (id);

        if (p == nullptr)
            return;

        if (edit.kind == editValue)
        {
            clap::ParamValueEvent e {};
            e.header = { sizeof (e), time, clap::coreEventSpace, clap::eventParamValue, 0 };
            e.paramId = id;
            // -1 stands for "any", so the value applies to the whole parameter and not to one
            // note, port, channel or key.
            e.noteId = -1;
            e.portIndex = e.channel = e.key = -1;
            // The queue holds JUCE's normalised value; CLAP expects the parameter's own units.
            e.value = ClapParameters::plainOf (*p, edit.value);
            out->tryPush (out, &e.header);
        }
        else
        {
            clap::ParamGestureEvent e {};
            e.header = { sizeof (e), time, clap::coreEventSpace,
                         (std::uint16_t) (edit.kind == editBegin ? clap::eventParamGestureBegin : clap::eventParamGestureEnd), 0 };
            e.paramId = id;
            out->tryPush (out, &e.header);
        }
    });
}

//==============================================================================
void ClapPlugin::queueEdit (int index, int kind, float value)
{
    // This thread is just applying a value from the host; queuing it would send it back as an edit
    // by the user.
    if (applyingThread.load() == std::this_thread::get_id())
        return;

    {
        // The FIFO allows one writer at a time, but edits can come from several threads. The lock
        // orders the writers only; sendEdits reads without it, so the audio thread doesn't wait
        // for them here.
        const juce::SpinLock::ScopedLockType lock (editWriteLock);
        // With the queue full, the scope covers no slot and nothing is stored.
        const auto scope = editFifo.write (1);
        scope.forEach ([&] (int slot) { edits[(size_t) slot] = { kind, index, value }; });
    }

    // Outside a process call the host hears of it through flush.
    if (! processing)
        if (const auto* params = static_cast<const clap::HostParams*> (host->getExtension (host, clap::paramsExtensionId)))
            params->requestFlush (host);
}

void ClapPlugin::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    // The value is normalised; sendEdits converts it.
    queueEdit (index, editValue, value);
}

void ClapPlugin::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    queueEdit (index, editBegin, 0.0f);
}

void ClapPlugin::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    queueEdit (index, editEnd, 0.0f);
}

void ClapPlugin::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    // A new latency reaches a CLAP host through a restart, in which it asks for it again.
    if (details.latencyChanged && active && ! activating && processor->getLatencySamples() != latencyAtActivation)
        host->requestRestart (host);

    // Covers state the host can't see as parameters. Parameter edits reach it as events instead.
    if (details.nonParameterStateChanged)
        if (const auto* state = static_cast<const clap::HostState*> (host->getExtension (host, clap::stateExtensionId)))
            state->markDirty (host);
}

//==============================================================================
bool ClapPlugin::saveState (const clap::OutputStream* stream)
{
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto* bytes = static_cast<const char*> (state.getData());
    std::size_t written = 0;

    // A stream may take fewer bytes than offered: offer the rest again.
    while (written < state.getSize())
    {
        // With 10000 bytes and a host that takes 4096 at a time, the calls offer 10000, 5904 and
        // 1808 bytes.
        const auto n = stream->write (stream, bytes + written, state.getSize() - written);

        // Zero counts as a failure too: a stream that takes nothing would keep this loop going for
        // ever.
        if (n <= 0)
            return false;

        written += (std::size_t) n;
    }

    return true;
}

bool ClapPlugin::loadState (const clap::InputStream* stream)
{
    // The whole state is collected before the processor sees any of it, so a read error or an
    // oversized stream leaves the current state as it was.
    juce::MemoryOutputStream state;
    char buffer[4096];

    // Up to the end of the stream, however it is cut; a state is far smaller than the cap.
    for (;;)
    {
        const auto n = stream->read (stream, buffer, sizeof (buffer));

        if (n < 0)
            return false;

        if (n == 0)
            break;

        state.write (buffer, (size_t) n);

        // Checked after each chunk, so the buffer exceeds 16 MiB by at most 4096 bytes. It also
        // keeps the size well within the int that setStateInformation takes.
        if (state.getDataSize() > 16 * 1024 * 1024)
            return false;
    }

    if (state.getDataSize() == 0)
        return false;

    processor->setStateInformation (state.getData(), (int) state.getDataSize());
    return true;
}

//==============================================================================
bool ClapPlugin::createEditor (const char* api, bool isFloating)
{
    // Only one editor at a time, embedded in an X11 window; a second create fails until the first
    // is destroyed.
    if (api == nullptr || std::strcmp (api, clap::windowApiX11) != 0 || isFloating || editor != nullptr)
        return false;

    editor = std::make_unique<ClapEditor> (host, *processor);

    // A processor without an editor leaves an empty shell; dropping it makes the later GUI calls
    // answer false.
    if (! editor->isValid())
        editor.reset();

    return editor != nullptr;
}

//==============================================================================
bool ClapPlugin::loadPreset (std::uint32_t kind, const char* location, const char* key)
{
    // Only the factory presets live inside the plug-in; their name is the key.
    if (framework == nullptr || kind != clap::presetLocationPlugin || key == nullptr)
        return false;

    auto& presets = framework->getPresetManager();
    const auto name = juce::String::fromUTF8 (key);
    auto found = false;

    // The key must match the name exactly, case included; anything else is reported as an error
    // and loads nothing.
    for (const auto& factoryPreset : framework->getFactoryPresets())
        found = found || factoryPreset.name == name;

    // As the editor loads it, on the processor's message thread.
    if (found)
    {
        // The request can live on the stack because callFunctionOnMessageThread returns only after
        // the function has run.
        std::pair<PresetManager*, juce::String> request { &presets, name };
        juce::MessageManager::getInstance()->callFunctionOnMessageThread ([] (void* context) -> void*
        {
            auto& [manager, presetName] = *static_cast<std::pair<PresetManager*, juce::String>*> (context);
            manager->loadPresetByName (presetName);
            return nullptr;
        }, &request);
    }

    // A host without this extension still learns the outcome from the return value. The 0 for the
    // system error says that no system call failed.
    if (const auto* hostLoad = static_cast<const clap::HostPresetLoad*> (host->getExtension (host, clap::presetLoadExtensionId)))
    {
        if (found)
            hostLoad->loaded (host, kind, location, key);
        else
            hostLoad->onError (host, kind, location, key, 0, "no such factory preset");
    }

    return found;
}

//==============================================================================
std::uint32_t ClapPlugin::audioPortCount (bool isInput) const
{
    // Inputs are the main one and, if the processor has a second bus, the key; further buses
    // aren't shown. There is always one output.
    return isInput ? (std::uint32_t) juce::jmin (2, processor->getBusCount (true)) : 1u;
}

bool ClapPlugin::audioPortInfo (std::uint32_t index, bool isInput, clap::AudioPortInfo& info) const
{
    if (index >= audioPortCount (isInput))
        return false;

    info = {};
    info.id = index;
    const auto main = index == 0;
    const auto name = main ? (isInput ? "Input" : "Output") : "Key";
    // The struct was zeroed above, so copying at most size - 1 characters leaves the name
    // terminated.
    std::strncpy (info.name, name, sizeof (info.name) - 1);
    info.flags = main ? clap::audioPortIsMain : 0u;
    // Main and key share the width chosen by selectAudioPortsConfig, which activate gives to the
    // processor's buses.
    info.channelCount = channels;
    info.portType = channels == 1 ? clap::portMono : clap::portStereo;
    // Input 0 and output 0 may share one buffer: runSegment copies a segment's input to scratch
    // before it writes that segment's output. The key has no output to pair with.
    info.inPlacePair = main ? 0u : clap::invalidId;
    return true;
}

bool ClapPlugin::audioPortsConfig (std::uint32_t index, clap::AudioPortsConfig& config) const
{
    if (index > 1)
        return false;

    const auto count = index == 0 ? 2u : 1u; // stereo first: the default
    config = {};
    // The ID is the index itself, 0 for stereo and 1 for mono; selectAudioPortsConfig relies on
    // that.
    config.id = index;
    std::strncpy (config.name, count == 2 ? "Stereo" : "Mono", sizeof (config.name) - 1);
    config.inputPortCount = audioPortCount (true);
    config.outputPortCount = 1;
    config.hasMainInput = config.hasMainOutput = true;
    config.mainInputChannelCount = config.mainOutputChannelCount = count;
    config.mainInputPortType = config.mainOutputPortType = count == 2 ? clap::portStereo : clap::portMono;
    return true;
}

bool ClapPlugin::selectAudioPortsConfig (clap::Id id)
{
    // Refused while active, since the bus layout and scratch were set up for the current width.
    // The new one takes effect at the next activate.
    if (active || id > 1)
        return false;

    channels = id == 0 ? 2u : 1u;
    return true;
}

//==============================================================================
const void* ClapPlugin::extension (const char* id) const
{
    if (id == nullptr)
        return nullptr;

    // The tables are static and shared between instances, so the pointers stay good after the
    // call; each function finds its instance through the plug-in pointer it is given.
    static const clap::PluginAudioPorts audioPorts {
        [] (const clap::Plugin* p, bool isInput) { return of (p).audioPortCount (isInput); },
        [] (const clap::Plugin* p, std::uint32_t index, bool isInput, clap::AudioPortInfo* info)
        { return info != nullptr && of (p).audioPortInfo (index, isInput, *info); }
    };
    static const clap::PluginAudioPortsConfig audioPortsConfig {
        [] (const clap::Plugin*) { return 2u; },
        [] (const clap::Plugin* p, std::uint32_t index, clap::AudioPortsConfig* config)
        { return config != nullptr && of (p).audioPortsConfig (index, *config); },
        [] (const clap::Plugin* p, clap::Id id) { return of (p).selectAudioPortsConfig (id); }
    };
    // Output pointers are checked here, as the methods behind take references; valueToText checks
    // its text pointer itself.
    static const clap::PluginParams params {
        [] (const clap::Plugin* p) { return of (p).parameters.count(); },
        [] (const clap::Plugin* p, std::uint32_t index, clap::ParamInfo* info)
        { return info != nullptr && of (p).parameters.getInfo (index, *info); },
        [] (const clap::Plugin* p, clap::Id id, double* value) { return value != nullptr && of (p).parameters.getValue (id, *value); },
        [] (const clap::Plugin* p, clap::Id id, double value, char* text, std::uint32_t capacity)
        { return of (p).parameters.valueToText (id, value, text, capacity); },
        [] (const clap::Plugin* p, clap::Id id, const char* text, double* value)
        { return value != nullptr && of (p).parameters.textToValue (id, text, *value); },
        [] (const clap::Plugin* p, const clap::InputEvents* in, const clap::OutputEvents* out) { of (p).flush (in, out); }
    };
    static const clap::PluginState state {
        [] (const clap::Plugin* p, const clap::OutputStream* s) { return s != nullptr && of (p).saveState (s); },
        [] (const clap::Plugin* p, const clap::InputStream* s) { return s != nullptr && of (p).loadState (s); }
    };
    static const clap::PluginLatency latency {
        [] (const clap::Plugin* p) { return (std::uint32_t) juce::jmax (0, of (p).processor->getLatencySamples()); }
    };
    static const clap::PluginTail tail {
        [] (const clap::Plugin* p)
        {
            const auto& self = of (p);
            const auto seconds = self.processor->getTailLengthSeconds();
            // Half a second at 48000 Hz is 24000 samples. Finite tails are capped at 1.0e9, which
            // keeps them apart from the value for an endless one.
            return std::isfinite (seconds) ? (std::uint32_t) juce::jlimit (0.0, 1.0e9, std::ceil (seconds * self.sampleRate))
                                           : 0xffffffffu;
        }
    };
    static const clap::PluginRender render {
        [] (const clap::Plugin*) { return false; },
        [] (const clap::Plugin* p, std::int32_t mode)
        {
            // Tells the processor whether it may take longer than real time; this is true for the
            // offline mode only.
            of (p).processor->setNonRealtime (mode == clap::renderOffline);
            return mode == clap::renderOffline || mode == clap::renderRealtime;
        }
    };

    static const clap::PluginPresetLoad presetLoad {
        [] (const clap::Plugin* p, std::uint32_t kind, const char* location, const char* key)
        { return of (p).loadPreset (kind, location, key); }
    };

    // The editor exists only between create and destroy, so the functions that use it check for it
    // first and answer false without one.
    static const clap::PluginGui gui {
        [] (const clap::Plugin*, const char* api, bool isFloating)
        { return api != nullptr && std::strcmp (api, clap::windowApiX11) == 0 && ! isFloating; },
        [] (const clap::Plugin*, const char** api, bool* isFloating)
        {
            if (api == nullptr || isFloating == nullptr)
                return false;

            *api = clap::windowApiX11;
            *isFloating = false;
            return true;
        },
        [] (const clap::Plugin* p, const char* api, bool isFloating) { return of (p).createEditor (api, isFloating); },
        [] (const clap::Plugin* p) { of (p).editor.reset(); },
        [] (const clap::Plugin*, double) { return false; }, // X11 sizes are in pixels: the host sets the size
        [] (const clap::Plugin* p, std::uint32_t* w, std::uint32_t* h)
        { return of (p).editor != nullptr && w != nullptr && h != nullptr && of (p).editor->getSize (*w, *h); },
        [] (const clap::Plugin* p) { return of (p).editor != nullptr && of (p).editor->canResize(); },
        [] (const clap::Plugin* p, clap::GuiResizeHints* hints)
        { return of (p).editor != nullptr && hints != nullptr && of (p).editor->getResizeHints (*hints); },
        [] (const clap::Plugin* p, std::uint32_t* w, std::uint32_t* h)
        { return of (p).editor != nullptr && w != nullptr && h != nullptr && of (p).editor->adjustSize (*w, *h); },
        [] (const clap::Plugin* p, std::uint32_t w, std::uint32_t h) { return of (p).editor != nullptr && of (p).editor->setSize (w, h); },
        [] (const clap::Plugin* p, const clap::Window* window)
        {
            // The window's API is compared before its X11 handle is used, since the handle means
            // something only for that API.
            return of (p).editor != nullptr && window != nullptr && window->api != nullptr
                   && std::strcmp (window->api, clap::windowApiX11) == 0 && of (p).editor->setParent (window->x11);
        },
        [] (const clap::Plugin*, const clap::Window*) { return false; },
        [] (const clap::Plugin*, const char*) {},
        [] (const clap::Plugin* p) { return of (p).editor != nullptr && of (p).editor->show(); },
        [] (const clap::Plugin* p) { return of (p).editor != nullptr && of (p).editor->hide(); },
    };
    // A timer call that arrives when no editor is open is ignored; the editor in turn ignores
    // timers that aren't its own.
    static const clap::PluginTimerSupport timerSupport {
        [] (const clap::Plugin* p, clap::Id id)
        {
            if (of (p).editor != nullptr)
                of (p).editor->onTimer (id);
        }
    };
    static const clap::PluginPosixFdSupport fdSupport {
        [] (const clap::Plugin* p, int fd, std::uint32_t)
        {
            if (of (p).editor != nullptr)
                of (p).editor->onFd (fd);
        }
    };

    // Draft and final preset-load IDs share one table. IDs are compared as text, since the host
    // passes its own string, and one that isn't listed gives null, which tells the host that the
    // extension isn't supported.
    const std::pair<const char*, const void*> tables[] = {
        { clap::guiExtensionId, &gui },               { clap::timerSupportExtensionId, &timerSupport },
        { clap::posixFdSupportExtensionId, &fdSupport },
        { clap::presetLoadExtensionId, &presetLoad }, { clap::presetLoadDraftExtensionId, &presetLoad },
        { clap::audioPortsExtensionId, &audioPorts }, { clap::audioPortsConfigExtensionId, &audioPortsConfig },
        { clap::paramsExtensionId, &params },
        { clap::stateExtensionId, &state },           { clap::latencyExtensionId, &latency },
        { clap::tailExtensionId, &tail },             { clap::renderExtensionId, &render },
    };

    for (const auto& [name, table] : tables)
        if (std::strcmp (id, name) == 0)
            return table;

    return nullptr;
}

} // namespace kelvo::clapwrapper
