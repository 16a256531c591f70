// Cost of the built bundles as a host runs them: the VST3 and the LV2 plug-in loaded through
// JUCE's hosting and the CLAP plug-in through our CLAP host (tools/claphost), stereo, 48 kHz, Attack +50 %, Sustain -30 %, prepared for 512 samples and
// called with 1, 16 or 512 at a time, as hosts with small buffers, or that split their blocks at
// automation points, do. Each iteration processes ten seconds of drum hits. "realtime" is
// seconds of audio per second of CPU time; "per_call" is the CPU time of one call, so the
// formats' fixed costs compare directly.
//
//   plugin_host_bench --benchmark_min_time=1

#include "ClapHost.h"
#include "tools/pluginhost/BuiltBundle.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace
{

constexpr double sampleRate = 48000.0;
constexpr int preparedBlock = 512;
constexpr int seconds = 10;

// Four decaying 80 Hz hits with a noisy click per second, in both channels.
const juce::AudioBuffer<float>& drumHits()
{
    static const auto hits = []
    {
        juce::AudioBuffer<float> b (2, (int) sampleRate * seconds);
        juce::Random random (3);
        const auto period = (int) sampleRate / 4;

        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const auto t = (double) (i % period) / sampleRate;
            const auto body = std::sin (2.0 * juce::MathConstants<double>::pi * 80.0 * t) * std::exp (-t * 18.0);
            const auto click = (random.nextDouble() * 2.0 - 1.0) * std::exp (-t * 400.0);
            b.setSample (0, i, (float) (0.6 * body + 0.3 * click));
            b.setSample (1, i, (float) (0.55 * body + 0.3 * click));
        }

        return b;
    }();
    return hits;
}

void setParameter (juce::AudioProcessor& plugin, const juce::String& name, float value)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
}

void hostedBlocks (benchmark::State& state, pluginhost::Format format, int hostBlock)
{
    juce::String error;
    auto plugin = pluginhost::loadBuiltBundle (format, sampleRate, preparedBlock, error);

    if (plugin == nullptr)
    {
        state.SkipWithError (error.toRawUTF8());
        return;
    }

    plugin->setPlayConfigDetails (2, 2, sampleRate, preparedBlock);
    plugin->prepareToPlay (sampleRate, preparedBlock);
    setParameter (*plugin, "Attack", 50.0f);
    setParameter (*plugin, "Sustain", -30.0f);

    const auto& hits = drumHits();
    const auto frames = hits.getNumSamples() / hostBlock * hostBlock;
    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (int start = 0; start < frames; start += hostBlock)
        {
            buffer.copyFrom (0, 0, hits, 0, start, hostBlock);
            buffer.copyFrom (1, 0, hits, 1, start, hostBlock);
            plugin->processBlock (buffer, midi);
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    const auto processed = (double) frames * (double) state.iterations();
    state.counters["realtime"] = benchmark::Counter (processed / sampleRate, benchmark::Counter::kIsRate);
    state.counters["per_call"] = benchmark::Counter (processed / hostBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);

    plugin->releaseResources();
}

// The same through CLAP: the settings as parameter events before the first block, the key
// port left out, as a track without a sidechain has it.
void clapBlocks (benchmark::State& state, int hostBlock)
{
    std::string error;
    auto binary = claphost::ClapBinary::load (PLOOM_CLAP_BINARY, error);

    if (binary == nullptr)
    {
        state.SkipWithError (error.c_str());
        return;
    }

    claphost::ClapInstance plugin (*binary, "com.vantrel-engineering.orvane-transient");

    if (! plugin.isValid() || ! plugin.activate (sampleRate, 1, preparedBlock) || ! plugin.startProcessing())
    {
        state.SkipWithError ("the CLAP plug-in did not start");
        return;
    }

    claphost::EventList settings, none;

    for (const auto& p : plugin.params())
    {
        if (std::string (p.name) == "Attack")
            settings.addParamValue (0, p.id, 50.0);
        else if (std::string (p.name) == "Sustain")
            settings.addParamValue (0, p.id, -30.0);
    }

    const auto& hits = drumHits();
    const auto frames = hits.getNumSamples() / hostBlock * hostBlock;
    juce::AudioBuffer<float> in (2, hostBlock), out (2, hostBlock);
    const std::vector<std::vector<float*>> ins { { in.getWritePointer (0), in.getWritePointer (1) } };
    const std::vector<std::vector<float*>> outs { { out.getWritePointer (0), out.getWritePointer (1) } };
    auto first = true;

    for (auto _ : state)
    {
        for (int start = 0; start < frames; start += hostBlock)
        {
            in.copyFrom (0, 0, hits, 0, start, hostBlock);
            in.copyFrom (1, 0, hits, 1, start, hostBlock);
            plugin.process (ins, outs, (std::uint32_t) hostBlock, first ? settings : none);
            first = false;
        }

        benchmark::DoNotOptimize (out.getReadPointer (0)[0]);
    }

    const auto processed = (double) frames * (double) state.iterations();
    state.counters["realtime"] = benchmark::Counter (processed / sampleRate, benchmark::Counter::kIsRate);
    state.counters["per_call"] = benchmark::Counter (processed / hostBlock, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK_CAPTURE (clapBlocks, clap_block1, 1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (clapBlocks, clap_block16, 16)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (clapBlocks, clap_block512, 512)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (hostedBlocks, vst3_block1, pluginhost::Format::vst3, 1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (hostedBlocks, lv2_block1, pluginhost::Format::lv2, 1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (hostedBlocks, vst3_block16, pluginhost::Format::vst3, 16)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (hostedBlocks, lv2_block16, pluginhost::Format::lv2, 16)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (hostedBlocks, vst3_block512, pluginhost::Format::vst3, 512)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (hostedBlocks, lv2_block512, pluginhost::Format::lv2, 512)->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // The plug-ins may write their settings: keep them out of the user's home.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("host-bench-home", "", false);
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    home.deleteRecursively();
    return 0;
}
