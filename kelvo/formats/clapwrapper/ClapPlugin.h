#pragma once

// One CLAP plug-in instance around the framework's processor: the plug-in table a host calls,
// and the extensions it offers (audio ports, parameters, state, latency, tail, render, loading
// a factory preset that the host found through preset discovery, and the editor in the host's
// X11 window with the timer and file-descriptor support that drives it).
//
// Audio: the main input and output are stereo or mono, as the host chooses (audio-ports-config),
// the key a second input of as many channels (a host may leave it out, give it no channels or
// no buffers: then there is no key input). The block is split at every
// incoming parameter event, so each value lands on its sample. Edits made in the editor reach
// the host as gesture and value events from the next process call, or from flush when the host
// is not processing (the plug-in asks for one).

#include "kelvo/formats/clap/ClapAudioPorts.h"
#include "kelvo/formats/clap/ClapParams.h"
#include "kelvo/formats/clap/ClapProcess.h"
#include "kelvo/formats/clap/ClapStreams.h"
#include "kelvo/formats/clapwrapper/ClapEditor.h"
#include "kelvo/formats/clapwrapper/ClapParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace kelvo
{
class KelvoProcessor;
}

namespace kelvo::clapwrapper
{

class ClapPlugin : private juce::AudioProcessorListener
{
public:
    // JUCE is initialised and its message thread running before createProcessor is called.
    ClapPlugin (const clap::Host*, const clap::PluginDescriptor*,
                const std::function<std::unique_ptr<juce::AudioProcessor>()>& createProcessor);
    ~ClapPlugin() override;

    const clap::Plugin* table() const noexcept { return &plugin; }

private:
    class PlayHead;
    struct JuceContext;

    static ClapPlugin& of (const clap::Plugin*);

    bool activate (double sampleRate, std::uint32_t maxFrames);
    void deactivate();
    std::int32_t process (const clap::Process&);
    void flush (const clap::InputEvents*, const clap::OutputEvents*);
    const void* extension (const char* id) const;

    void applyEvent (const clap::EventHeader&);
    void applyHostValue (juce::RangedAudioParameter&, float normalised);
    void runSegment (const clap::Process&, std::uint32_t start, std::uint32_t end);
    void sendEdits (const clap::OutputEvents*, std::uint32_t time);

    bool saveState (const clap::OutputStream*);
    bool loadState (const clap::InputStream*);
    bool loadPreset (std::uint32_t kind, const char* location, const char* key);
    bool createEditor (const char* api, bool isFloating);
    std::uint32_t audioPortCount (bool isInput) const;
    bool audioPortInfo (std::uint32_t index, bool isInput, clap::AudioPortInfo&) const;
    bool audioPortsConfig (std::uint32_t index, clap::AudioPortsConfig&) const;
    bool selectAudioPortsConfig (clap::Id);

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void queueEdit (int index, int kind, float value);

    const clap::Host* host;
    clap::Plugin plugin;
    std::unique_ptr<JuceContext> juceContext; // first made, last gone
    std::unique_ptr<juce::AudioProcessor> processor;
    KelvoProcessor* framework = nullptr; // the processor as the framework's, when it is one
    ClapParameters parameters;
    std::unique_ptr<PlayHead> playHead;
    std::unique_ptr<ClapEditor> editor; // goes before the processor

    juce::AudioBuffer<float> scratch;
    juce::MidiBuffer midi;
    double sampleRate = 44100.0;
    std::uint32_t maxFrames = 0;
    std::atomic<bool> active { false }, activating { false }, processing { false };
    std::atomic<int> latencyAtActivation { 0 };
    std::atomic<std::uint32_t> channels { 2 }; // per port: the host's choice of configuration
    std::atomic<std::thread::id> applyingThread {};

    // Edits from the editor, for the host: (kind, parameter index, normalised value).
    struct Edit
    {
        int kind, index;
        float value;
    };
    static constexpr int editCapacity = 1024;
    std::array<Edit, editCapacity> edits {};
    juce::AbstractFifo editFifo { editCapacity };
    juce::SpinLock editWriteLock; // editors and the host may push from two threads
};

} // namespace kelvo::clapwrapper
