/*
 * Runs the render command through runRenderer and judges it from the outside: by its exit code,
 * the text it prints and the files it leaves behind. Tests write their inputs into a folder of
 * their own, run the command one or more times, then read back the audio, the saved state or the
 * picture. Many comparisons are exact, sample for sample or byte for byte, so the helpers make
 * repeatable noise and, for 16-bit files, noise that survives rounding. Saved states are decoded
 * with JUCE's own XML container, and factory presets come from PloomProcessor, so expectations
 * follow the plug-in's own tables.
 */
#include "system/render/RenderFiles.h"

#include "support/TestAudio.h"
#include "ploom/plugin/PloomProcessor.h"

#include "DrumKitLoop.h"

#include <FLAC/stream_encoder.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
    using namespace rendertest;

    // The assertion inside leaves just this helper when no writer can be made; the calling test
    // carries on. The audio is complete on disk once the writer goes out of scope, so the file can
    // be read or cut as soon as the call returns.
    void writeAiff (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
    {
        // A JUCE output stream opened on an existing file continues at its end, so an old file has
        // to go first or the new audio would land behind it.
        file.deleteFile();
        juce::AiffAudioFormat aiff;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            aiff.createWriterFor (file.createOutputStream().release(), rate, (unsigned) audio.getNumChannels(), 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }

    // 16-bit FLAC, written with libFLAC's own encoder.
    void writeFlac (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate)
    {
        file.deleteFile();
        const auto channels = audio.getNumChannels(), samples = audio.getNumSamples();
        auto* encoder = FLAC__stream_encoder_new();
        FLAC__stream_encoder_set_channels (encoder, (unsigned) channels);
        FLAC__stream_encoder_set_bits_per_sample (encoder, 16);
        FLAC__stream_encoder_set_sample_rate (encoder, (unsigned) rate);
        // Channels, bit depth and rate have to be set before this call, since libFLAC refuses such
        // settings once the encoder is initialised.
        ASSERT_EQ (FLAC__stream_encoder_init_file (encoder, file.getFullPathName().toRawUTF8(), nullptr, nullptr),
                   FLAC__STREAM_ENCODER_INIT_STATUS_OK);

        // libFLAC takes whole numbers, one frame after another: for stereo, frame 5 sits at
        // indexes 10 and 11. Scaling by 32768 turns 0.5 into 16384. Samples must stay below 1.0,
        // which would become 32768, one more than 16 bits can hold.
        std::vector<FLAC__int32> interleaved ((size_t) (channels * samples));
        for (int i = 0; i < samples; ++i)
            for (int ch = 0; ch < channels; ++ch)
                interleaved[(size_t) (i * channels + ch)] = juce::roundToInt (audio.getSample (ch, i) * 32768.0f);

        EXPECT_TRUE (FLAC__stream_encoder_process_interleaved (encoder, interleaved.data(), (unsigned) samples));
        // Finishing writes the last frame and goes back to fill in the total sample count in the
        // header. The tests on shortened files depend on that count, as it is the length the file
        // declares.
        EXPECT_TRUE (FLAC__stream_encoder_finish (encoder));
        FLAC__stream_encoder_delete (encoder);
    }

    // The fixed seed makes repeated calls with the same arguments return identical samples. One
    // generator runs through the channels in turn, so left and right differ and swapped channels
    // would be noticed. Values lie between -level and +level.
    juce::AudioBuffer<float> noise (int channels, int samples, float level)
    {
        juce::AudioBuffer<float> audio (channels, samples);
        juce::Random random (3);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                audio.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * level);
        return audio;
    }

    // Noise that 16 bits hold exactly.
    juce::AudioBuffer<float> noise16 (int channels, int samples, float level)
    {
        // Rounds to the nearest 16-bit step and back: 0.3 becomes 9830.4, then 9830, then about
        // 0.299988. Without this, the trip through a 16-bit file would alter the samples and an
        // exact comparison with the source would fail.
        auto audio = noise (channels, samples, level);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                audio.setSample (ch, i, (float) juce::roundToInt (audio.getSample (ch, i) * 32768.0f) / 32768.0f);
        return audio;
    }

    // The plain value a saved state holds for a parameter.
    double storedValue (const juce::File& state, const juce::String& id)
    {
        juce::MemoryBlock data;
        state.loadFileAsData (data);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
        // A state that can't be decoded gives NaN, which fails both the near and the equal checks.
        // A parameter the state doesn't contain reads as 0, because an absent property converts to
        // zero.
        return xml == nullptr ? std::nan ("") : (double) juce::ValueTree::fromXml (*xml).getChildWithProperty ("id", id)["value"];
    }

    // GoogleTest makes a new fixture object for each test, so tests don't share a folder and may
    // reuse names such as in.wav. The folder is removed after a failed assertion as well.
    class RenderCommand : public ::testing::Test
    {
    protected:
        juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("render", "", false);
        void SetUp() override { dir.createDirectory(); }
        void TearDown() override { dir.deleteRecursively(); }
    };
} // namespace

TEST_F (RenderCommand, DefaultsNullAgainstTheInputWithTheSameLengthAndRate)
{
    struct Case { int channels; double rate; int samples; bool flac; };

    // A minute of stereo goes through in one go, as does an odd-length mono file; FLAC decodes
    // to the very samples it was made from.
    for (const auto& [channels, rate, samples, flac] : { Case { 1, 44100.0, 30011, false }, Case { 2, 48000.0, 60 * 48000, false },
                                                         Case { 2, 44100.0, 3 * 44100 + 17, true } })
    {
        // The block size of 100 gives uneven endings on purpose-sized lengths: 30011 samples leave
        // a last block of 11 and 132317 leave one of 17, while the minute of stereo divides evenly
        // into 28800 blocks. A renderer that dropped or padded the last partial block would fail
        // the length check.
        const auto in = dir.getChildFile (flac ? "in.flac" : "in.wav"), out = dir.getChildFile ("out.wav");
        const auto source = flac ? noise16 (channels, samples, 0.5f) : noise (channels, samples, 0.5f);
        if (flac)
            writeFlac (in, source, rate);
        else
            writeWav (in, source, rate, 32);

        const auto run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--block", "100" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("latency")) << run.output;

        double outRate = 0.0;
        const auto rendered = readAudioFile (out, &outRate);
        ASSERT_EQ (rendered.getNumChannels(), channels);
        ASSERT_EQ (rendered.getNumSamples(), source.getNumSamples());
        EXPECT_EQ (outRate, rate);

        // Exact equality shows that neutral settings leave the samples alone and that the latency
        // has been taken out, since a shift by a single sample would break it. ASSERT stops at the
        // first difference instead of reporting millions.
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
    const auto unwritable = dir.getChildFile ("no/such/folder/out.wav");

    // mustNotExist is left empty for the case that names the input as its own output: there the
    // file has to stay, and the byte comparison after the loop covers it.
    struct Case { juce::StringArray args; const char* message; juce::File mustNotExist; };
    const Case cases[] = {
        { { dir.getChildFile ("missing.wav").getFullPathName(), out.getFullPathName() }, "cannot find", out },
        { { dir.getChildFile ("junk.wav").getFullPathName(), out.getFullPathName() }, "cannot read", out },
        { { in.getFullPathName(), out.getFullPathName(), "--set", "punch=3" }, "unknown parameter", out },
        { { in.getFullPathName(), out.getFullPathName(), "--set", "attack=loud" }, "cannot read 'loud'", out },
        { { in.getFullPathName(), out.getFullPathName(), "--set", "clip=maybe" }, "cannot read 'maybe'", out },
        { { in.getFullPathName(), out.getFullPathName(), "--set", "attack=1e999" }, "not a finite number", out },
        { { in.getFullPathName(), out.getFullPathName(), "--dry", dir.getChildFile ("dry.wav").getFullPathName() }, "--dry goes with --demo", out },
        { { in.getFullPathName(), in.getFullPathName() }, "must not be the input", {} },
        { { in.getFullPathName(), unwritable.getFullPathName() }, "cannot write", unwritable },
        { { in.getFullPathName(), out.getFullPathName(), "--rate", "44100" }, "not supported", out },
        { { in.getFullPathName(), out.getFullPathName(), "--block", "0" }, "--block", out },
        { { in.getFullPathName() }, "needs an input file and an output file", out },
    };

    // Holds the input's bytes from before all the refused runs, so that damage by any one of them
    // shows at the end.
    juce::MemoryBlock inputBefore, inputAfter;
    in.loadFileAsData (inputBefore);

    for (const auto& c : cases)
    {
        const auto run = runRenderer (c.args);
        EXPECT_NE (run.exitCode, 0) << c.args.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << "one line: " << run.output;
        if (c.mustNotExist != juce::File())
            EXPECT_FALSE (c.mustNotExist.exists()) << c.args.joinIntoString (" ");
        // The two files are in.wav and junk.wav. Counting catches what the check on the named
        // output can't, such as a temporary file left behind or the dry.wav of the --dry case.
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

    // Mixes the ways a value can be written: a unit after a space, a unit joined on, a word and a
    // bare number. 1.5s is 1500 ms, far beyond the 60 ms limit of speed, so it is also a value
    // that gets clamped without failing the run.
    const auto run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--set", "output=-6 dB", "--set", "speed=1.5s",
                                    "--set", "clip=on", "--set", "lookahead=0" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (readAudioFile (out).getNumSamples(), source.getNumSamples());
}

TEST_F (RenderCommand, DemoWritesTheLoopBeforeAndAfterProcessing)
{
    const auto out = dir.getChildFile ("demo.wav"), dry = dir.getChildFile ("dry.wav");
    const auto run = runRenderer ({ "--demo", out.getFullPathName(), "--dry", dry.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The recorded kit plays at its own rate when it is installed; the command says which loop it used.
    const auto recorded = ploom::render::DrumKitLoop::defaultKitFolder().isDirectory();
    // The expected source depends on the machine, so the same test passes with or without the kit;
    // the expected rate below follows the same switch.
    EXPECT_TRUE (run.output.contains (recorded ? "demo: recorded drums" : "demo: synthesised drums")) << run.output;

    double rate = 0.0, dryRate = 0.0;
    const auto shaped = readAudioFile (out, &rate), before = readAudioFile (dry, &dryRate);
    EXPECT_EQ (rate, recorded ? 44100.0 : 48000.0);
    EXPECT_EQ (dryRate, rate);
    ASSERT_EQ (shaped.getNumChannels(), 2);
    ASSERT_EQ (before.getNumChannels(), 2);
    // Equal lengths are asserted, not just expected, because the subtraction further down reads
    // the dry file over its full length into a buffer sized by the shaped one.
    ASSERT_EQ (shaped.getNumSamples(), before.getNumSamples());
    EXPECT_GT (shaped.getNumSamples(), (int) rate * 4);
    EXPECT_TRUE (kelvo::test::allFinite (shaped));
    EXPECT_NEAR (juce::Decibels::gainToDecibels (kelvo::test::peakOf (before)), -6.0f, 0.01f);

    // The shaping is there to hear: the two files differ well above the noise floor.
    auto difference = shaped;
    // Adding with a gain of -1 subtracts the dry loop and leaves what the shaping changed. The
    // limit of -20 dB asks for a peak difference above 0.1 of full scale.
    for (int ch = 0; ch < 2; ++ch)
        difference.addFrom (ch, 0, before, ch, 0, before.getNumSamples(), -1.0f);
    EXPECT_GT (juce::Decibels::gainToDecibels (kelvo::test::peakOf (difference)), -20.0f);
}

TEST_F (RenderCommand, ChipSwitchesBypassAndDeltaNullAgainstTheInput)
{
    const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");
    const auto source = noise (2, 48000, 0.5f);
    writeWav (in, source, 48000.0, 32);

    // Bypassed, the shaping settings do not matter: the aligned output is the input.
    auto run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--bypass", "--set", "attack=100", "--set", "lookahead=5" });
    // A lookahead of 5 ms is 240 samples at 48 kHz. If that delay were not removed under bypass,
    // the exact comparison below would fail at once, as neighbouring noise samples have nothing in
    // common.
    ASSERT_EQ (run.exitCode, 0) << run.output;
    auto rendered = readAudioFile (out);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < source.getNumSamples(); ++i)
            ASSERT_EQ (rendered.getSample (ch, i), source.getSample (ch, i)) << i;

    // Delta with a neutral engine: nothing changes, so nothing is heard.
    run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--delta" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The floor of -200 dB has to be passed in: by default gainToDecibels returns -100 dB for
    // complete silence, which would not be below -120 and would fail a perfect result.
    EXPECT_LT (juce::Decibels::gainToDecibels (kelvo::test::peakOf (readAudioFile (out)), -200.0f), -120.0f);
}

TEST_F (RenderCommand, PlotDrawsAPictureOfTheRun)
{
    const auto out = dir.getChildFile ("demo.wav"), picture = dir.getChildFile ("demo.png");
    const auto run = runRenderer ({ "--demo", out.getFullPathName(), "--plot", picture.getFullPathName(), "--match" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // Decoding the file proves that it is a real picture, which its mere existence would not.
    const auto image = juce::ImageFileFormat::loadFrom (picture);
    ASSERT_TRUE (image.isValid());
    EXPECT_GT (image.getWidth(), 800);

    // The same path is given for the audio and the picture, which has to be refused, as the one
    // would replace the other.
    const auto refused = runRenderer ({ "--demo", out.getFullPathName(), "--plot", out.getFullPathName() });
    EXPECT_NE (refused.exitCode, 0);
    EXPECT_TRUE (refused.output.contains ("must not overwrite")) << refused.output;
}

TEST_F (RenderCommand, ListsFactoryPresetsInTableOrderThenUserPresets)
{
    {
        // The inner scope destroys the processor before the command starts, so the preset reaches
        // the command through its file alone.
        ploom::PloomProcessor processor; // same temporary home as the command
        ASSERT_TRUE (processor.getPresetManager().saveUserPreset ("My Kick"));
    }

    const auto run = runRenderer ({ "--list-presets" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::StringArray names;
    // A line carries the name up to the first tab; what follows is not compared. Trimming first
    // keeps the closing line break from adding an empty name.
    for (const auto& line : juce::StringArray::fromLines (run.output.trim()))
        names.add (line.upToFirstOccurrenceOf ("\t", false, false));

    const auto factory = ploom::PloomProcessor::createFactoryPresets();
    // The exact count also demands that no other user preset lies in that home, so a test that
    // saves one there and leaves it would fail this one. It is asserted because the loop and the
    // last check index by it.
    ASSERT_EQ (names.size(), (int) factory.size() + 1) << run.output;
    for (size_t i = 0; i < factory.size(); ++i)
        EXPECT_EQ (names[(int) i], factory[i].name);
    EXPECT_EQ (names[(int) factory.size()], "My Kick");
}

TEST_F (RenderCommand, PresetAndStateChooseTheSettings)
{
    const auto out = dir.getChildFile ("out.wav"), again = dir.getChildFile ("again.wav"), state = dir.getChildFile ("snare.state");

    auto run = runRenderer ({ "--demo", out.getFullPathName(), "--preset", "Snare Crack", "--save-state", state.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The saved state holds the preset's values, not the demo's own settings.
    juce::MemoryBlock data;
    ASSERT_TRUE (state.loadFileAsData (data));
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    ASSERT_NE (xml, nullptr);
    const auto tree = juce::ValueTree::fromXml (*xml);
    EXPECT_EQ (tree["presetName"].toString(), "Snare Crack");

    // The expected values are taken from the preset table itself, so retuning the preset needs no
    // change here. The small tolerance allows for rounding on the way through the stored
    // parameter.
    for (const auto& preset : ploom::PloomProcessor::createFactoryPresets())
        if (preset.name == "Snare Crack")
            for (const auto& [id, value] : preset.values)
                EXPECT_NEAR ((double) tree.getChildWithProperty ("id", id)["value"], value, 1.0e-3) << id;

    // Rendering from that state gives the same audio.
    run = runRenderer ({ "--demo", again.getFullPathName(), "--state", state.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    juce::MemoryBlock first, second;
    // Whole files are compared, headers included. That holds as long as rendering is repeatable
    // and nothing that changes from run to run, such as a time, is written to the output.
    out.loadFileAsData (first);
    again.loadFileAsData (second);
    EXPECT_EQ (first, second);

    const auto missing = dir.getChildFile ("none.wav");
    // Two bad sources of settings: a preset name that doesn't exist, and the WAV file from the
    // first run passed off as a state. Both have to be refused before an output appears.
    for (const auto& args : { juce::StringArray { "--demo", missing.getFullPathName(), "--preset", "No Such Preset" },
                              juce::StringArray { "--demo", missing.getFullPathName(), "--state", out.getFullPathName() } })
    {
        run = runRenderer (args);
        EXPECT_NE (run.exitCode, 0);
        EXPECT_FALSE (missing.exists()) << args.joinIntoString (" ");
    }
}

TEST_F (RenderCommand, InputCutShortIsRefusedNamingBothLengths)
{
    // Ten seconds declared, and files that end long before; a FLAC file with a damaged frame.
    const auto source = noise16 (2, 441000, 0.5f);
    const auto out = dir.getChildFile ("out.wav");
    // The part of the message shared by the shortened files whose header can still be read: 441000
    // samples at 44100 Hz are 10.00 s.
    const juce::String tenSeconds = "declares 441000 samples (10.00 s) but it holds ";

    // `keep` counts from the anchor when there is one: 1000 bytes past the start of the audio
    // are 250 16-bit stereo frames (WAV audio starts 8 bytes after "data", AIFF's 16 after "SSND").
    struct Case { const char* name; const char* anchor; size_t keep; juce::String message; };
    // 250 samples at 44100 Hz last 0.0057 s, printed as 0.01 s. The WAV cut to 100 bytes is
    // reported in bytes instead of samples. For the cut FLAC the message stops before the count,
    // as how many samples fit in 200000 bytes depends on the compression; noise hardly compresses,
    // so that cut falls well inside the audio.
    const Case cases[] = {
        { "cut.wav", "data", 8 + 1000, tenSeconds + "250 (0.01 s)" },
        { "cut.aiff", "SSND", 16 + 1000, tenSeconds + "250 (0.01 s)" },
        { "header.wav", nullptr, 100, "bytes but it holds 100" },
        { "cut.flac", nullptr, 200000, tenSeconds },
        { "damaged.flac", nullptr, 0, "as FLAC audio: it holds" },
    };

    for (const auto& c : cases)
    {
        const auto in = dir.getChildFile (c.name);
        if (in.hasFileExtension ("wav"))
            writeWav (in, source, 44100.0, 16);
        else if (in.hasFileExtension ("aiff"))
            writeAiff (in, source, 44100.0);
        else
            writeFlac (in, source, 44100.0);

        juce::MemoryBlock whole;
        ASSERT_TRUE (in.loadFileAsData (whole));

        // A keep of 0 marks the file to damage, not to shorten. Otherwise the cut is counted from
        // the anchor or from the start of the file: with "data" at byte 36, 36 + 8 + 1000 = 1044
        // bytes remain. The string is built with an explicit size because the file contains zero
        // bytes, which would otherwise end the search early.
        if (c.keep == 0)
        {
            // XOR with a non-zero mask is certain to change the byte, and the middle of the file
            // lies far behind the header, among the audio frames. The length stays the same, so
            // the damage shows only when the frames are decoded.
            static_cast<char*> (whole.getData())[whole.getSize() / 2] ^= 0x55;
            in.replaceWithData (whole.getData(), whole.getSize());
        }
        else if (c.anchor != nullptr)
            truncate (in, std::string (static_cast<const char*> (whole.getData()), whole.getSize()).find (c.anchor) + c.keep);
        else
            truncate (in, c.keep);

        // Clears the output before each run, so a file found afterwards can only come from the
        // case being checked.
        out.deleteFile();
        const auto run = runRenderer ({ in.getFullPathName(), out.getFullPathName() });
        EXPECT_NE (run.exitCode, 0) << c.name;
        EXPECT_TRUE (run.output.contains (in.getFullPathName())) << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << run.output;
        EXPECT_EQ (run.output.trim().indexOfChar ('\n'), -1) << "one line: " << run.output;
        EXPECT_FALSE (out.exists()) << c.name;
    }
}

TEST_F (RenderCommand, ValuesOutsideTheRangeAreClampedWithANote)
{
    const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav"), state = dir.getChildFile ("used.state");
    writeWav (in, noise (2, 4800, 0.25f), 48000.0);

    const auto run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--set", "speed=-5ms", "--set", "attack=150",
                                    "--set", "length=3s", "--set", "output=+30", "--set", "mix=80", "--save-state", state.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    struct Case { const char* id; const char* notice; double value; };
    // Pairs the printed note with the value that ends up in the saved state. Notes use the
    // parameter's display form, while the state holds its plain unit: 3s is shown as 3.00 s, is
    // cut to 1.50 s and is stored as 1500 ms.
    const Case cases[] = {
        { "speed", "ploom-render: speed: -5.00 ms is outside 2.00 ms to 60.0 ms; using 2.00 ms", 2.0 },
        { "attack", "ploom-render: attack: 150% is outside -100% to 100%; using 100%", 100.0 },
        { "length", "ploom-render: length: 3.00 s is outside 40.0 ms to 1.50 s; using 1.50 s", 1500.0 },
        { "output", "ploom-render: output: +30.0 dB is outside -24.0 dB to +24.0 dB; using +24.0 dB", 24.0 },
        { "mix", nullptr, 80.0 },
    };

    // Searching a list of lines demands a match on the whole line, so extra words before or after
    // a note would fail.
    const auto lines = juce::StringArray::fromLines (run.output);
    for (const auto& c : cases)
    {
        if (c.notice != nullptr)
        {
            EXPECT_TRUE (lines.contains (c.notice)) << run.output;
        }
        EXPECT_NEAR (storedValue (state, c.id), c.value, 1.0e-3) << c.id;
    }
    EXPECT_FALSE (run.output.contains ("mix:")) << "an in-range value goes without a note";
}

TEST_F (RenderCommand, StateValuesChangedOnLoadAreNamed)
{
    const auto in = dir.getChildFile ("in.wav"), out = dir.getChildFile ("out.wav");
    const auto good = dir.getChildFile ("good.state"), bad = dir.getChildFile ("bad.state"), after = dir.getChildFile ("after.state");
    writeWav (in, noise (2, 4800, 0.25f), 48000.0);

    auto run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--save-state", good.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The same state damaged by hand: one value out of range, one not a number, one missing.
    juce::MemoryBlock data;
    ASSERT_TRUE (good.loadFileAsData (data));
    auto xml = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    ASSERT_NE (xml, nullptr);
    // Edits the decoded XML and leaves the rest of the state as it was saved. Speed gets a number
    // below its range and attack gets infinity, which is reported as not a number and not clamped
    // to the upper limit.
    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
    {
        if (param->getStringAttribute ("id") == "speed")
            param->setAttribute ("value", "-5");
        else if (param->getStringAttribute ("id") == "attack")
            param->setAttribute ("value", "inf");
    }
    xml->removeChildElement (xml->getChildByAttribute ("id", "length"), true);
    juce::MemoryBlock damaged;
    // Packs the XML into the same binary form that getXmlFromBinary reads, so the file still loads
    // as a state and just its values are at fault.
    juce::AudioProcessor::copyXmlToBinary (*xml, damaged);
    ASSERT_TRUE (bad.replaceWithData (damaged.getData(), damaged.getSize()));

    run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--state", bad.getFullPathName(), "--save-state", after.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The order counts, since the two lists are compared entry by entry: attack, speed, length is
    // the order in which the notes have to be printed. An additional note would fail as well.
    const juce::StringArray expected {
        "ploom-render: attack: inf in bad.state is not a number; using 0%",
        "ploom-render: speed: -5.00 ms in bad.state is outside 2.00 ms to 60.0 ms; using 2.00 ms",
        "ploom-render: length: no value in bad.state; using 250 ms",
    };
    // Keeps the lines with the command's prefix, so the usual report of the run doesn't enter the
    // comparison.
    juce::StringArray notes;
    for (const auto& line : juce::StringArray::fromLines (run.output))
        if (line.startsWith ("ploom-render:"))
            notes.add (line);
    EXPECT_EQ (notes, expected) << run.output;

    // The state saved after loading shows that the announced values were really used: the value
    // out of range moved to the nearest limit, the unreadable and the missing one were replaced by
    // 0% and 250 ms.
    EXPECT_NEAR (storedValue (after, "attack"), 0.0, 1.0e-6);
    EXPECT_NEAR (storedValue (after, "speed"), 2.0, 1.0e-6);
    EXPECT_NEAR (storedValue (after, "length"), 250.0, 1.0e-3);

    // A state as saved loads without a word.
    run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--state", good.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_FALSE (run.output.contains ("ploom-render:")) << run.output;
}

TEST_F (RenderCommand, KeyFileShapesTheInputAndListenPlaysIt)
{
    // A steady tone, shaped by the hits of a key file (clicks every 250 ms).
    constexpr double rate = 48000.0;
    const auto length = (int) rate;
    juce::AudioBuffer<float> tone (2, length), key (1, length);
    // A new AudioBuffer isn't cleared by JUCE, and the loop below writes key samples only during
    // clicks, so the gaps would otherwise hold leftover memory.
    key.clear();
    juce::Random random (8);

    for (int i = 0; i < length; ++i)
    {
        const auto x = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 200.0 * i / rate);
        tone.setSample (0, i, x);
        tone.setSample (1, i, x);

        // Clicks start at sample 4800 and repeat every 12000, each 1440 samples long: at i =
        // 16800, t is 12000 % 12000 = 0, the start of the second click. The test on i is needed
        // because % gives zero or negative results before the first click, which would pass t <
        // 1440. The noise fades to about 5 % by the end of a click.
        if (const auto t = (i - (int) (0.1 * rate)) % (int) (0.25 * rate); i >= (int) (0.1 * rate) && t < (int) (0.03 * rate))
            key.setSample (0, i, 0.8f * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-(float) t / (0.01f * (float) rate)));
    }

    const auto in = dir.getChildFile ("tone.wav"), keyFile = dir.getChildFile ("kick.wav"), out = dir.getChildFile ("out.wav");
    writeWav (in, tone, rate, 32);
    writeWav (keyFile, key, rate, 32);

    // The key's clicks lift the tone where they are.
    auto run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--set", "attack=80", "--set", "key=External",
                              "--key", keyFile.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    auto rendered = readAudioFile (out);
    // Sample 16800 is where the second click begins, and the span covers its first 10 ms. A factor
    // of 1.4 is a lift of about 2.9 dB over the untouched tone.
    const auto click = (int) (0.35 * rate), span = (int) (0.01 * rate);
    EXPECT_GT (kelvo::test::rmsOf (rendered, click, span), 1.4 * kelvo::test::rmsOf (tone, click, span));

    // Listen: the output is the key itself (mono on both channels), aligned with the input.
    run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--set", "key=External", "--key", keyFile.getFullPathName(),
                         "--listen" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    rendered = readAudioFile (out);
    // The comparison leaves out the first 50 ms. The first click starts at 100 ms, so all four
    // clicks are still compared exactly, including their position.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = (int) (0.05 * rate); i < length; ++i)
            ASSERT_EQ (rendered.getSample (ch, i), key.getSample (0, i)) << "channel " << ch << ", sample " << i;

    // A key at another rate is refused in one line, and nothing is written; a key without
    // Key "External" is named as unused.
    const auto otherRate = dir.getChildFile ("kick44.wav");
    // The same samples are written with a different rate in the header, so the rate is the one
    // thing that can cause the refusal.
    writeWav (otherRate, key, 44100.0, 32);
    // The earlier runs left an output here, which would make the check that nothing was written
    // fail.
    out.deleteFile();
    run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--set", "key=External", "--key", otherRate.getFullPathName() });
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("44100 Hz") && run.output.contains ("48000 Hz")) << run.output;
    EXPECT_EQ (juce::StringArray::fromLines (run.output.trim()).size(), 1) << run.output;
    EXPECT_FALSE (out.exists());

    // A key that isn't used is no error: the run succeeds and says so in its output.
    run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--key", keyFile.getFullPathName() });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("Key is Internal")) << run.output;

    run = runRenderer ({ "--help" });
    EXPECT_TRUE (run.output.contains ("--key FILE") && run.output.contains ("--listen") && run.output.contains ("focusLow"));

    // The detector's settings as the plug-in shows them, saved as set.
    const auto state = dir.getChildFile ("state.bin");
    run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--set", "focusLow=6k", "--set", "focusHigh=off",
                         "--set", "key=external", "--set", "stereo=Mid/Side", "--save-state", state.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // Text becomes plain hertz in the state: 6k is 6000, and off is stored as 20000.
    EXPECT_NEAR (storedValue (state, "focusLow"), 6000.0, 0.5);
    EXPECT_NEAR (storedValue (state, "focusHigh"), 20000.0, 0.5);
    // Choices are stored as their position in the list, counted from 0: External follows Internal
    // and gives 1, Mid/Side follows Linked and Dual and gives 2. Reordering a list would change
    // what saved states mean. The lower-case external is accepted like the External used above.
    EXPECT_EQ (storedValue (state, "key"), 1.0);
    EXPECT_EQ (storedValue (state, "stereo"), 2.0);

    // An unknown word for a choice ends the run and the message lists the valid words; there is no
    // nearest choice to fall back on, unlike the number out of range at the end, which is clamped
    // with a note.
    run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--set", "stereo=wide" });
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("Linked or Dual or Mid/Side")) << run.output;

    run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--set", "key=sidechain" });
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("Internal or External")) << run.output;

    run = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--set", "focusLow=5" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("outside")) << run.output;
}
