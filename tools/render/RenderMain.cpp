// ploom-render: runs the plug-in's real processor over audio files, offline: one file, or a
// whole folder's worth into an output folder, several at once.

#include "AudioFiles.h"
#include "BatchRender.h"
#include "DemoLoop.h"
#include "DrumKitLoop.h"
#include "FileRender.h"
#include "RenderJob.h"
#include "RenderOptions.h"
#include "RenderRecipe.h"
#include "RunPlot.h"

#include "ploom/plugin/PloomProcessor.h"

#include <csignal>
#include <cstdio>
#include <iostream>

#if JUCE_WINDOWS
 #include <io.h>
 // The Windows runtime declares these two with a leading underscore; the macros let the code below
 // use the POSIX names everywhere.
 #define isatty _isatty
 #define fileno _fileno
#else
 #include <unistd.h>
#endif

namespace
{
    using namespace ploom::render;

    // Ctrl-C asks every render to stop at its next block; nothing half-written is kept. A
    // second Ctrl-C ends the program at once.
    std::atomic<bool> interrupted { false };

    // Only sets the flag and resets the signal, as little may be done inside a signal handler. The
    // message waits until the render has returned.
    void onInterrupt (int)
    {
        interrupted = true;
        // Restoring the default action is what lets the second Ctrl-C end the program.
        std::signal (SIGINT, SIG_DFL);
    }

    // Redraws one line on stderr by starting with a carriage return. At 0.5 the bar has 20 marks
    // and 20 spaces; the limit keeps both string lengths from going negative.
    void drawProgress (double fraction)
    {
        constexpr int width = 40;
        const auto filled = juce::jlimit (0, width, (int) (fraction * width));
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (width - filled), ' ').c_str(), (int) (fraction * 100.0));
        // The drawn line is 47 characters (brackets, 40 for the bar, a space, three digits and the
        // percent sign), so 48 blanks wipe it and the summary starts on a clean line.
        if (fraction >= 1.0)
            std::fprintf (stderr, "\r%s\r", std::string (width + 8, ' ').c_str());
        std::fflush (stderr);
    }

    // Messages go to stderr, which leaves stdout to the results and listings.
    void note (const juce::String& message)
    {
        std::cerr << "ploom-render: " << message << std::endl;
    }

    // Returns the exit status, so a caller can report and leave in one statement.
    int fail (const juce::String& message)
    {
        note (message);
        return 1;
    }

    // 130 is the shell convention for a program ended by SIGINT: 128 plus signal number 2.
    int interruptedExit()
    {
        note ("interrupted; no output was written");
        return 130;
    }

    // Takes the state from a processor of its own, set up by the same recipe as the render's and
    // never run over audio. The data goes to a temporary file first, so a failed write leaves an
    // existing state file alone. Returns an empty string on success.
    juce::String saveState (const RenderOptions& options, const RenderRecipe& recipe)
    {
        ploom::PloomProcessor processor;
        recipe.apply (processor);

        juce::MemoryBlock data;
        processor.getStateInformation (data);
        const auto file = resolvePath (options.saveState);
        juce::TemporaryFile temp (file);

        if (! temp.getFile().replaceWithData (data.getData(), data.getSize()) || ! temp.overwriteTargetFileWithTemporary())
            return "cannot write " + file.getFullPathName();

        return {};
    }

    // Plans all items before anything is rendered, so an error in the plan or a clash with the
    // state file ends the run early. The exit status then comes from BatchRender::run.
    int renderBatch (const RenderOptions& options, const RenderRecipe& recipe, const OutputFormat& format)
    {
        std::vector<BatchRender::Item> items;

        if (auto error = BatchRender::plan (options.inputs, resolvePath (options.outDir), format, items); error.isNotEmpty())
            return fail (error);

        if (options.saveState.isNotEmpty())
        {
            // Compared with every input and output before the state is written, because the write
            // would replace whichever file it hit.
            const auto file = resolvePath (options.saveState);

            for (const auto& item : items)
                if (file == item.input || file == item.output)
                    return fail ("the state file must not overwrite an input or an output");

            if (auto error = saveState (options, recipe); error.isNotEmpty())
                return fail (error);
        }

        // Zero means --jobs was not given, as the parser accepts nothing below 1.
        const auto jobs = options.jobs > 0 ? options.jobs : juce::SystemStats::getNumCpus();
        return BatchRender::run (items, recipe, format, options.blockSize, jobs, interrupted, isatty (fileno (stderr)) != 0);
    }

    // Checks the paths against each other, loads the audio, writes the state and the dry loop,
    // then processes, writes OUT and draws the picture. The order matters: the path checks must
    // precede every write, and the dry loop must be written before processing overwrites the
    // buffer.
    int renderOne (const RenderOptions& options, const RenderRecipe& recipe, const OutputFormat& format)
    {
        const auto outFile = resolvePath (options.output);
        // An empty File stands for a file that was not asked for, and the tests below rely on
        // that. A demo has no entry in inputs, so inputs[0] must not be read for it.
        const auto plotFile = options.plot.isNotEmpty() ? resolvePath (options.plot) : juce::File();
        const auto dryFile = options.dry.isNotEmpty() ? resolvePath (options.dry) : juce::File();
        const auto inFile = options.demo ? juce::File() : resolvePath (options.inputs[0]);

        if (plotFile != juce::File() && plotFile == outFile)
            return fail ("the picture must not overwrite the output file");

        if (dryFile != juce::File() && (dryFile == outFile || dryFile == plotFile || (options.state.isNotEmpty() && dryFile == resolvePath (options.state))))
            return fail ("--dry must not overwrite the output file, the picture or the state file");

        if (! options.demo && (inFile == outFile || inFile == plotFile))
            return fail ("the output file must not be the input file" + juce::String (inFile == plotFile ? " (--plot)" : ""));

        LoadedAudio loaded;
        juce::String demoSource;

        if (options.demo)
        {
            auto demo = makeDemoLoop (DrumKitLoop::defaultKitFolder());
            loaded = std::move (demo.loop);
            demoSource = demo.source;
        }
        else if (auto error = readAudioFile (inFile, loaded); error.isNotEmpty())
        {
            return fail (error);
        }

        if (options.saveState.isNotEmpty())
        {
            // Reached only once the input has loaded, so an unreadable input writes no state file.
            const auto file = resolvePath (options.saveState);

            if (file == outFile || file == plotFile || file == dryFile || (! options.demo && file == inFile))
                return fail ("the state file must not overwrite the input, output or picture");

            if (auto error = saveState (options, recipe); error.isNotEmpty())
                return fail (error);
        }

        // The loop as it goes in; processing works in place.
        if (dryFile != juce::File())
            if (auto error = writeAudioFile (dryFile, loaded.audio, loaded.sampleRate, {}).error; error.isNotEmpty())
                return fail (error);

        // A failed run leaves none of the files it wrote (a failed write keeps what was there).
        const auto discardDry = [&]
        {
            // Does nothing without --dry, so every failing path below can call it.
            if (dryFile != juce::File())
                dryFile.deleteFile();
        };

        juce::AudioBuffer<float> key;

        if (recipe.hasKey())
        {
            // The key is fetched only now because its rate and length must fit the loaded audio.
            if (auto error = recipe.keyFor (loaded.sampleRate, loaded.audio.getNumSamples(), key); error.isNotEmpty())
            {
                discardDry();
                return fail (error);
            }
        }

        ploom::PloomProcessor processor;
        recipe.apply (processor);

        RunPlot plot;
        std::vector<ploom::SweepFrame> frames (4096);
        // Runs after each block and reads until the feed is empty, so frames do not pile up over a
        // long file. The 4096-frame buffer is reused, and a larger backlog just takes several
        // reads.
        const auto drainFrames = [&]
        {
            for (int n; (n = processor.getHitDisplayFeed().read (frames.data(), (int) frames.size())) > 0;)
                plot.add (frames.data(), n);
        };

        FileOutcome outcome;
        outcome.sampleRate = loaded.sampleRate;
        outcome.numChannels = loaded.audio.getNumChannels();
        outcome.seconds = loaded.audio.getNumSamples() / loaded.sampleRate;
        // Must be measured before process, which replaces the input in this same buffer.
        outcome.inputPeak = peakOf (loaded.audio);
        // A bar is drawn only for audio longer than 5 seconds and only on a terminal, which keeps
        // carriage returns out of a redirected log.
        const auto showProgress = outcome.seconds > 5.0 && isatty (fileno (stderr));

        const auto result = RenderJob::process (processor, loaded.audio, loaded.sampleRate, options.blockSize,
                                                showProgress ? RenderJob::Progress (drawProgress) : RenderJob::Progress(),
                                                plotFile != juce::File() ? RenderJob::AfterBlock (drainFrames) : RenderJob::AfterBlock(),
                                                &interrupted, recipe.hasKey() ? &key : nullptr);

        // OUT has not been written at this point, so the dry loop is the only audio file to
        // remove.
        if (result.cancelled)
        {
            discardDry();
            return interruptedExit();
        }

        const auto written = writeAudioFile (outFile, loaded.audio, loaded.sampleRate, format);

        if (written.error.isNotEmpty())
        {
            discardDry();
            return fail (written.error);
        }

        if (plotFile != juce::File())
        {
            const auto name = options.demo ? juce::String ("demo loop") : inFile.getFileName();
            // Each parameter set once, with the value it took.
            juce::StringArray settings;
            // Values are read back from the processor, so with mix=50 and then mix=80 both passes
            // give the same text and it is added once. A clamped value shows as what was used.
            for (const auto& setting : options.settings)
                if (auto* parameter = RenderJob::findParameter (processor, setting.first))
                    settings.addIfNotAlreadyThere (setting.first + "=" + parameter->getCurrentValueAsText());
            if (options.bypass) settings.add ("bypass");
            if (options.delta) settings.add ("delta");
            if (options.match) settings.add ("match");
            if (options.listen) settings.add ("listen");

            if (auto error = plot.writePng (plotFile, name + (settings.isEmpty() ? juce::String() : "   " + settings.joinIntoString ("  ")));
                error.isNotEmpty())
            {
                outFile.deleteFile();
                discardDry();
                return fail (error);
            }
        }

        // Taken from the float buffer, not from the written file, so it can lie above full scale
        // even when integer samples were clipped.
        outcome.outputPeak = peakOf (loaded.audio);
        // Audio seconds per processing second: 60 s rendered in 0.5 s gives 120. A time too short
        // to measure gives 0 instead of a division by zero.
        const auto realtime = result.processingSeconds > 0.0 ? outcome.seconds / result.processingSeconds : 0.0;

        if (demoSource.isNotEmpty())
            std::cout << "demo: " << demoSource << std::endl;

        std::cout << outFile.getFileName() << ": " << describe (outcome) << ", latency " << result.latencySamples
                  << " samples, " << juce::String (juce::roundToInt (realtime)) << "x realtime";

        if (written.clippedSamples > 0)
            std::cout << ", " << written.clippedSamples << " samples clipped in the " << format.bitsPerSample() << "-bit output";

        std::cout << std::endl;
        return 0;
    }

    // Options that only print something return before a format is chosen or a recipe prepared. The
    // result is the program's exit status.
    int run (const juce::StringArray& args)
    {
        RenderOptions options;

        if (auto error = RenderOptions::parse (args, options); error.isNotEmpty())
            return fail (error + " (see --help)");

        if (options.help)
        {
            std::cout << RenderOptions::usage();
            return 0;
        }

        if (options.version)
        {
            std::cout << "ploom-render " << JucePlugin_VersionString << "\n"
                      << "Copyright (C) 2026 Vantrel Engineering. GNU General Public License version 3.\n";
            return 0;
        }

        if (options.listPresets)
        {
            // The preset list belongs to a processor, so one is built just to read it. Columns are
            // separated by tabs.
            ploom::PloomProcessor processor;
            for (const auto& entry : processor.getPresetManager().getEntries())
                std::cout << entry.name << "\t" << (entry.isFactory ? "factory" : "user") << "\t" << entry.category << "\n";
            return 0;
        }

        OutputFormat format;

        // A batch has no single output name to take the format from, so it passes an empty one and
        // only --format and --bits decide.
        if (auto error = OutputFormat::choose (options.format, options.bits, options.isBatch() ? juce::String() : options.output, format);
            error.isNotEmpty())
            return fail (error);

        RenderRecipe recipe;
        juce::StringArray notices;
        const auto error = recipe.prepare (options, notices);

        // Printed before the error is checked, so notes gathered up to a failure are still seen.
        for (const auto& notice : notices)
            note (notice);

        if (error.isNotEmpty())
            return fail (error);

        return options.isBatch() ? renderBatch (options, recipe, format) : renderOne (options, recipe, format);
    }
} // namespace

int main (int argc, char* argv[])
{
    std::signal (SIGINT, onInterrupt);
    // Must be alive before the first processor is built and outlive the last one, so it stays in
    // main around run. It shares its name with the namespace, yet juce:: below still works, as a
    // name before :: is never looked up as a variable.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    // Starts at 1 to skip the program's own name.
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return run (args);
}
