#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

namespace kelvo::wheel
{

// Maps a value in parameter units to the next one for one wheel step: direction > 0 is up,
// anything else down; `fine` (Shift) asks for a finer grid.
using StepFunction = std::function<float (float value, int direction, bool fine)>;

// Moves to the next multiple of `step` (a fifth of it when fine).
StepFunction linear (float step);

// Milliseconds on a grid that widens with the value: 0.01 below 0.1 ms up to 500 above 5 s.
StepFunction time();

// Walks an ascending list of values.
StepFunction list (std::vector<float> values);

// The step function that suits a parameter, judged from its kind and its text at mid-range
// (dB, ms or s, ratio ": 1", %); empty when none suits.
StepFunction defaultFor (const juce::RangedAudioParameter& parameter);

} // namespace kelvo::wheel
