// Realtime factor of the whole plug-in's processBlock: stereo, 48 kHz, 512-sample blocks,
// one minute of drum audio per iteration. "realtime" is seconds of audio processed per
// second of CPU time on one core; "per_frame" is the CPU time per stereo sample frame.
//
// The small-block cases (1, 16 and 64 samples, prepared for 512 as a host that splits its
// blocks at automation points would) process the first ten seconds per iteration and add
// "per_call", the CPU time of one processBlock call. The fixed cost of a call is the
// 1-sample per_call less the 512-sample per_frame.
//
//   ploom_bench --benchmark_min_time=2

#include "DemoLoop.h"
#include "ploom/plugin/PloomProcessor.h"
#include "ploom/engine/TransientEngine.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double seconds = 60.0;

const juce::AudioBuffer<float>& drumLoop()
{
    static const auto loop = ploom::render::synthesiseDemoLoop (sampleRate, seconds);
    return loop;
}

using Settings = std::map<std::string, float>;

const Settings shaping { { "attack", 50.0f }, { "sustain", -30.0f } };
const Settings softClip { { "attack", 50.0f }, { "sustain", -30.0f }, { "clip", 1.0f } };
const Settings clipGuard { { "attack", 50.0f }, { "sustain", -30.0f }, { "clipGuard", 1.0f } };
// The detector's focus: both filters on.
const Settings focused { { "attack", 50.0f }, { "sustain", -30.0f }, { "focusLow", 150.0f }, { "focusHigh", 3000.0f } };

void setCounters (benchmark::State& state, int framesPerIteration = drumLoop().getNumSamples(), int hostBlock = 0)
{
    const auto frames = (double) framesPerIteration * (double) state.iterations();
    state.counters["realtime"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
    state.counters["per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

    if (hostBlock > 0)
        state.counters["per_call"] = benchmark::Counter (frames / hostBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The host's view: a buffer of 512 samples filled from the loop and handed to processBlock.
void processBlock (benchmark::State& state, const Settings& settings)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ploom::PloomProcessor processor;

    for (const auto& [id, value] : settings)
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameterTree().getParameter (id)))
            p->setValueNotifyingHost (p->convertTo0to1 (value));

    processor.prepareToPlay (sampleRate, blockSize);

    const auto& loop = drumLoop();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (int start = 0; start + blockSize <= loop.getNumSamples(); start += blockSize)
        {
            buffer.copyFrom (0, 0, loop, 0, start, blockSize);
            buffer.copyFrom (1, 0, loop, 1, start, blockSize);
            processor.processBlock (buffer, midi);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    setCounters (state);
}

// A host that calls with hostBlock samples at a time (prepared for 512).
void smallBlocks (benchmark::State& state, int hostBlock)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ploom::PloomProcessor processor;

    for (const auto& [id, value] : shaping)
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameterTree().getParameter (id)))
            p->setValueNotifyingHost (p->convertTo0to1 (value));

    processor.prepareToPlay (sampleRate, blockSize);

    const auto& loop = drumLoop();
    const auto frames = (int) (10.0 * sampleRate) / hostBlock * hostBlock;
    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (int start = 0; start < frames; start += hostBlock)
        {
            buffer.copyFrom (0, 0, loop, 0, start, hostBlock);
            buffer.copyFrom (1, 0, loop, 1, start, hostBlock);
            processor.processBlock (buffer, midi);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    setCounters (state, frames, hostBlock);
}

// The engine alone, without the framework around it, for profiling.
enum class Engine { plain, softClip, focused, dual, midSide };

void engineOnly (benchmark::State& state, Engine kind)
{
    ploom::ShaperSettings settings;
    settings.attack = 50.0f;
    settings.sustain = -30.0f;
    settings.softClip = kind == Engine::softClip;
    settings.stereo = kind == Engine::dual      ? ploom::StereoMode::dual
                      : kind == Engine::midSide ? ploom::StereoMode::midSide
                                                : ploom::StereoMode::linked;

    if (kind == Engine::focused)
    {
        settings.focusLowHz = 150.0f;
        settings.focusHighHz = 3000.0f;
    }

    ploom::TransientEngine engine;
    engine.prepare (sampleRate, blockSize, settings);
    engine.reset (settings);

    const auto& loop = drumLoop();
    juce::AudioBuffer<float> buffer (2, blockSize);
    bool first = true;

    for (auto _ : state)
    {
        for (int start = 0; start + blockSize <= loop.getNumSamples(); start += blockSize)
        {
            buffer.copyFrom (0, 0, loop, 0, start, blockSize);
            buffer.copyFrom (1, 0, loop, 1, start, blockSize);
            engine.process (buffer, settings, first);
            first = false;
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    setCounters (state);
}

BENCHMARK_CAPTURE (processBlock, defaults, Settings {})->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processBlock, attack50_sustainMinus30, shaping)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processBlock, attack50_sustainMinus30_softClip, softClip)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processBlock, attack50_sustainMinus30_clipGuard, clipGuard)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (processBlock, attack50_sustainMinus30_focus, focused)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (smallBlocks, attack50_sustainMinus30_block1, 1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (smallBlocks, attack50_sustainMinus30_block16, 16)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (smallBlocks, attack50_sustainMinus30_block64, 64)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineOnly, attack50_sustainMinus30, Engine::plain)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineOnly, attack50_sustainMinus30_softClip, Engine::softClip)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineOnly, attack50_sustainMinus30_focus, Engine::focused)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineOnly, attack50_sustainMinus30_dual, Engine::dual)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (engineOnly, attack50_sustainMinus30_midSide, Engine::midSide)->Unit (benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
