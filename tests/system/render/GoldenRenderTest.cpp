// Golden renders: the renderer's output for a fixed drum loop (200 ms of silence, then 1.4 s of
// the recorded Colombo kit) under every factory preset and the settings at the edges of each
// range, at 44.1 and 96 kHz, mono and stereo, hashed sample for sample. The hashes were written
// by release 1.0.12; any change to what a saved project sounds like fails here.

#include "support/Fixtures.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <map>

namespace
{
    using kelvo::test::fixturesFolder;

    // One row of the test matrix. The name becomes part of the key in the hash file, so renaming a
    // case orphans its stored hash, and a "|" in a name would split the line into too many parts
    // to be read back.
    struct RenderCase
    {
        juce::String name;
        juce::StringArray args;
    };

    // The thirteen factory presets of 1.0.12, by name: they keep their names and their sound.
    const juce::StringArray factoryPresets { "Punchier Kick",   "Snare Crack",     "Tighter Room",      "Fat Sustain",
                                             "Hi-Hat Tighten",  "Tom Boom",        "Soften Picking",    "Bass Definition",
                                             "Soften Plosives", "Acoustic Pluck",  "Bass Sustain Lift", "Mix Bus Punch",
                                             "Swell Pad" };

    // Builds 14 hand-written cases and then one for each of the 13 presets, 27 in all. With four
    // input files that makes 108 renders, and the hash file has to hold as many entries.
    std::vector<RenderCase> renderCases()
    {
        std::vector<RenderCase> cases {
            { "defaults", {} },
            { "soft-clip-guard-lookahead-5ms", { "--set", "attack=60", "--set", "sustain=-40", "--set", "clip=on", "--set",
                                                 "clipGuard=on", "--set", "lookahead=5" } },
            { "mix-0", { "--set", "attack=60", "--set", "sustain=-40", "--set", "mix=0" } },
            { "attack-sustain-plus-100", { "--set", "attack=100", "--set", "sustain=100" } },
            { "attack-sustain-minus-100", { "--set", "attack=-100", "--set", "sustain=-100" } },
            { "speed-2ms", { "--set", "attack=50", "--set", "sustain=-30", "--set", "speed=2" } },
            { "speed-60ms", { "--set", "attack=50", "--set", "sustain=-30", "--set", "speed=60" } },
            { "length-40ms", { "--set", "attack=50", "--set", "sustain=-50", "--set", "length=40" } },
            { "length-1.5s", { "--set", "attack=50", "--set", "sustain=50", "--set", "length=1.5s" } },
            { "output-minus-12-mix-50", { "--set", "attack=80", "--set", "output=-12", "--set", "mix=50" } },
            { "delta", { "--set", "attack=60", "--set", "sustain=-40", "--delta" } },
            { "match", { "--set", "attack=60", "--set", "sustain=-40", "--match" } },
            { "bypass", { "--set", "attack=60", "--set", "sustain=-40", "--bypass" } },
            { "blocks-of-37", { "--set", "attack=60", "--set", "sustain=-40", "--set", "clip=on", "--block", "37" } },
        };

        // Presets are asked for by name through the command line, so a preset that is renamed or
        // dropped shows up here as a failed render, not just as a changed hash.
        for (const auto& preset : factoryPresets)
            cases.push_back ({ "preset " + preset, { "--preset", preset } });

        return cases;
    }

    const char* const inputs[] { "loop-44k-mono.wav", "loop-44k-stereo.wav", "loop-96k-mono.wav", "loop-96k-stereo.wav" };

    juce::File hashFile()
    {
        return fixturesFolder().getChildFile ("render/golden-renders.txt");
    }

    // "<input> | <case> | <hash>" per line.
    std::map<juce::String, juce::String> readHashes()
    {
        std::map<juce::String, juce::String> hashes;
        juce::StringArray lines;
        lines.addLines (hashFile().loadFileAsString());

        for (const auto& line : lines)
        {
            if (line.startsWith ("#") || line.trim().isEmpty())
                continue;

            // Trimming the parts and joining them with " | " rebuilds the very key the test looks
            // up, whatever the spacing in the file. A line without exactly three parts is dropped,
            // and a repeated key overwrites the earlier one; either way the map ends up smaller
            // than the number of lines, which the size check in the test can catch.
            juce::StringArray parts;
            parts.addTokens (line, "|", "");

            if (parts.size() == 3)
                hashes[parts[0].trim() + " | " + parts[1].trim()] = parts[2].trim();
        }

        return hashes;
    }

    // The rate, the layout and every sample's bits; the file's header is not the sound.
    juce::String hashOfAudio (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The reader takes over the released stream, and the final true has the stream deleted if
        // the data cannot be opened as WAV.
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return "unreadable";

        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);

        // Hashing the shape first and feeding the result in as the start value for the samples
        // ties everything together: the same samples at another rate, or split differently over
        // channels, give another hash. Channels are hashed one after the other, not interleaved,
        // so changing that order would invalidate the whole table.
        const juce::int64 shape[] { (juce::int64) reader->sampleRate, audio.getNumChannels(), audio.getNumSamples() };
        auto hash = kelvo::test::fnv1a (shape, sizeof (shape));

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            hash = kelvo::test::fnv1a (audio.getReadPointer (ch), sizeof (float) * (size_t) audio.getNumSamples(), hash);

        // Padding keeps the width at 16 digits when the top digits are zero: 0x1f becomes
        // 000000000000001f.
        return juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16);
    }

    juce::String render (const juce::String& input, const RenderCase& c, const juce::File& out)
    {
        juce::StringArray command { PLOOM_RENDER_PATH, fixturesFolder().getChildFile ("render/" + input).getFullPathName(),
                                    out.getFullPathName() };
        command.addArray (c.args);
        const auto run = kelvo::test::runProgram (command);

        // Returning before the hash matters because all cases share one output path, where the
        // file of the previous case may still lie. The text returned can't equal a 16-digit hash,
        // so the comparison fails and prints the renderer's own message while the remaining cases
        // still run.
        if (run.exitCode != 0)
            return "failed: " + run.output.trim();

        return hashOfAudio (out);
    }
} // namespace

TEST (GoldenRenders, EveryPresetAndEdgeSettingSoundsAsReleased)
{
    const auto out = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("golden", ".wav");
    const auto cases = renderCases();

    // In update mode the table is rewritten from the current renders and nothing is compared; the
    // test then reports itself as skipped, so such a run does not count as a pass.
    if (kelvo::test::updatingFixtures())
    {
        juce::String text ("# Golden renders: input | case | FNV-1a hash of the output's rate, layout and samples.\n");

        for (const auto* input : inputs)
            for (const auto& c : cases)
                text << input << " | " << c.name << " | " << render (input, c, out) << "\n";

        out.deleteFile();
        ASSERT_TRUE (hashFile().replaceWithText (text));
        GTEST_SKIP() << "wrote " << hashFile().getFullPathName();
    }

    const auto expected = readHashes();
    // Checked before any render, so a table that is out of step with the cases fails at once. The
    // count alone doesn't prove that the keys match: for a missing key, at() below throws and ends
    // the test.
    ASSERT_EQ (expected.size(), std::size (inputs) * cases.size()) << "the table in " << hashFile().getFullPathName();

    for (const auto* input : inputs)
    {
        for (const auto& c : cases)
        {
            const auto key = juce::String (input) + " | " + c.name;
            EXPECT_EQ (render (input, c, out), expected.at (key)) << key;
        }
    }

    out.deleteFile();
}
