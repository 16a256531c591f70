// What the open editor costs while audio plays: the built VST3 plug-in in JUCE's hosting, an
// audio thread playing the demo loop in real time (48 kHz stereo, 512-sample blocks, Attack
// +50 %, Sustain -30 %), first with no editor, then with the editor open in a window at scale 1
// and at scale 2, ten seconds each. Prints the CPU share of a core for the whole host process,
// its audio thread, its message thread (where the editor paints) and the X server (where the
// pictures are put on screen), and the editor's cost: the process, its message thread and the X
// server beyond what they use with the editor closed. The message thread's share moves least
// from run to run.
//
//   xvfb-run -a -s "-screen 0 2560x1440x24" build/bench/editor_cpu_bench [PLUGIN.vst3 [SECONDS]]
//
// With a bundle path, measures that build instead of this one (for before-and-after figures);
// an empty path means this one.

#include "tools/headless/HeadlessDisplay.h"
#include "tools/pluginhost/BuiltBundle.h"
#include "tools/pluginhost/PluginWindow.h"
#include "tools/render/DemoLoop.h"
#include "tools/render/DrumKitLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

double cpuSeconds (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// CPU seconds this program's X server (the one $DISPLAY names) has used so far, user and system;
// 0 when it is not found.
double xServerSeconds()
{
    const auto* display = std::getenv ("DISPLAY");

    if (display == nullptr)
        return 0.0;

    for (const auto& dir : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
    {
        const auto comm = dir.getChildFile ("comm").loadFileAsString().trim();

        if (comm != "Xvfb" && comm != "Xorg")
            continue;

        // The command line's arguments, separated by NULs: one of them is the display's name.
        juce::MemoryBlock cmdline;
        dir.getChildFile ("cmdline").loadFileAsData (cmdline);
        juce::StringArray arguments;
        for (const auto* p = (const char*) cmdline.getData(), *end = p + cmdline.getSize(); p < end; p += std::strlen (p) + 1)
            arguments.add (juce::String::fromUTF8 (p));

        if (! arguments.contains (juce::String (display)))
            continue;

        // Fields after the command's closing parenthesis, from the state on: utime and stime are
        // the 12th and 13th.
        const auto stat = dir.getChildFile ("stat").loadFileAsString().fromLastOccurrenceOf (")", false, false);
        const auto fields = juce::StringArray::fromTokens (stat, " ", "");

        if (fields.size() > 12)
            return (double) (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) / (double) sysconf (_SC_CLK_TCK);
    }

    return 0.0;
}

// Plays the loop through the plug-in at the pace of a sound card, on its own thread.
class AudioThread
{
public:
    AudioThread (juce::AudioPluginInstance& p, const juce::AudioBuffer<float>& l) : plugin (p), loop (l)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    double cpuSecondsUsed() const { return cpu.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        auto next = std::chrono::steady_clock::now();
        const auto period = std::chrono::nanoseconds ((long long) (1.0e9 * blockSize / sampleRate));
        int position = 0;

        while (! stop)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (ch, i, loop.getSample (juce::jmin (ch, loop.getNumChannels() - 1), (position + i) % loop.getNumSamples()));

            position = (position + blockSize) % loop.getNumSamples();
            plugin.processBlock (block, midi);
            cpu.store (cpuSeconds (CLOCK_THREAD_CPUTIME_ID));

            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioPluginInstance& plugin;
    const juce::AudioBuffer<float>& loop;
    std::atomic<bool> stop { false };
    std::atomic<double> cpu { 0.0 };
    std::thread thread;
};

struct Shares
{
    double process = 0.0, audio = 0.0, xServer = 0.0, messageThread = 0.0;
};

// Runs the message loop for the given time and returns the CPU shares of one core it took.
Shares measure (const AudioThread& audio, double seconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000); // let the window settle

    const auto wall0 = juce::Time::getMillisecondCounterHiRes();
    const auto process0 = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
    const auto audio0 = audio.cpuSecondsUsed();
    const auto x0 = xServerSeconds();
    const auto message0 = cpuSeconds (CLOCK_THREAD_CPUTIME_ID); // this thread runs the message loop

    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));

    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wall0) / 1000.0;
    return { (cpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - process0) / wall,
             (audio.cpuSecondsUsed() - audio0) / wall,
             (xServerSeconds() - x0) / wall,
             (cpuSeconds (CLOCK_THREAD_CPUTIME_ID) - message0) / wall };
}

void print (const char* what, const Shares& s, const Shares* closed)
{
    std::printf ("%-16s process %5.1f %%   audio thread %4.1f %%   message thread %4.1f %%   X server %5.1f %%", what,
                 100.0 * s.process, 100.0 * s.audio, 100.0 * s.messageThread, 100.0 * s.xServer);

    if (closed != nullptr)
        std::printf ("   editor: %4.1f %% in the process (%4.1f %% on the message thread), %4.1f %% in the X server",
                     100.0 * (s.process - closed->process), 100.0 * (s.messageThread - closed->messageThread),
                     100.0 * (s.xServer - closed->xServer));

    std::printf ("\n");
    std::fflush (stdout);
}

void setParameter (juce::AudioProcessor& plugin, const juce::String& name, float value)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
}

} // namespace

int main (int argc, char** argv)
{
    // The plug-in may write its settings: keep them out of the user's home.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("editor-bench-home", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    headless::prepareBareXServer();
    juce::ScopedJuceInitialiser_GUI juce;
    const auto seconds = argc > 2 ? juce::String (argv[2]).getDoubleValue() : 10.0;

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::fprintf (stderr, "editor_cpu_bench: no display; run it under xvfb-run\n");
        return 1;
    }

    juce::String error;
    auto plugin = argc > 1 && juce::String (argv[1]).isNotEmpty() ? pluginhost::loadVst3Bundle (juce::File (argv[1]), sampleRate, blockSize, error)
                           : pluginhost::loadBuiltBundle (pluginhost::Format::vst3, sampleRate, blockSize, error);

    if (plugin == nullptr)
    {
        std::fprintf (stderr, "editor_cpu_bench: %s\n", error.toRawUTF8());
        return 1;
    }

    plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    plugin->prepareToPlay (sampleRate, blockSize);
    setParameter (*plugin, "Attack", 50.0f);
    setParameter (*plugin, "Sustain", -30.0f);

    const auto demo = ploom::render::makeDemoLoop (ploom::render::DrumKitLoop::defaultKitFolder());
    std::printf ("%s, %.0f s per case; the loop: %s\n", argc > 1 && juce::String (argv[1]).isNotEmpty() ? argv[1] : "this build's VST3", seconds,
                 demo.source.toRawUTF8());

    Shares closed;
    {
        AudioThread audio (*plugin, demo.loop.audio);
        closed = measure (audio, seconds);
        print ("editor closed", closed, nullptr);

        for (const auto scale : { 1.0f, 2.0f })
        {
            pluginhost::PluginWindow window (*plugin);

            // The user sets the window's size, as in a DAW; the editor scales its design to fit.
            if (window.editor != nullptr)
                window.editor->setSize (juce::roundToInt (820.0f * scale), juce::roundToInt (560.0f * scale));

            const auto open = measure (audio, seconds);
            print (scale == 1.0f ? "editor at 1x" : "editor at 2x", open, &closed);
        }
    }

    plugin->releaseResources();
    plugin.reset();
    home.deleteRecursively();
    return 0;
}
