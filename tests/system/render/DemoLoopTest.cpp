/*
 * Checks both sources of the demo loop: a recorded kit assembled by DrumKitLoop, and the
 * synthesised loop that makeDemoLoop returns when the kit folder is missing or its sample cannot
 * be read. The first test calls the builder directly and measures rate, length, peak and timing on
 * the beat grid; it is skipped when no kit is installed. The second hands makeDemoLoop two bad
 * folders and looks for the reason in the source text it returns.
 */
#include "DemoLoop.h"
#include "DrumKitLoop.h"

#include <gtest/gtest.h>

using namespace ploom::render;

namespace
{
    float peakIn (const juce::AudioBuffer<float>& audio, juce::int64 start, juce::int64 end)
    {
        // Clamping lets callers ask for ranges that hang over either end. If beat 0 falls on
        // sample 0, its window before the hit at 44.1 kHz is -132 to 0, which becomes empty and
        // gives a peak of 0.
        start = juce::jmax<juce::int64> (0, start);
        end = juce::jmin<juce::int64> (audio.getNumSamples(), end);
        float peak = 0.0f;
        for (int ch = 0; ch < audio.getNumChannels() && end > start; ++ch)
            peak = juce::jmax (peak, audio.getMagnitude (ch, (int) start, (int) (end - start)));
        return peak;
    }
} // namespace

TEST (DemoLoop, RecordedKitPlaysInTimeAtItsOwnRate)
{
    const auto kit = DrumKitLoop::defaultKitFolder();
    if (! kit.isDirectory())
        GTEST_SKIP() << "hydrogen-drumkits is not installed";

    LoadedAudio loop;
    ASSERT_EQ (DrumKitLoop::build (kit, loop), juce::String());
    EXPECT_EQ (loop.sampleRate, 44100.0);
    ASSERT_EQ (loop.audio.getNumChannels(), 2);
    EXPECT_GT (loop.audio.getNumSamples(), DrumKitLoop::sampleAt (DrumKitLoop::bars * 16, loop.sampleRate));
    EXPECT_NEAR (juce::Decibels::gainToDecibels (peakIn (loop.audio, 0, loop.audio.getNumSamples())), -6.0f, 0.01f);

    // Every beat opens with a kick or a snare: the level leaps within 3 ms after the grid point,
    // above everything in the 3 ms before it.
    const auto window = (juce::int64) (0.003 * loop.sampleRate);
    // The bound is inclusive, so the downbeat after the last bar is checked too; the loop has to
    // run on past its final bar line and hold a hit there.
    for (int beat = 0; beat <= DrumKitLoop::bars * 4; ++beat)
    {
        const auto at = DrumKitLoop::sampleAt (beat * 4, loop.sampleRate);
        EXPECT_GT (peakIn (loop.audio, at, at + window), 2.0f * peakIn (loop.audio, at - window, at)) << "beat " << beat;
    }
}

TEST (DemoLoop, FallsBackToTheSynthesisedLoopAndSaysWhy)
{
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("kit", "", false);
    const auto damaged = temp.getChildFile ("damaged");
    ASSERT_TRUE (damaged.createDirectory());
    damaged.getChildFile ("bassdrum-4mics-br-stereo-normal3.flac").replaceWithText ("not audio");

    struct Case { juce::File folder; juce::String reason; };
    for (const auto& [folder, reason] : { Case { temp.getChildFile ("missing"), temp.getChildFile ("missing").getFullPathName() },
                                          Case { damaged, "bassdrum-4mics-br-stereo-normal3.flac" } })
    {
        const auto demo = makeDemoLoop (folder);
        EXPECT_TRUE (demo.source.startsWith ("synthesised drums")) << demo.source;
        EXPECT_TRUE (demo.source.contains (reason)) << demo.source;
        EXPECT_EQ (demo.loop.sampleRate, 48000.0);
        EXPECT_GT (demo.loop.audio.getNumSamples(), 4 * 48000);
    }

    temp.deleteRecursively();
}
