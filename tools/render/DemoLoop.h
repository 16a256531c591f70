#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ploom::render
{

// A short stereo drum loop (kick, snare, hats with a little room) made from scratch, so the
// demo needs no sample files. The same seed always gives the same audio.
juce::AudioBuffer<float> synthesiseDemoLoop (double sampleRate, double seconds = 8.0, int seed = 7);

} // namespace ploom::render
