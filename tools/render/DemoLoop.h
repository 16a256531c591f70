#pragma once

#include "AudioFiles.h"

namespace ploom::render
{

// A short stereo drum loop (kick, snare, hats with a little room) made from scratch, so the
// demo needs no sample files. The same seed always gives the same audio.
juce::AudioBuffer<float> synthesiseDemoLoop (double sampleRate, double seconds = 8.0, int seed = 7);

struct DemoLoop
{
    LoadedAudio loop;
    juce::String source; // one line saying which loop this is
};

// The loop the demo plays: recorded drums from the kit in kitFolder when it can be read,
// else the synthesised loop at 48 kHz, with the reason in `source`.
DemoLoop makeDemoLoop (const juce::File& kitFolder);

} // namespace ploom::render
