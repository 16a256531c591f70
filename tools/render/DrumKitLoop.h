#pragma once

#include "AudioFiles.h"

namespace ploom::render
{

// Four bars of kick, snare and hats played from the recorded samples of the Colombo acoustic
// drum kit (Marcos Guglielmetti, GPL-2+), as Debian's hydrogen-drumkits installs it, at the
// samples' own rate. Each hit starts exactly on its sixteenth of the grid.
class DrumKitLoop
{
public:
    static constexpr double beatsPerMinute = 100.0;
    static constexpr int bars = 4;

    static juce::File defaultKitFolder();

    // Returns an empty string on success, else a one-line reason (a missing or unreadable
    // sample). The loop is stereo and peaks at -6 dBFS.
    static juce::String build (const juce::File& kitFolder, LoadedAudio& result);

    // The sample index of a position on the grid, counted in sixteenths from the start.
    static juce::int64 sampleAt (int sixteenth, double sampleRate);
};

} // namespace ploom::render
