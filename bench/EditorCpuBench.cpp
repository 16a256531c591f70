// What the open editor costs while audio plays: the built plug-in in JUCE's hosting, an audio
// thread playing the demo loop in real time (48 kHz stereo, 512-sample blocks, Attack +50 %,
// Sustain -30 %), first with no editor, then with the editor open in a window at scale 1 and at
// scale 2, ten seconds each. Prints the CPU share of a core for the whole host process, its audio
// thread, its message thread (where the editor paints) and the X server (where the pictures are
// put on screen), and the editor's cost: the process, its message thread and the X server beyond
// what they use with the editor closed. The message thread's share moves least from run to run.
//
//   xvfb-run -a -s "-screen 0 2560x1440x24" build/bench/editor_cpu_bench [PLUGIN... [SECONDS]]
//
// Each PLUGIN is "vst3" or "lv2" (this build's bundle in that format), or the path of a .vst3 or
// .lv2 bundle of any build (for before-and-after figures); an empty one means this build's VST3,
// and so does giving none. With several, each case runs for each plug-in in turn before the
// next case (closed, closed, 1x, 1x, 2x, 2x), so they are compared within the same minute on a
// busy machine, and a summary of the editor's costs follows. To compare the formats:
//
//   xvfb-run -a -s "-screen 0 2560x1440x24" build/bench/editor_cpu_bench vst3 lv2
//
// Only the plug-in being measured plays; the others stay loaded, idle, with their editors closed.
// With its editor closed a plug-in runs its timers on a thread of its own; with it open, on the
// host's message thread (LV2 through the host's idle calls, VST3 through the host's run loop).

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
#include <vector>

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

void print (const juce::String& what, const Shares& s, const Shares* closed)
{
    std::printf ("%-22s process %5.1f %%   audio thread %4.1f %%   message thread %4.1f %%   X server %5.1f %%", what.toRawUTF8(),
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

// One plug-in to measure: what the command line named, loaded and prepared.
struct Subject
{
    juce::String name;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    Shares closed, open[2];
};

// "vst3", "lv2" or "" (this build's bundles), or a bundle's path; null, with the reason in
// error, when it cannot be loaded.
std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& argument, juce::String& name, juce::String& error)
{
    if (argument.isEmpty() || argument == "vst3" || argument == "lv2")
    {
        const auto lv2 = argument == "lv2";
        name = lv2 ? "LV2" : "VST3";
        return pluginhost::loadBuiltBundle (lv2 ? pluginhost::Format::lv2 : pluginhost::Format::vst3, sampleRate, blockSize, error);
    }

    const juce::File bundle (juce::File::getCurrentWorkingDirectory().getChildFile (argument));
    const auto lv2 = bundle.hasFileExtension ("lv2");
    name = lv2 ? "LV2" : "VST3";
    return lv2 ? pluginhost::loadLv2Bundle (bundle, sampleRate, blockSize, error)
               : pluginhost::loadVst3Bundle (bundle, sampleRate, blockSize, error);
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

    // The plug-ins, then the seconds per case if the last argument is a number.
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    auto seconds = 10.0;
    if (arguments.size() > 1 && arguments[arguments.size() - 1].containsOnly ("0123456789."))
    {
        seconds = arguments[arguments.size() - 1].getDoubleValue();
        arguments.remove (arguments.size() - 1);
    }

    if (arguments.isEmpty())
        arguments.add ({});

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::fprintf (stderr, "editor_cpu_bench: no display; run it under xvfb-run\n");
        return 1;
    }

    std::vector<Subject> subjects;

    for (const auto& argument : arguments)
    {
        Subject subject;
        juce::String error;
        subject.plugin = load (argument, subject.name, error);
        subject.name << " #" << (int) subjects.size() + 1; // the plug-ins in the order given

        if (subject.plugin == nullptr)
        {
            std::fprintf (stderr, "editor_cpu_bench: %s: %s\n", argument.toRawUTF8(), error.toRawUTF8());
            return 1;
        }

        subject.plugin->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        subject.plugin->prepareToPlay (sampleRate, blockSize);
        setParameter (*subject.plugin, "Attack", 50.0f);
        setParameter (*subject.plugin, "Sustain", -30.0f);
        subjects.push_back (std::move (subject));
    }

    const auto demo = ploom::render::makeDemoLoop (ploom::render::DrumKitLoop::defaultKitFolder());
    juce::StringArray described;
    for (const auto& argument : arguments)
        described.add ((arguments.size() > 1 ? "#" + juce::String (described.size() + 1) + " " : juce::String())
                       + (argument.isEmpty() || argument == "vst3" ? "this build's VST3" : argument == "lv2" ? "this build's LV2" : argument));

    std::printf ("%s, %.0f s per case; the loop: %s\n", described.joinIntoString (", ").toRawUTF8(), seconds, demo.source.toRawUTF8());
    const auto label = [&] (const Subject& s, const char* what) { return subjects.size() > 1 ? s.name + " " + what : juce::String (what); };

    for (auto& subject : subjects)
    {
        AudioThread audio (*subject.plugin, demo.loop.audio);
        subject.closed = measure (audio, seconds);
        print (label (subject, "editor closed"), subject.closed, nullptr);
    }

    for (const auto scale : { 1.0f, 2.0f })
    {
        for (auto& subject : subjects)
        {
            AudioThread audio (*subject.plugin, demo.loop.audio);
            pluginhost::PluginWindow window (*subject.plugin);

            // The user sets the window's size, as in a DAW; the editor scales its design to fit.
            if (window.editor != nullptr)
                window.editor->setSize (juce::roundToInt (820.0f * scale), juce::roundToInt (560.0f * scale));

            auto& open = subject.open[scale == 1.0f ? 0 : 1];
            open = measure (audio, seconds);
            print (label (subject, scale == 1.0f ? "editor at 1x" : "editor at 2x"), open, &subject.closed);
        }
    }

    if (subjects.size() > 1)
    {
        std::printf ("\nthe editor's cost, %% of a core:        at 1x: process  message thread  X server"
                     "     at 2x: process  message thread  X server\n");

        for (const auto& s : subjects)
        {
            std::printf ("%-38s", s.name.toRawUTF8());

            for (const auto& open : s.open)
                std::printf ("        %5.1f   %13.1f  %8.1f", 100.0 * (open.process - s.closed.process),
                             100.0 * (open.messageThread - s.closed.messageThread), 100.0 * (open.xServer - s.closed.xServer));

            std::printf ("\n");
        }
    }

    for (auto& subject : subjects)
    {
        subject.plugin->releaseResources();
        subject.plugin.reset();
    }

    home.deleteRecursively();
    return 0;
}
