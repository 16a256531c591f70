// Batches, run as the real command on real files: every input into the output folder under its
// own name, each output the same file a single render writes; bad inputs named while the others
// go on; clashes refused before anything is rendered; 16-bit, 24-bit and FLAC output read back;
// Ctrl-C leaves no partial file.

#include "system/render/RenderFiles.h"

#include "AudioFiles.h"

#include <cmath>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

// Runs the renderer as a child process and judges it by its exit code, its printed text and the
// files it leaves on disk. Small helpers read those files back as raw bytes, decoded samples or
// sorted folder listings, and the tests compare one run's results with another's. The fixture
// gives each test a scratch folder of its own, so no output carries over. Runs that end by
// themselves go through runRenderer; the interrupt test spawns the process directly, because it
// needs the process id to signal it, and hands on this process's environment through environ.
extern char** environ;

namespace
{
    using namespace rendertest;

    // Lies outside the project's own fixtures, so the test that uses it first asserts that the
    // folder is there.
    const juce::File kits ("/usr/share/hydrogen/data/drumkits");

    juce::File fixture (const char* name)
    {
        return kelvo::test::fixturesFolder().getChildFile ("render").getChildFile (name);
    }

    // A file that cannot be read gives an empty block, and two empty blocks are equal. A
    // comparison therefore means something only once one of the files is known to exist, which the
    // callers establish first with an asserted copy or exit code.
    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }

    // An empty string from readAudioFile means success. The check is an EXPECT because
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value, so after a
    // failed read the caller still goes on with whatever was loaded.
    juce::AudioBuffer<float> decode (const juce::File& file, double* rate = nullptr)
    {
        ploom::render::LoadedAudio loaded;
        EXPECT_EQ (ploom::render::readAudioFile (file, loaded), "") << file.getFullPathName();
        if (rate != nullptr)
            *rate = loaded.sampleRate;
        return loaded.audio;
    }

    // Looks at one level only, but counts folders and hidden files too, so a leftover temporary
    // file shows up. The directory order is not fixed, hence the sort; it is case-sensitive, which
    // puts "PearlKick" before "bd_01" in the expected lists.
    juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    class BatchRender : public ::testing::Test
    {
    protected:
        // Only picks an unused name; SetUp creates the folder. GoogleTest builds a new fixture
        // object for each test and runs TearDown even after a failed ASSERT in the body, so the
        // folder is removed then as well.
        juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("batch", "", false);
        void SetUp() override { dir.createDirectory(); }
        void TearDown() override { dir.deleteRecursively(); }
    };
} // namespace

// The bad inputs stand between the good ones in the argument list, so a batch that gave up at its
// first failure would miss later outputs and fail the listing.
TEST_F (BatchRender, GoodFilesAreWrittenAsSingleRendersWhileBadOnesAreNamed)
{
    ASSERT_TRUE (kits.isDirectory()) << "the recorded one-shots come with Debian's hydrogen-drumkits (scripts/setup.sh)";

    // Rates, channel counts and formats differ from file to file.
    const juce::File good[] = { fixture ("loop-96k-mono.wav"), fixture ("loop-44k-stereo.wav"),
                                kits.getChildFile ("The Black Pearl 1.0/PearlKick-Hardest.wav"),
                                kits.getChildFile ("Millo_MultiLayered2/bd_01.flac") };
    const auto damaged = dir.getChildFile ("damaged.wav"), missing = dir.getChildFile ("missing.wav");
    ASSERT_TRUE (good[1].copyFileTo (damaged));
    truncate (damaged, 3000);

    const auto out = dir.getChildFile ("out");
    juce::StringArray args { good[0].getFullPathName(), damaged.getFullPathName(), good[1].getFullPathName(),
                             missing.getFullPathName(), good[2].getFullPathName(), good[3].getFullPathName(),
                             "--out-dir", out.getFullPathName(), "--jobs", "2", "--set", "attack=60", "--set", "sustain=-30" };
    const auto run = runRenderer (args);

    // Four of the six inputs succeed, yet one failure is enough for a non-zero exit code. The file
    // count in the summary includes the failed ones.
    EXPECT_EQ (run.exitCode, 1) << run.output;
    EXPECT_TRUE (run.output.contains ("damaged.wav: ") && run.output.contains ("is cut short")) << run.output;
    EXPECT_TRUE (run.output.contains ("missing.wav: cannot find")) << run.output;
    EXPECT_TRUE (run.output.contains ("6 files") && run.output.contains ("2 failed")) << run.output;

    // Only the good files' outputs: nothing partial, nothing for the bad ones.
    EXPECT_EQ (namesIn (out), juce::StringArray ("PearlKick-Hardest.wav", "bd_01.wav", "loop-44k-stereo.wav", "loop-96k-mono.wav"));

    for (const auto& input : good)
    {
        SCOPED_TRACE (input.getFileName());
        // Reused on each turn of the loop. The asserted exit code keeps a failed render from being
        // compared with the previous input's result.
        const auto single = dir.getChildFile ("single.wav");
        const auto alone = runRenderer ({ input.getFullPathName(), single.getFullPathName(), "--set", "attack=60", "--set", "sustain=-30" });
        ASSERT_EQ (alone.exitCode, 0) << alone.output;
        EXPECT_EQ (bytesOf (out.getChildFile (input.getFileNameWithoutExtension() + ".wav")), bytesOf (single))
            << "a batch's output is the single render's, byte for byte";

        double rate = 0.0, inputRate = 0.0;
        const auto rendered = decode (single, &rate);
        const auto source = decode (input, &inputRate);
        EXPECT_EQ (rate, inputRate);
        EXPECT_EQ (rendered.getNumChannels(), source.getNumChannels());
        EXPECT_EQ (rendered.getNumSamples(), source.getNumSamples());
    }
}

TEST_F (BatchRender, OutputsThatWouldClashOrReplaceAnInputAreRefusedBeforeRendering)
{
    // The folder is not part of an output's name, so a/kick.wav and b/kick.wav would both become
    // out/kick.wav.
    const auto a = dir.getChildFile ("a"), b = dir.getChildFile ("b");
    a.createDirectory();
    b.createDirectory();
    ASSERT_TRUE (fixture ("loop-44k-mono.wav").copyFileTo (a.getChildFile ("kick.wav")));
    ASSERT_TRUE (fixture ("loop-44k-mono.wav").copyFileTo (b.getChildFile ("kick.wav")));
    const auto out = dir.getChildFile ("out");

    struct Case { juce::StringArray args; const char* message; };
    const Case cases[] = {
        { { a.getChildFile ("kick.wav").getFullPathName(), b.getChildFile ("kick.wav").getFullPathName(), "--out-dir", out.getFullPathName() },
          "two inputs would write" },
        { { a.getChildFile ("kick.wav").getFullPathName(), "--out-dir", a.getFullPathName() }, "would replace an input" },
        { { a.getChildFile ("kick.wav").getFullPathName(), "--out-dir", out.getFullPathName(), "--format", "flac", "--bits", "32f" },
          "FLAC holds integer samples" },
        { { a.getChildFile ("kick.wav").getFullPathName(), "--out-dir", out.getFullPathName(), "--bits", "20" }, "--bits needs" },
        { { a.getChildFile ("kick.wav").getFullPathName(), b.getChildFile ("kick.wav").getFullPathName(), dir.getChildFile ("x.wav").getFullPathName() },
          "several inputs need --out-dir" },
    };

    const auto before = bytesOf (a.getChildFile ("kick.wav"));

    for (const auto& c : cases)
    {
        const auto run = runRenderer (c.args);
        EXPECT_NE (run.exitCode, 0) << c.args.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        // Even an empty output folder counts as a failure: the arguments must be refused before
        // the folder is made. The cases share this path, so one that created it would make the
        // later ones fail too.
        EXPECT_FALSE (out.exists()) << "nothing rendered for " << c.args.joinIntoString (" ");
        EXPECT_EQ (namesIn (a), juce::StringArray ("kick.wav"));
    }

    // The listing alone would miss an input overwritten in place under its own name.
    EXPECT_EQ (bytesOf (a.getChildFile ("kick.wav")), before);
}

TEST_F (BatchRender, IntegerAndFlacOutputReadBackWithinADitherStepOfTheFloatRender)
{
    const auto in = fixture ("loop-44k-stereo.wav");
    const auto reference = dir.getChildFile ("float.wav");
    // Quiet enough that no sample reaches full scale.
    const juce::StringArray settings { "--set", "attack=60", "--set", "output=-6" };
    juce::StringArray referenceArgs { in.getFullPathName(), reference.getFullPathName() };
    referenceArgs.addArray (settings);
    ASSERT_EQ (runRenderer (referenceArgs).exitCode, 0);
    const auto exact = decode (reference);

    struct Case { juce::StringArray options; const char* name; int bits; };
    // The third value is the depth the output should have. The plain "out.flac" case passes no
    // options, so it expects FLAC to be chosen by the extension and 24 bits by default.
    const Case cases[] = { { { "--bits", "16" }, "out16.wav", 16 }, { { "--bits", "24" }, "out24.wav", 24 },
                           { {}, "out.flac", 24 }, { { "--bits", "16" }, "out16.flac", 16 },
                           { { "--format", "flac", "--bits", "16" }, "formatted.flac", 16 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto out = dir.getChildFile (c.name);
        juce::StringArray args { in.getFullPathName(), out.getFullPathName() };
        args.addArray (settings);
        args.addArray (c.options);
        const auto run = runRenderer (args);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        juce::MemoryBlock head;
        out.loadFileAsData (head);
        // Checks the container by its first four bytes, so a WAV file merely named .flac would not
        // pass.
        EXPECT_EQ (juce::String (static_cast<const char*> (head.getData()), 4), out.hasFileExtension ("flac") ? "fLaC" : "RIFF");

        const auto read = decode (out);
        // These are ASSERTs because the loops below index both buffers with one buffer's sizes.
        ASSERT_EQ (read.getNumSamples(), exact.getNumSamples());
        ASSERT_EQ (read.getNumChannels(), exact.getNumChannels());

        // TPDF dither moves a sample by less than one step either way, and averages out.
        const auto step = std::ldexp (1.0, 1 - c.bits);
        // Full scale runs from -1 to 1 and is split into 2^bits steps, so 16 bits give a step of
        // 2^-15, about 0.0000305.
        double largest = 0.0, sum = 0.0;

        for (int ch = 0; ch < read.getNumChannels(); ++ch)
        {
            for (int i = 0; i < read.getNumSamples(); ++i)
            {
                const auto error = (double) read.getSample (ch, i) - (double) exact.getSample (ch, i);
                largest = juce::jmax (largest, std::abs (error));
                sum += error;
            }
        }

        // Rounding adds at most half a step to dither of less than one, hence 1.5. Rounding alone
        // could not pass half a step, so a larger error proves that dither was added.
        EXPECT_LE (largest, 1.5 * step);
        EXPECT_GT (largest, 0.5 * step) << "dithered, not merely rounded";
        // The sum keeps its signs, so opposite errors cancel. Always rounding down would shift the
        // mean by about half a step, ten times this limit.
        EXPECT_LT (std::abs (sum / (read.getNumSamples() * read.getNumChannels())), 0.05 * step);
    }
}

TEST_F (BatchRender, ClippedIntegerSamplesAreCountedInTheSummary)
{
    const auto out = dir.getChildFile ("out");
    const auto run = runRenderer ({ fixture ("loop-44k-stereo.wav").getFullPathName(), "--out-dir", out.getFullPathName(),
                                    "--bits", "16", "--set", "output=12" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("samples clipped in the 16-bit output")) << run.output;

    // The same 16-bit run without the raised output must not mention clipping, which shows that
    // the message depends on the samples and not on the bit depth.
    const auto fine = runRenderer ({ fixture ("loop-44k-stereo.wav").getFullPathName(), "--out-dir", out.getFullPathName(),
                                     "--bits", "16" });
    EXPECT_FALSE (fine.output.contains ("clipped")) << fine.output;
}

TEST_F (BatchRender, CtrlCStopsCleanlyAndLeavesNoPartialFile)
{
    // Two minutes at 96 kHz in blocks of one sample take seconds: long enough to be interrupted.
    const auto in = dir.getChildFile ("long.wav");
    juce::AudioBuffer<float> audio (1, 96000 * 120);
    juce::Random random (5);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, (random.nextFloat() - 0.5f) * 0.5f);
    writeWav (in, audio, 96000.0, 16);

    for (const auto* mode : { "single", "batch" })
    {
        SCOPED_TRACE (mode);
        const auto out = dir.getChildFile (juce::String (mode) + "-out");
        out.createDirectory();
        const auto single = juce::String (mode) == "single";
        // Both modes share one list. A single render becomes "in out/long.wav --block 1" plus an
        // empty last entry; a batch becomes "in --out-dir out --block 1".
        const juce::StringArray args { PLOOM_RENDER_PATH, in.getFullPathName(),
                                       single ? out.getChildFile ("long.wav").getFullPathName() : "--out-dir",
                                       single ? "--block" : out.getFullPathName(), single ? "1" : "--block", single ? "" : "1" };

        std::vector<std::string> storage;
        // Drops the empty entry of the single mode, which would otherwise reach the renderer as an
        // extra argument.
        for (const auto& a : args)
            if (a.isNotEmpty())
                storage.push_back (a.toStdString());
        // Holds pointers into the strings in storage, so it is filled only once storage is
        // complete: a later push_back could move the strings and leave the pointers dangling.
        std::vector<char*> argv;
        for (auto& s : storage)
            argv.push_back (s.data());
        argv.push_back (nullptr);

        pid_t pid = 0;
        // Must be an ASSERT: pid is still 0 if the spawn fails, and kill with 0 would signal this
        // test's own process group.
        ASSERT_EQ (posix_spawn (&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        // Gives the child time to start and be in the middle of its render. A signal sent before
        // it handles SIGINT would kill it, and the WIFEXITED check would fail.
        juce::Thread::sleep (500);
        kill (pid, SIGINT);

        int status = 0;
        // Blocks until the child has ended, so the folder is listed only after its cleanup.
        ASSERT_EQ (waitpid (pid, &status, 0), pid);
        ASSERT_TRUE (WIFEXITED (status)) << "stopped by itself, not killed";
        // 130 is the shell's convention for an interrupted command: 128 plus SIGINT's number, 2.
        EXPECT_EQ (WEXITSTATUS (status), 130);
        EXPECT_EQ (namesIn (out), juce::StringArray()) << "no output and no temporary file";
    }
}
