/*
 * Renders a list of files on several threads and reports progress, failures and a summary. plan
 * turns input paths into items and refuses clashing outputs before any audio is rendered; run then
 * lets workers claim items through a shared counter. Each worker leaves its result in that item's
 * slot, and the main thread polls the slots, so printing and totals stay on one thread. A shared
 * cancel flag stops both sides early.
 */
#include "BatchRender.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <thread>

namespace ploom::render
{

namespace
{
    // Formats as minutes and seconds without hours: 75.4 gives 1:15 and 3725 gives 62:05. Negative
    // times show as 0:00.
    juce::String clock (double seconds)
    {
        const auto s = juce::jmax (0, juce::roundToInt (seconds));
        return juce::String (s / 60) + ":" + juce::String (s % 60).paddedLeft ('0', 2);
    }

    // What the workers hand the main thread: each item's outcome, marked done when complete.
    struct Slot
    {
        // Plain data without a lock: one worker writes it before setting done, and the main thread
        // reads it only after seeing done.
        FileOutcome outcome;
        std::atomic<bool> done { false };
    };

    void drawBar (int done, int total, double audioSeconds, double secondsLeft)
    {
        constexpr int width = 30;
        // With 3 of 8 files done, 3 * 30 / 8 fills 11 of the 30 places. An empty batch counts as
        // full, which also avoids dividing by zero.
        const auto filled = total > 0 ? juce::jlimit (0, width, done * width / total) : width;
        const auto line = "[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString (" ", width - filled)
                          + "] " + juce::String (done) + "/" + juce::String (total) + " files, "
                          + juce::String (audioSeconds, 1) + " s of audio"
                          + (secondsLeft >= 0.0 ? ", " + clock (secondsLeft) + " left" : juce::String());
        // The carriage return redraws the same line, and padding to 78 columns wipes what a longer
        // earlier text left behind.
        std::fprintf (stderr, "\r%-78s", line.toRawUTF8());
        std::fflush (stderr);
    }

    void clearBar()
    {
        std::fprintf (stderr, "\r%78s\r", "");
        std::fflush (stderr);
    }
} // namespace

// Returns an empty string on success, else the reason; items may then hold the inputs accepted
// before the error.
juce::String BatchRender::plan (const juce::StringArray& inputs, const juce::File& outDir, const OutputFormat& format,
                                std::vector<Item>& items)
{
    items.clear();
    std::map<juce::String, juce::File> writers; // output path -> the input that writes it
    juce::StringArray inputPaths;

    // All paths are made absolute before the checks, so an output is also compared with inputs
    // that come later in the list.
    for (const auto& path : inputs)
        inputPaths.add (juce::File::getCurrentWorkingDirectory().getChildFile (path).getFullPathName());

    for (const auto& path : inputPaths)
    {
        const juce::File input (path);
        const auto output = outDir.getChildFile (input.getFileNameWithoutExtension() + format.extension());

        // Only the name without its extension survives, so a/take.wav and b/take.flac would both
        // write the same take file in outDir.
        if (const auto clash = writers.find (output.getFullPathName()); clash != writers.end())
            return "two inputs would write " + output.getFullPathName() + ": " + clash->second.getFullPathName() + " and "
                   + input.getFullPathName() + " (render them into different folders)";

        if (inputPaths.contains (output.getFullPathName()))
            return "the output " + output.getFullPathName() + " would replace an input (choose another --out-dir or --format)";

        writers.emplace (output.getFullPathName(), input);
        items.push_back ({ input, output, input.getSize() });
    }

    if (outDir.existsAsFile())
        return "--out-dir " + outDir.getFullPathName() + " is a file, not a folder";

    // Comes after the checks, so a refused plan leaves no new folder behind.
    if (! outDir.createDirectory())
        return "cannot create the folder " + outDir.getFullPathName();

    return {};
}

// Returns the exit code: 0 when every file was written, 1 when any failed, 130 (the shell's code
// for Ctrl-C) when cancelled.
int BatchRender::run (const std::vector<Item>& items, const RenderRecipe& recipe, const OutputFormat& format, int blockSize,
                      int jobs, const std::atomic<bool>& cancel, bool onTerminal)
{
    const auto total = (int) items.size();
    std::unique_ptr<Slot[]> slots (new Slot[(size_t) total]);
    std::atomic<int> next { 0 };
    const auto started = juce::Time::getMillisecondCounterHiRes();

    // Each worker takes the next file until none is left or Ctrl-C was pressed; a file's
    // processor, audio and output are its own, so memory stays flat however many files come.
    const auto work = [&]
    {
        // The atomic increment gives each index to one worker. Cancel is tested after the claim,
        // so a claimed slot may never be marked done.
        for (int i; (i = next++) < total && ! cancel.load();)
        {
            slots[(size_t) i].outcome = renderFile (items[(size_t) i].input, items[(size_t) i].output, recipe, format,
                                                    blockSize, &cancel);
            // Must stay after the outcome is stored, since this is what lets the main thread read
            // it.
            slots[(size_t) i].done = true;
        }
    };

    std::vector<std::thread> workers;

    // At least one worker and no more than there are files: 8 jobs for 3 files start 3 threads,
    // and 0 jobs start one.
    for (int j = 0; j < juce::jlimit (1, juce::jmax (1, total), jobs); ++j)
        workers.emplace_back (work);

    juce::int64 totalBytes = 0, doneBytes = 0;
    for (const auto& item : items)
        totalBytes += item.bytes;

    std::vector<bool> reported ((size_t) total, false);
    int done = 0, failed = 0, written = 0;
    double audioSeconds = 0.0;
    juce::int64 clipped = 0;

    // The main thread reports, in the order the files finish.
    const auto report = [&]
    {
        for (int i = 0; i < total; ++i)
        {
            if (reported[(size_t) i] || ! slots[(size_t) i].done.load())
                continue;

            reported[(size_t) i] = true;
            const auto& outcome = slots[(size_t) i].outcome;
            const auto& item = items[(size_t) i];
            // Failed files count here too, since their bytes are no longer waiting.
            doneBytes += item.bytes;

            // A cancelled file is neither done, failed nor written, but stays marked as reported.
            if (outcome.cancelled)
                continue;

            ++done;

            if (outcome.error.isNotEmpty())
            {
                ++failed;

                if (onTerminal)
                    clearBar(); // the failure's line goes above the bar

                std::cerr << "ploom-render: " << item.input.getFileName() << ": " << outcome.error << std::endl;
                continue;
            }

            ++written;
            audioSeconds += outcome.seconds;
            clipped += outcome.clippedSamples;

            if (! onTerminal)
                std::cout << item.input.getFileName() << " -> " << item.output.getFullPathName() << ": " << describe (outcome)
                          << std::endl;
        }

        if (onTerminal)
        {
            const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
            // Assumes time grows with input bytes: 30 of 120 MB after 10 s leaves 10 * 90 / 30 =
            // 30 s. Until a file finishes, -1 hides the estimate.
            const auto left = doneBytes > 0 ? elapsed * (double) (totalBytes - doneBytes) / (double) doneBytes : -1.0;
            drawBar (done, total, audioSeconds, left);
        }
    };

    for (;;)
    {
        report();

        // Cancel needs its own test, because unclaimed slots are never marked done and the count
        // would not reach total.
        if (std::count (reported.begin(), reported.end(), true) >= total || cancel.load())
            break;

        juce::Thread::sleep (100);
    }

    // The workers use this function's locals by reference, so they must end before it returns.
    for (auto& w : workers)
        w.join();

    // Picks up files that finished between the last poll and the join, which happens after a
    // cancel.
    report();

    if (onTerminal)
        clearBar();

    const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    if (cancel.load())
    {
        std::cout << "ploom-render: interrupted: " << written << " of " << total
                  << " files written; no partial file was left" << std::endl;
        return 130;
    }

    juce::String summary;
    // Speed is audio time over wall time: 600 s of audio in 20 s reads 30x.
    summary << total << (total == 1 ? " file" : " files") << ", " << juce::String (audioSeconds, 1) << " s of audio in "
            << juce::String (elapsed, 1) << " s, " << juce::roundToInt (elapsed > 0.0 ? audioSeconds / elapsed : 0.0)
            << "x realtime, " << failed << " failed";

    if (clipped > 0)
        summary << "; " << clipped << " samples clipped in the " << format.bitsPerSample() << "-bit output";

    std::cout << "ploom-render: " << summary << std::endl;
    return failed > 0 ? 1 : 0;
}

} // namespace ploom::render
