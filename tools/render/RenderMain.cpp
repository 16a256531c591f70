// ploom-render: runs the plug-in's real processor over an audio file, offline.

#include "AudioFiles.h"
#include "DemoLoop.h"
#include "DrumKitLoop.h"
#include "RenderJob.h"
#include "RunPlot.h"
#include "StateNotices.h"

#include "kelvo/presets/SafeXml.h"
#include "ploom/engine/PloomProcessor.h"

#include <cstdio>
#include <iostream>

#if JUCE_WINDOWS
 #include <io.h>
 #define isatty _isatty
 #define fileno _fileno
#else
 #include <unistd.h>
#endif

namespace
{
    using namespace ploom::render;

    constexpr const char* usage =
        "usage: ploom-render IN OUT [--set ID=VALUE]... [--block N]\n"
        "       ploom-render --demo OUT [--dry DRY] [--set ID=VALUE]... [--block N]\n"
        "       ploom-render --list-presets\n"
        "       ploom-render --help\n"
        "\n"
        "Processes IN (WAV, AIFF or FLAC, mono or stereo) through Orvane Transient Shaper and writes OUT as\n"
        "32-bit float WAV at the input's sample rate, aligned sample for sample with IN. Settings start\n"
        "from the plug-in's defaults; --state, then --preset, then each --set change them.\n"
        "\n"
        "  --set ID=VALUE  set a parameter, written as the plug-in shows it: attack=60, sustain=-30,\n"
        "                  speed=8ms, length=1.5s, clip=on, mix=80, output=-3, lookahead=2, clipGuard=on,\n"
        "                  bypass=off (repeat for several); a value outside the range is clamped, with a note\n"
        "  --preset NAME   start from a factory or user preset (\"Default\" is your saved Default)\n"
        "  --state FILE    start from a plug-in state saved by --save-state\n"
        "  --save-state FILE  write the plug-in state used for the render (to load it again later)\n"
        "  --list-presets  list the factory presets, then your own, and exit\n"
        "  --block N       block size in samples (default 512)\n"
        "  --bypass        render with the plug-in bypassed (the latency-compensated dry signal)\n"
        "  --delta         output only what the effect changes (processed minus dry)\n"
        "  --match         level the effect to the loudness of the input\n"
        "  --plot FILE.png draw input level, output level, applied gain and hits against time\n"
        "  --demo OUT      render a drum loop with Attack +60%, Sustain -40%, Soft Clip and Clip Guard on (any --set\n"
        "                  changes these): recorded drums from Debian's hydrogen-drumkits, else synthesised ones\n"
        "  --dry DRY       with --demo: also write the loop as it was before processing\n";

    struct Options
    {
        bool help = false;
        bool demo = false;
        juce::String input, output;
        std::vector<std::pair<juce::String, juce::String>> settings;
        int blockSize = 512;
        bool bypass = false, delta = false, match = false, listPresets = false;
        juce::String plot, preset, state, saveState, dry;
    };

    juce::String parseArguments (const juce::StringArray& args, Options& options)
    {
        juce::StringArray positional;

        for (int i = 0; i < args.size(); ++i)
        {
            const auto& arg = args[i];
            const auto next = [&]() -> juce::String { return i + 1 < args.size() ? args[++i] : juce::String(); };

            if (arg == "--help" || arg == "-h")
                options.help = true;
            else if (arg == "--demo")
                options.demo = true;
            else if (arg == "--set")
            {
                const auto pair = next();
                if (! pair.containsChar ('=') || pair.upToFirstOccurrenceOf ("=", false, false).trim().isEmpty())
                    return "--set needs ID=VALUE, got '" + pair + "'";
                options.settings.emplace_back (pair.upToFirstOccurrenceOf ("=", false, false).trim(),
                                               pair.fromFirstOccurrenceOf ("=", false, false));
            }
            else if (arg == "--block")
            {
                const auto text = next().trim();
                if (! text.containsOnly ("0123456789") || text.isEmpty() || text.getLargeIntValue() < 1 || text.getLargeIntValue() > 65536)
                    return "--block needs a whole number of samples from 1 to 65536, got '" + text + "'";
                options.blockSize = text.getIntValue();
            }
            else if (arg == "--preset" || arg == "--state" || arg == "--save-state" || arg == "--dry")
            {
                const auto value = next();
                if (value.isEmpty())
                    return arg + " needs " + (arg == "--preset" ? "a preset name" : "a file name");
                (arg == "--preset" ? options.preset : arg == "--state" ? options.state : arg == "--dry" ? options.dry : options.saveState) = value;
            }
            else if (arg == "--list-presets")
                options.listPresets = true;
            else if (arg == "--bypass")
                options.bypass = true;
            else if (arg == "--delta")
                options.delta = true;
            else if (arg == "--match")
                options.match = true;
            else if (arg == "--plot")
            {
                options.plot = next();
                if (options.plot.isEmpty() || options.plot.startsWith ("--"))
                    return "--plot needs a file name for the picture";
            }
            else if (arg == "--rate")
                return "--rate is not supported: the output always keeps the input's sample rate";
            else if (arg.startsWith ("--"))
                return "unknown option " + arg;
            else
                positional.add (arg);
        }

        if (options.help || options.listPresets)
            return {};

        const auto wanted = options.demo ? 1 : 2;

        if (positional.size() != wanted)
            return options.demo ? "--demo needs exactly one output file" : "needs an input file and an output file";

        if (options.dry.isNotEmpty() && ! options.demo)
            return "--dry goes with --demo (the input file is the dry signal)";

        options.input = options.demo ? juce::String() : positional[0];
        options.output = positional[wanted - 1];
        return {};
    }

    juce::File resolve (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    juce::String decibels (float gain)
    {
        return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain, -120.0f), 1) : juce::String ("-inf");
    }

    float peakOf (const juce::AudioBuffer<float>& audio)
    {
        float peak = 0.0f;
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            peak = juce::jmax (peak, audio.getMagnitude (ch, 0, audio.getNumSamples()));
        return peak;
    }

    void drawProgress (double fraction)
    {
        constexpr int width = 40;
        const auto filled = juce::jlimit (0, width, (int) (fraction * width));
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (width - filled), ' ').c_str(), (int) (fraction * 100.0));
        if (fraction >= 1.0)
            std::fprintf (stderr, "\r%s\r", std::string (width + 8, ' ').c_str());
        std::fflush (stderr);
    }

    void note (const juce::String& message)
    {
        std::cerr << "ploom-render: " << message << std::endl;
    }

    int fail (const juce::String& message)
    {
        note (message);
        return 1;
    }

    int run (const juce::StringArray& args)
    {
        Options options;

        if (auto error = parseArguments (args, options); error.isNotEmpty())
            return fail (error + " (see --help)");

        if (options.help)
        {
            std::cout << usage;
            return 0;
        }

        if (options.listPresets)
        {
            ploom::PloomProcessor processor;
            for (const auto& entry : processor.getPresetManager().getEntries())
                std::cout << entry.name << "\t" << (entry.isFactory ? "factory" : "user") << "\t" << entry.category << "\n";
            return 0;
        }

        const auto outFile = resolve (options.output);
        const auto plotFile = options.plot.isNotEmpty() ? resolve (options.plot) : juce::File();

        if (plotFile != juce::File() && plotFile == outFile)
            return fail ("the picture must not overwrite the output file");

        const auto dryFile = options.dry.isNotEmpty() ? resolve (options.dry) : juce::File();

        if (dryFile != juce::File() && (dryFile == outFile || dryFile == plotFile || (options.state.isNotEmpty() && dryFile == resolve (options.state))))
            return fail ("--dry must not overwrite the output file, the picture or the state file");

        LoadedAudio loaded;
        juce::String demoSource;

        if (options.demo)
        {
            auto demo = makeDemoLoop (DrumKitLoop::defaultKitFolder());
            loaded = std::move (demo.loop);
            demoSource = demo.source;
            // The demo's own settings, unless a preset or a state says otherwise.
            if (options.preset.isEmpty() && options.state.isEmpty())
                options.settings.insert (options.settings.begin(), { { "attack", "60" }, { "sustain", "-40" }, { "clip", "on" }, { "clipGuard", "on" } });
        }
        else
        {
            const auto inFile = resolve (options.input);

            if (inFile == outFile || inFile == plotFile)
                return fail ("the output file must not be the input file"
                             + juce::String (inFile == plotFile ? " (--plot)" : ""));

            if (auto error = readAudioFile (inFile, loaded); error.isNotEmpty())
                return fail (error);
        }

        ploom::PloomProcessor processor;

        // A command's result should not depend on a Default the user saved for the editor.
        processor.getPresetManager().loadInit();

        if (options.state.isNotEmpty())
        {
            const auto file = resolve (options.state);
            juce::MemoryBlock data;

            if (! file.existsAsFile() || ! file.loadFileAsData (data))
                return fail ("cannot read state file " + file.getFullPathName());

            const auto xml = kelvo::SafeXml::fromBinary (data.getData(), (int) data.getSize());
            if (xml == nullptr || xml->getTagName() != processor.getProductInfo().stateTag)
                return fail (file.getFileName() + " is not a saved state of this plug-in");

            processor.setStateInformation (data.getData(), (int) data.getSize());

            for (const auto& notice : StateNotices::afterRestore (*xml, processor, file.getFileName()))
                note (notice);
        }

        if (options.preset.isNotEmpty() && ! processor.getPresetManager().loadPresetByName (options.preset))
            return fail ("no preset named '" + options.preset + "' (see --list-presets)");

        for (const auto& [id, value] : options.settings)
        {
            const auto setting = RenderJob::applySetting (processor, id, value);

            if (setting.error.isNotEmpty())
                return fail (setting.error);

            if (setting.notice.isNotEmpty())
                note (setting.notice);
        }

        // The same switches the editor's chips set.
        if (options.bypass)
            RenderJob::applySetting (processor, "bypass", "on");
        processor.deltaOn = options.delta;
        processor.setMatchOn (options.match);

        if (options.saveState.isNotEmpty())
        {
            const auto file = resolve (options.saveState);
            if (file == outFile || file == plotFile || file == dryFile || (! options.demo && file == resolve (options.input)))
                return fail ("the state file must not overwrite the input, output or picture");

            juce::MemoryBlock data;
            processor.getStateInformation (data);
            juce::TemporaryFile temp (file);

            if (! temp.getFile().replaceWithData (data.getData(), data.getSize()) || ! temp.overwriteTargetFileWithTemporary())
                return fail ("cannot write " + file.getFullPathName());
        }

        // The loop as it goes in; processing works in place.
        if (dryFile != juce::File())
            if (auto error = writeFloatWav (dryFile, loaded.audio, loaded.sampleRate); error.isNotEmpty())
                return fail (error);

        // A failed run leaves none of the files it wrote (a failed write keeps what was there).
        const auto discardDry = [&]
        {
            if (dryFile != juce::File())
                dryFile.deleteFile();
        };

        RunPlot plot;
        std::vector<ploom::SweepFrame> frames (4096);
        const auto drainFrames = [&]
        {
            for (int n; (n = processor.getHitDisplayFeed().read (frames.data(), (int) frames.size())) > 0;)
                plot.add (frames.data(), n);
        };

        const auto inputPeak = peakOf (loaded.audio);
        const auto seconds = loaded.audio.getNumSamples() / loaded.sampleRate;
        const auto showProgress = seconds > 5.0 && isatty (fileno (stderr));

        const auto result = RenderJob::process (processor, loaded.audio, loaded.sampleRate, options.blockSize,
                                                showProgress ? RenderJob::Progress (drawProgress) : RenderJob::Progress(),
                                                plotFile != juce::File() ? RenderJob::AfterBlock (drainFrames) : RenderJob::AfterBlock());

        if (auto error = writeFloatWav (outFile, loaded.audio, loaded.sampleRate); error.isNotEmpty())
        {
            discardDry();
            return fail (error);
        }

        if (plotFile != juce::File())
        {
            const auto name = options.demo ? juce::String ("demo loop") : resolve (options.input).getFileName();
            // Each parameter set once, with the value it took.
            juce::StringArray settings;
            for (const auto& setting : options.settings)
                if (auto* parameter = RenderJob::findParameter (processor, setting.first))
                    settings.addIfNotAlreadyThere (setting.first + "=" + parameter->getCurrentValueAsText());
            if (options.bypass) settings.add ("bypass");
            if (options.delta) settings.add ("delta");
            if (options.match) settings.add ("match");

            if (auto error = plot.writePng (plotFile, name + (settings.isEmpty() ? juce::String() : "   " + settings.joinIntoString ("  ")));
                error.isNotEmpty())
            {
                outFile.deleteFile();
                discardDry();
                return fail (error);
            }
        }

        const auto realtime = result.processingSeconds > 0.0 ? seconds / result.processingSeconds : 0.0;

        if (demoSource.isNotEmpty())
            std::cout << "demo: " << demoSource << std::endl;

        std::cout << outFile.getFileName() << ": " << juce::String (seconds, 2) << " s "
                  << (loaded.audio.getNumChannels() == 1 ? "mono" : "stereo") << " at " << juce::String (loaded.sampleRate, 0)
                  << " Hz, input peak " << decibels (inputPeak) << " dBFS, output peak " << decibels (peakOf (loaded.audio))
                  << " dBFS, latency " << result.latencySamples << " samples, " << juce::String (juce::roundToInt (realtime)) << "x realtime"
                  << std::endl;
        return 0;
    }
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return run (args);
}
