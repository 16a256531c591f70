/*
 * Starts the renderer as a separate program with real command lines and judges it by its exit
 * code, its printed text and the files it leaves. A typical test writes a WAV into its own
 * temporary folder, passes the paths to runRenderer and reads the result back with readWav. Tests
 * that demand sample-exact output write their input as 32-bit files. The preset tests also use the
 * processor class in the test process, to store a user preset or to look up the factory values
 * that the program's output is compared with.
 */
#include "support/TestAudio.h"
#include "ploom/PloomProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

namespace
{
    struct Run
    {
        // Stays at -1 when the program cannot be started. That also counts as a failed exit, so
        // the tests of refused input check the printed message as well.
        int exitCode = -1;
        juce::String output;
    };

    Run runRenderer (const juce::StringArray& args)
    {
        juce::StringArray command { PLOOM_RENDER_PATH };
        command.addArray (args);

        juce::ChildProcess child;
        Run run;

        // Both streams are captured into one string, so a test finds a message whichever stream it
        // was printed to.
        if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return run;

        // The output is read to its end before the wait. The other way round, a child that fills
        // the pipe would block on writing while this side waits for it to finish.
        run.output = child.readAllProcessOutput();
        child.waitForProcessToFinish (120000);
        run.exitCode = (int) child.getExitCode();
        return run;
    }

    // With 32 bits the WAV format stores floats, so samples survive the trip unchanged; the
    // default of 24 bits rounds them.
    void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int bits = 24)
    {
        // An output stream on an existing file starts at its end, so an old file has to go first
        // or the new audio would be appended to it.
        file.deleteFile();
        juce::WavAudioFormat wav;
        // The writer takes over the released stream. Its destruction at the end of the function
        // completes and closes the file, so the renderer can be started as soon as this returns.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (file.createOutputStream().release(), rate, (unsigned) audio.getNumChannels(), bits, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    // A file that cannot be opened gives an empty buffer and leaves rate untouched, so callers
    // should check the size before they compare samples.
    juce::AudioBuffer<float> readWav (const juce::File& file, double* rate = nullptr)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        juce::AudioBuffer<float> audio;
        if (reader == nullptr)
            return audio;
        audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        if (rate != nullptr)
            *rate = reader->sampleRate;
        return audio;
    }

    // The seed is fixed, so equal arguments give equal samples. One generator fills the channels
    // in turn, which makes left and right differ and lets a channel swap show up.
    juce::AudioBuffer<float> noise (int channels, int samples, float level)
    {
        juce::AudioBuffer<float> audio (channels, samples);
        juce::Random random (3);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                audio.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * level);
        return audio;
    }

    class RenderCommand : public ::testing::Test
    {
    protected:
        // This only picks a name that is not taken yet; SetUp creates the folder, and TearDown
        // removes it with all that a test left inside.
        juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("render", "", false);
        void SetUp() override { dir.createDirectory(); }
        void TearDown() override { dir.deleteRecursively(); }
    };
} // namespace

// At default settings the processor must pass audio through unchanged, so the rendered file has to
// equal the source bit for bit.
TEST_F (RenderCommand, DefaultsNullAgainstTheInputWithTheSameLengthAndRate)
{
    struct Case { int channels; double rate; int samples; };

    // A minute of stereo goes through in one go, as does an odd-length mono file.
    for (const auto& [channels, rate, samples] : { Case { 1, 44100.0, 30011 }, Case { 2, 48000.0, 60 * 48000 } })
    {
        const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");
        const auto source = noise (channels, samples, 0.5f);
        writeWav (in, source, rate, 32);

        // 30011 samples in blocks of 100 leave a last block of 11, so the mono case covers a short
        // final block; the stereo case divides evenly into 28800 blocks.
        const auto run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--block", "100" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("latency")) << run.output;

        double outRate = 0.0;
        const auto rendered = readWav (out, &outRate);
        ASSERT_EQ (rendered.getNumChannels(), channels);
        // Equal length, together with the sample comparison below, means the delay is taken off
        // the start and the end is still complete. The size checks also stop the test before the
        // loops could index past a shorter result.
        ASSERT_EQ (rendered.getNumSamples(), source.getNumSamples());
        EXPECT_EQ (outRate, rate);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < source.getNumSamples(); ++i)
                ASSERT_EQ (rendered.getSample (ch, i), source.getSample (ch, i)) << "channel " << ch << " sample " << i;
    }
}

TEST_F (RenderCommand, BadInputEndsWithAClearErrorAndNoOutputFile)
{
    const auto in = dir.getChildFile ("in.wav");
    writeWav (in, noise (2, 4800, 0.1f), 48000.0);
    dir.getChildFile ("junk.wav").replaceWithText ("this is not audio");
    const auto out = dir.getChildFile ("out.wav");
    // The parent folders are never created, so this path cannot be opened for writing.
    const auto unwritable = dir.getChildFile ("no/such/folder/out.wav");

    // An empty mustNotExist skips the file check. The case that names the input as its own output
    // needs this, because that file exists and has to stay.
    struct Case { juce::StringArray args; const char* message; juce::File mustNotExist; };
    const Case cases[] = {
        { { dir.getChildFile ("missing.wav").getFullPathName(), out.getFullPathName() }, "cannot find", out },
        { { dir.getChildFile ("junk.wav").getFullPathName(), out.getFullPathName() }, "cannot read", out },
        { { in.getFullPathName(), out.getFullPathName(), "--set", "punch=3" }, "unknown parameter", out },
        { { in.getFullPathName(), out.getFullPathName(), "--set", "attack=loud" }, "cannot read 'loud'", out },
        { { in.getFullPathName(), out.getFullPathName(), "--set", "clip=maybe" }, "cannot read 'maybe'", out },
        { { in.getFullPathName(), in.getFullPathName() }, "must not be the input", {} },
        { { in.getFullPathName(), unwritable.getFullPathName() }, "cannot write", unwritable },
        { { in.getFullPathName(), out.getFullPathName(), "--rate", "44100" }, "not supported", out },
        { { in.getFullPathName(), out.getFullPathName(), "--block", "0" }, "--block", out },
        { { in.getFullPathName() }, "needs an input file and an output file", out },
    };

    // The input's bytes are kept from before the runs, so the comparison at the end shows whether
    // any refused command changed the file.
    juce::MemoryBlock inputBefore, inputAfter;
    in.loadFileAsData (inputBefore);

    for (const auto& c : cases)
    {
        const auto run = runRenderer (c.args);
        // EXPECT rather than ASSERT lets the remaining cases run after a failure.
        EXPECT_NE (run.exitCode, 0) << c.args.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        // After trimming the final line break, no other may be left: an error is a single line,
        // without a usage text or a second message.
        EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << "one line: " << run.output;
        if (c.mustNotExist != juce::File())
            EXPECT_FALSE (c.mustNotExist.exists()) << c.args.joinIntoString (" ");
        // The two files are in.wav and junk.wav; a partial or temporary output left in the folder
        // would make it three.
        EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), 2) << "no stray files after " << c.args.joinIntoString (" ");
    }

    in.loadFileAsData (inputAfter);
    EXPECT_EQ (inputAfter, inputBefore);
}

TEST_F (RenderCommand, SettingsUseTheParametersOwnTextParsing)
{
    const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");
    const auto source = noise (2, 9600, 0.25f);
    writeWav (in, source, 48000.0, 32);

    // The values are written as a user might type them, with a unit after a space, a unit without
    // one and a lower-case switch name. The test asks that they are accepted and that the length
    // is kept.
    const auto run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--set", "output=-6 dB", "--set", "speed=1.5s",
                                    "--set", "clip=on", "--set", "lookahead=0" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (readWav (out).getNumSamples(), source.getNumSamples());
}

TEST_F (RenderCommand, DemoWritesADrumLoop)
{
    const auto out = dir.getChildFile ("demo.wav");
    const auto run = runRenderer ({ "--demo", out.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    double rate = 0.0;
    const auto audio = readWav (out, &rate);
    EXPECT_EQ (audio.getNumChannels(), 2);
    EXPECT_EQ (rate, 48000.0);
    // More than four seconds at 48 kHz, that is over 192000 samples.
    EXPECT_GT (audio.getNumSamples(), 48000 * 4);
    EXPECT_TRUE (kelvo::test::allFinite (audio));
    // Rules out a file of the right shape that holds silence or next to nothing.
    EXPECT_GT (kelvo::test::peakOf (audio), 0.1f);
}

// Both switches are checked by what should cancel: bypass must return the input exactly, and
// delta, the difference the processing makes, must be practically silent while the settings are at
// their defaults.
TEST_F (RenderCommand, ChipSwitchesBypassAndDeltaNullAgainstTheInput)
{
    const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");
    const auto source = noise (2, 48000, 0.5f);
    writeWav (in, source, 48000.0, 32);

    // Bypassed, the shaping settings do not matter: the aligned output is the input.
    auto run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--bypass", "--set", "attack=100", "--set", "lookahead=5" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    auto rendered = readWav (out);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < source.getNumSamples(); ++i)
            ASSERT_EQ (rendered.getSample (ch, i), source.getSample (ch, i)) << i;

    // Delta with a neutral engine: nothing changes, so nothing is heard.
    run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--delta" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // A peak of zero has no finite decibel value, so it is reported as -200. The limit of -120 dB
    // corresponds to a peak of one millionth and leaves room for rounding.
    EXPECT_LT (juce::Decibels::gainToDecibels (kelvo::test::peakOf (readWav (out)), -200.0f), -120.0f);
}

TEST_F (RenderCommand, PlotDrawsAPictureOfTheRun)
{
    const auto out = dir.getChildFile ("demo.wav"), picture = dir.getChildFile ("demo.png");
    const auto run = runRenderer ({ "--demo", out.getFullPathName(), "--plot", picture.getFullPathName(), "--match" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto image = juce::ImageFileFormat::loadFrom (picture);
    // A missing or undecodable picture loads as an invalid image, so this has to hold before the
    // width means anything.
    ASSERT_TRUE (image.isValid());
    EXPECT_GT (image.getWidth(), 800);

    // The audio path is given as the picture path too; the program must refuse this rather than
    // replace the sound with an image.
    const auto refused = runRenderer ({ "--demo", out.getFullPathName(), "--plot", out.getFullPathName() });
    EXPECT_NE (refused.exitCode, 0);
    EXPECT_TRUE (refused.output.contains ("must not overwrite")) << refused.output;
}

TEST_F (RenderCommand, ListsFactoryPresetsInTableOrderThenUserPresets)
{
    {
        // The inner scope ends this processor before the command starts, so the preset can reach
        // the command only through the file on disk.
        ploom::PloomProcessor processor; // same temporary home as the command
        ASSERT_TRUE (processor.getPresetManager().saveUserPreset ("My Kick"));
    }

    const auto run = runRenderer ({ "--list-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::StringArray names;
    // The name is the text before the first tab. Trimming the output first keeps its final line
    // break from adding an empty name to the count.
    for (const auto& line : juce::StringArray::fromLines (run.output.trim()))
        names.add (line.upToFirstOccurrenceOf ("\t", false, false));

    const auto factory = ploom::PloomProcessor::createFactoryPresets();
    // Exactly one more than the factory table: a user preset left in the home folder by another
    // test would fail here.
    ASSERT_EQ (names.size(), (int) factory.size() + 1) << run.output;
    for (size_t i = 0; i < factory.size(); ++i)
        EXPECT_EQ (names[(int) i], factory[i].name);
    EXPECT_EQ (names[(int) factory.size()], "My Kick");
}

TEST_F (RenderCommand, PresetAndStateChooseTheSettings)
{
    const auto out = dir.getChildFile ("out.wav"), again = dir.getChildFile ("again.wav"), state = dir.getChildFile ("snare.state");

    // Rendering and saving the state happen in one run, so the audio and the state file come from
    // the same settings.
    auto run = runRenderer ({ "--demo", out.getFullPathName(), "--preset", "Snare Crack", "--save-state", state.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The saved state holds the preset's values, not the demo's own settings.
    juce::MemoryBlock data;
    ASSERT_TRUE (state.loadFileAsData (data));
    // Unpacks the binary form in which JUCE processors wrap their XML state; data without that
    // wrapper gives null.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    ASSERT_NE (xml, nullptr);
    const auto tree = juce::ValueTree::fromXml (*xml);
    EXPECT_EQ (tree["presetName"].toString(), "Snare Crack");

    // The factory table supplies the expected numbers, so retuning the preset needs no change
    // here. A parameter missing from the state reads as 0 and fails unless the preset's value is 0
    // as well.
    for (const auto& preset : ploom::PloomProcessor::createFactoryPresets())
        if (preset.name == "Snare Crack")
            for (const auto& [id, value] : preset.values)
                EXPECT_NEAR ((double) tree.getChildWithProperty ("id", id)["value"], value, 1.0e-3) << id;

    // Rendering from that state gives the same audio.
    run = runRenderer ({ "--demo", again.getFullPathName(), "--state", state.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    juce::MemoryBlock first, second;
    out.loadFileAsData (first);
    again.loadFileAsData (second);
    // The whole files are compared, headers included, so the second run must match in format and
    // length as well as in samples.
    EXPECT_EQ (first, second);

    const auto missing = dir.getChildFile ("none.wav");
    // The second case hands over the WAV written above as a state: it exists and can be read, but
    // holds no processor state. Both runs must fail before an output file appears.
    for (const auto& args : { juce::StringArray { "--demo", missing.getFullPathName(), "--preset", "No Such Preset" },
                              juce::StringArray { "--demo", missing.getFullPathName(), "--state", out.getFullPathName() } })
    {
        run = runRenderer (args);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_FALSE (missing.exists()) << args.joinIntoString (" ");
    }
}
