#include "ClapHost.h"
#include "ploom/plugin/PloomProcessor.h"
#include "system/realtime/RealtimeContext.h"
#include "support/HostSignal.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

// Every path of the audio thread, run under RealtimeSanitizer. Each test fails on any
// violation; the sanitizer prints each distinct one with its stack, the first time that stack
// turns up in a run (ctest runs every test in a process of its own).
//
// Left out on purpose: blocks longer than the prepared maximum. The processor grows its
// buffers for them (an allocation its contract allows, since hosts promise not to send them).

namespace
{
    std::atomic<int> violations { 0 };
} // namespace

extern "C"
{
    // Report every violation and carry on, so that one run shows them all.
    const char* __rtsan_default_options()
    {
        return "halt_on_error=false:print_stats_on_exit=true:external_symbolizer_path=" PLOOM_SYMBOLIZER
               ":suppressions=" PLOOM_RTSAN_SUPPRESSIONS;
    }

    // Called by the sanitizer once per distinct violation.
    void __sanitizer_report_error_summary (const char* summary)
    {
        ++violations;
        std::fprintf (stderr, "%s\n", summary);
    }

    void __rtsan_disable();
    void __rtsan_enable();
}

namespace
{
    using kelvo::test::HostSignal;

    const double rates[] = { 22050, 44100, 48000, 88200, 96000, 176400, 192000, 384000 };
    const int blockSizes[] = { 1, 2, 7, 16, 64, 128, 256, 441, 512, 1024, 4096, 8192 };

    // The host's audio thread: runs one job at a time, inside the real-time context. Handing
    // the job over and waiting for it (the host's business) happen outside that context.
    class AudioThread
    {
    public:
        AudioThread() : thread ([this] { loop(); }) {}

        ~AudioThread()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                quit = true;
            }
            wake.notify_all();
            thread.join();
        }

        void run (std::function<void()>& job)
        {
            std::unique_lock<std::mutex> lock (mutex);
            pending = &job;
            wake.notify_all();
            wake.wait (lock, [this] { return pending == nullptr; });
        }

    private:
        void loop()
        {
            std::unique_lock<std::mutex> lock (mutex);

            for (;;)
            {
                wake.wait (lock, [this] { return quit || pending != nullptr; });

                if (pending == nullptr)
                    return;

                lock.unlock();
                kelvo::test::inRealtimeContext (*pending);
                lock.lock();
                pending = nullptr;
                wake.notify_all();
            }
        }

        std::mutex mutex;
        std::condition_variable wake;
        std::function<void()>* pending = nullptr;
        bool quit = false;
        std::thread thread;
    };

    // A transport that plays on (or stands still) and says where it is.
    class Transport : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);

            if (playing)
                info.setTimeInSamples (position);

            return info;
        }

        std::atomic<bool> playing { true };
        std::atomic<juce::int64> position { 0 };
    };

    // A parameter change as the plug-in wrappers deliver them on the audio thread: the value,
    // then the listeners. JUCE's notification takes two uncontended locks of its own (the
    // parameter's listener lock and the parameter tree's adapter lock), which no JUCE plug-in
    // can avoid; the check pauses for that call alone. The plug-in's own listener returns at
    // once off the message thread, and what the change does to processing is checked in full.
    void changeOnAudioThread (juce::AudioProcessorParameter& parameter, float value)
    {
        parameter.setValue (value);
        __rtsan_disable();
        parameter.sendValueChangedMessageToListeners (value);
        __rtsan_enable();
    }

    class Session
    {
    public:
        // keyChannels: 0 leaves the key input off, else it plays the same signal as the main input.
        Session (double sampleRate, int channels, int maximumBlock, juce::int64 seed, int keyChannels = 0)
            : rate (sampleRate), maxBlock (maximumBlock), random (seed), block (channels + keyChannels, maximumBlock)
        {
            const auto setOf = [] (int n) { return n == 0 ? juce::AudioChannelSet::disabled()
                                                  : n == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };
            EXPECT_TRUE (processor.setBusesLayout (kelvo::test::layoutFor (processor, setOf (channels), setOf (keyChannels))));
            processor.setPlayHead (&transport);
            processor.prepareToPlay (rate, maxBlock);
        }

        ~Session() { processor.releaseResources(); }

        juce::AudioProcessorParameter& parameter (const char* id) { return *processor.getParameterTree().getParameter (id); }

        // One host block of n samples; `onAudioThread` runs on the audio thread just before it.
        void playBlock (int n, HostSignal signal, const std::function<void()>& onAudioThread = {})
        {
            juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), n);
            kelvo::test::fillHostSignal (view, signal, transport.position, rate, random);

            std::function<void()> job = [&]
            {
                if (onAudioThread)
                    onAudioThread();

                processor.processBlock (view, midi);
            };
            audio.run (job);

            EXPECT_TRUE (kelvo::test::allFinite (view));
            transport.position += n;
        }

        void playFor (double seconds, HostSignal signal, const std::function<void()>& onAudioThread = {})
        {
            for (juce::int64 done = 0, total = (juce::int64) (seconds * rate); done < total;)
            {
                const auto n = (int) juce::jmin ((juce::int64) 1 + random.nextInt (maxBlock), total - done);
                playBlock (n, signal, onAudioThread);
                done += n;
            }
        }

        const double rate;
        const int maxBlock;
        juce::Random random;
        ploom::PloomProcessor processor;
        Transport transport;
        AudioThread audio;
        juce::AudioBuffer<float> block;
        juce::MidiBuffer midi;
    };

    class RealtimeSafety : public ::testing::Test
    {
    protected:
        void SetUp() override { before = violations.load(); }
        void TearDown() override { EXPECT_EQ (violations.load() - before, 0) << "real-time violations (stacks above)"; }

        int before = 0;
    };

    // Every parameter somewhere new, delivered from the message thread or the audio thread.
    void changeEveryParameter (Session& s, bool fromAudioThread)
    {
        for (auto* p : s.processor.getParameters())
        {
            const auto value = s.random.nextFloat();

            if (fromAudioThread)
                changeOnAudioThread (*p, value);
            else
                p->setValueNotifyingHost (value);
        }
    }

    void playEverywhere (bool fromAudioThread)
    {
        const HostSignal signals[] = { HostSignal::noiseBursts, HostSignal::dc, HostSignal::notANumber, HostSignal::infinities,
                                       HostSignal::hugeValues, HostSignal::subnormals, HostSignal::silence };
        int index = 0;

        for (auto rate : rates)
        {
            for (auto channels : { 1, 2 })
            {
                SCOPED_TRACE (::testing::Message() << rate << " Hz, " << channels << " channel(s)");
                const auto maxBlock = blockSizes[(size_t) (index++ * 5) % std::size (blockSizes)];
                Session s (rate, channels, maxBlock, index);

                for (int round = 0; round < 40; ++round)
                {
                    const auto signal = signals[(size_t) round % std::size (signals)];

                    if (fromAudioThread)
                        s.playBlock (s.random.nextInt (maxBlock + 1), signal, [&] { changeEveryParameter (s, true); });
                    else
                        changeEveryParameter (s, false);

                    // The editor's switches and a host reset, always from the message thread.
                    s.processor.deltaOn = s.random.nextInt (3) == 0;
                    s.processor.listenOn = s.random.nextInt (3) == 0;
                    s.processor.setMatchOn (s.random.nextBool());

                    if (round % 10 == 9)
                        s.processor.toggleLoudnessCompare();

                    if (round % 13 == 12)
                        s.processor.reset();

                    s.playFor (0.01, signal);
                }
            }
        }
    }
} // namespace

TEST_F (RealtimeSafety, EveryRateLayoutAndBlockSizeWithSettingsChangedBetweenBlocks)
{
    playEverywhere (false);
}

TEST_F (RealtimeSafety, EveryRateLayoutAndBlockSizeWithSettingsChangedOnTheAudioThread)
{
    playEverywhere (true);
}

// The output stage's paths one by one, each change made the way a host makes it: from the
// message thread (the editor, a host's own parameter view) or on the audio thread (automation).
TEST_F (RealtimeSafety, BypassRampsClipStagesDeltaMatchCompareAndLookahead)
{
    for (auto fromAudioThread : { false, true })
    {
        SCOPED_TRACE (fromAudioThread ? "changes on the audio thread" : "changes from the message thread");
        Session s (48000.0, 2, 512, 7);

        const auto change = [&] (const char* id, float value)
        {
            if (fromAudioThread)
                s.playBlock (64, HostSignal::noiseBursts, [&] { changeOnAudioThread (s.parameter (id), value); });
            else
                s.parameter (id).setValueNotifyingHost (value);
        };

        const auto play = [&] { s.playFor (0.05, HostSignal::noiseBursts); };

        change ("attack", 1.0f);
        change ("sustain", 0.0f);
        play();
        change ("clip", 1.0f);                   // soft clip ramps in
        play();
        change ("clipGuard", 1.0f);
        change ("output", 1.0f);                 // drives the clipper
        play();
        change ("clip", 0.0f);
        change ("clipGuard", 0.0f);              // the clip stage ramps out
        play();
        change ("lookahead", 1.0f);              // latency grows while the effect is heard
        play();
        change ("bypass", 1.0f);                 // 30 ms ramp, then the bypassed path
        play();
        change ("lookahead", 0.25f);             // only the dry delay moves
        play();
        change ("bypass", 0.0f);                 // held back for the latency, then ramped in
        play();
        change ("lookahead", 0.0f);
        play();

        s.processor.deltaOn = true;
        play();
        s.processor.setMatchOn (true);
        play();
        s.processor.deltaOn = false;
        play();
        EXPECT_TRUE (s.processor.toggleLoudnessCompare());
        play();
        EXPECT_FALSE (s.processor.toggleLoudnessCompare());
        play();
    }
}

// The detector's own paths: the focus filters gliding, Listen fading, the stereo modes changing
// (each change a crossfade), and a key input that the host turns on and off between blocks (as
// a VST3 host's bus activation does), mono and stereo.
TEST_F (RealtimeSafety, FocusListenStereoModesAndAKeyInputThatComesAndGoes)
{
    for (auto keyChannels : { 1, 2 })
    {
        SCOPED_TRACE (::testing::Message() << keyChannels << " key channel(s)");
        Session s (48000.0, 2, 512, 11, keyChannels);
        s.parameter ("attack").setValueNotifyingHost (0.9f);
        s.parameter ("key").setValueNotifyingHost (1.0f);

        for (int round = 0; round < 24; ++round)
        {
            s.parameter ("focusLow").setValueNotifyingHost (s.random.nextFloat());
            s.parameter ("focusHigh").setValueNotifyingHost (round % 4 == 0 ? 1.0f : s.random.nextFloat());
            s.processor.listenOn = round % 3 != 0;
            s.parameter ("stereo").setValueNotifyingHost ((float) (round % 3) * 0.5f);
            s.processor.getBus (true, 1)->enable (round % 5 != 2);
            s.playFor (0.03, round % 2 == 0 ? HostSignal::noiseBursts : HostSignal::silence);
        }
    }
}

TEST_F (RealtimeSafety, HostResetAndResumeAfterAPause)
{
    Session s (44100.0, 2, 256, 11);
    changeEveryParameter (s, false);
    s.parameter ("bypass").setValueNotifyingHost (0.0f);
    s.playFor (0.1, HostSignal::noiseBursts);

    // A reset in the running stream (declick), and one after a stop.
    s.processor.reset();
    s.playFor (0.05, HostSignal::noiseBursts);

    // A pause of the audio thread with the transport running on, then with it stopped.
    for (auto transportRuns : { true, false })
    {
        const auto pause = 0.3;
        std::this_thread::sleep_for (std::chrono::milliseconds ((int) (pause * 1000)));
        s.transport.playing = transportRuns;
        s.transport.position += transportRuns ? (juce::int64) (pause * s.rate) : 0;
        s.playFor (0.1, HostSignal::noiseBursts);
    }

    s.processor.reset();
    s.playFor (0.05, HostSignal::silence);
}

// The built CLAP plug-in as a CLAP host runs it: its wrapper's process call, which splits the
// block at every parameter event and reads the transport, and the processor under it, with the
// key input connected and left out in turn, at random block sizes.
TEST_F (RealtimeSafety, ClapPluginProcessWithParameterEventsTransportAndKey)
{
    std::string error;
    auto binary = claphost::ClapBinary::load (PLOOM_CLAP_BINARY, error);
    ASSERT_NE (binary, nullptr) << error;
    claphost::ClapInstance plugin (*binary, "com.vantrel-engineering.orvane-transient");
    ASSERT_TRUE (plugin.isValid());
    ASSERT_TRUE (plugin.activate (48000.0, 1, 512));
    ASSERT_TRUE (plugin.startProcessing());

    const auto params = plugin.params();
    juce::AudioBuffer<float> in (2, 512), key (2, 512), out (2, 512);
    const std::vector<std::vector<float*>> withKey { { in.getWritePointer (0), in.getWritePointer (1) },
                                                     { key.getWritePointer (0), key.getWritePointer (1) } };
    const std::vector<std::vector<float*>> withoutKey { { in.getWritePointer (0), in.getWritePointer (1) } };
    const std::vector<std::vector<float*>> outs { { out.getWritePointer (0), out.getWritePointer (1) } };
    juce::Random random (5);
    claphost::EventList events;
    kelvo::clap::TransportEvent transport {};
    transport.header = { sizeof (transport), 0, kelvo::clap::coreEventSpace, kelvo::clap::eventTransport, 0 };
    transport.flags = kelvo::clap::transportIsPlaying | kelvo::clap::transportHasSecondsTimeline | kelvo::clap::transportHasTempo;
    transport.tempo = 120.0;

    AudioThread audioThread;
    std::uint32_t frames = 0;
    bool keyConnected = false;
    std::function<void()> job = [&] { plugin.process (keyConnected ? withKey : withoutKey, outs, frames, events, &transport); };

    for (int block = 0; block < 600; ++block)
    {
        frames = 1 + (std::uint32_t) random.nextInt (512);
        keyConnected = block % 100 < 50;

        for (int ch = 0; ch < 2; ++ch)
            for (std::uint32_t i = 0; i < frames; ++i)
            {
                in.setSample (ch, (int) i, (random.nextFloat() - 0.5f) * (i % 400 < 20 ? 1.6f : 0.1f));
                key.setSample (ch, (int) i, in.getSample (ch, (int) i));
            }

        // Three parameters somewhere new inside the block, Lookahead among them now and then.
        events.clear();
        for (int e = 0; e < 3; ++e)
        {
            const auto& p = params[(size_t) random.nextInt ((int) params.size())];
            events.addParamValue ((std::uint32_t) e * frames / 3, p.id, p.minValue + (p.maxValue - p.minValue) * random.nextDouble());
        }

        transport.songPositionSeconds = (std::int64_t) (block * 0.005 * (double) kelvo::clap::fixedPointFactor);
        audioThread.run (job);
    }

    plugin.stopProcessing();
}
