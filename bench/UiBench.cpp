// Cost of the quarn widgets: rendering a faceplate (the control plate's 682 x 150 and the
// output strip's 76 x 440, at render scales 2 and 4), which happens once per size change and so
// is what the first paint of an editor waits for; and one output-strip refresh at 1x, that is
// its tick plus the paint of the region it invalidates, drawn by JUCE's software renderer.
//
//   ui_bench --benchmark_min_time=1

#include "kelvo/dsp/LevelMeterSource.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/widgets/Knob.h"
#include "kelvo/ui/widgets/quarn/Faceplate.h"
#include "kelvo/ui/widgets/quarn/OutputStrip.h"
#include "ploom/plugin/PloomProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

void renderPlate (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const bool strip = state.range (0) != 0;
    const auto w = strip ? 76 : 682;
    const auto h = strip ? 440 : 150;
    const auto scale = (float) state.range (1);

    for (auto _ : state)
    {
        auto image = kelvo::quarn::renderFaceplate (w, h, scale, kelvo::quarn::Finish::purple, strip ? 37 : 7,
                                                    { 0.3f * (float) w, 6.4f }, kelvo::quarn::plateChamfer (w));
        benchmark::DoNotOptimize (image);
    }
}

// One display refresh of a strip showing a moving signal: a block arrives, tick() applies the
// ballistics and invalidates the meter region, and that region is painted (plate from its cache).
void stripRefresh (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    kelvo::applySkin (kelvo::Skin::night, kelvo::palette().accent);

    {
        ploom::PloomProcessor processor;
        kelvo::LevelMeterSource source;
        kelvo::Knob knob (*processor.getParameterTree().getParameter ("output"), &processor.getUndoManager(), "Output");
        kelvo::quarn::OutputStrip strip (source, { &knob }, "Output");
        strip.setSize (76, 440);

        juce::Image image (juce::Image::ARGB, 76, 440, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image); // renders and caches the plate, as the first paint does
            strip.paintEntireComponent (g, true);
        }

        float block[64] = {};
        const float* channels[] = { block, block };
        double now = 1.0;
        int frame = 0;

        for (auto _ : state)
        {
            // A level that swings between -30 and 0 dB, so bars, holds and readout all move.
            block[5] = std::pow (10.0f, (-15.0f + 15.0f * std::sin ((float) frame++ * 0.2f)) / 20.0f);
            source.addBlock (channels, 2, 64);
            now += 1.0 / 60.0;
            strip.tick (now);

            juce::Graphics g (image);
            g.reduceClipRegion (strip.getRefreshArea());
            strip.paintEntireComponent (g, true);
        }
    }

    kelvo::applySkin (kelvo::Skin::studio, kelvo::palette().accent);
}

} // namespace

BENCHMARK (renderPlate)->ArgNames ({ "strip", "scale" })->ArgsProduct ({ { 0, 1 }, { 2, 4 } })->Unit (benchmark::kMillisecond);
BENCHMARK (stripRefresh)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
