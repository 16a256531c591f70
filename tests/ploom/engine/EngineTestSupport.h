#pragma once

#include "ploom/plugin/PloomProcessor.h"
#include "ploom/engine/ShaperSettings.h"
#include "ploom/engine/TransientEngine.h"
#include "support/TestAudio.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ploom::test
{

// A synthetic drum loop at 120 bpm: kick and snare on the beats with a little room, hats on
// the off-beats, so that the stretch from 40 to 200 ms after each beat is a tail.
// beatPositions receives the sample index of every beat.
juce::AudioBuffer<float> makeDrumLoop (double sampleRate, double seconds, int numChannels,
                                       std::vector<int>* beatPositions = nullptr);

// What the engine did, sample by sample, on one run.
struct EngineRun
{
    juce::AudioBuffer<float> audio;
    std::vector<float> gainDb, inputPeak, outputPeak;
    std::vector<std::uint8_t> hits;
    int latency = 0;

    int hitCount() const;
};

// Runs the engine over a copy of the input in host blocks of blockSize, the first block
// flagged as the first of a run.
EngineRun runEngine (const juce::AudioBuffer<float>& input, double sampleRate, const ShaperSettings&,
                     int blockSize = 512, int preparedBlockSize = 512);

// A prepared processor with the given plain parameter values and one or two channels.
std::unique_ptr<PloomProcessor> makeProcessor (double sampleRate, int maximumBlockSize, int numChannels,
                                               const std::map<std::string, float>& values = {});

void setParameter (juce::AudioProcessor&, const std::string& id, float plainValue);

// Peak over RMS of all channels, in dB.
float crestFactorDb (const juce::AudioBuffer<float>&, int start, int numSamples);

// RMS over all channels of a sample range: the one every test program shares.
using kelvo::test::rmsOf;

} // namespace ploom::test
