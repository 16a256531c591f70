// Paint cost of the editor shell: one full frame of the shell with an empty body, of the same
// with the preset browser open, and of the header bar alone, on each skin at pixel scales 1
// and 2, drawn by JUCE's software renderer into an image. The time is that of one frame; the
// window redraws this much only when everything changes (opening, resizing, a skin change); an
// idle editor redraws nothing.
//
//   ploom_bench --benchmark_filter=Paint --benchmark_min_time=1

#include "kelvo/ui/shell/ForcedSkin.h"
#include "kelvo/ui/shell/HeaderBar.h"
#include "kelvo/ui/shell/PresetBrowser.h"
#include "ploom/plugin/PloomProcessor.h"
#include "tools/headless/EmptyShellEditor.h"

#include <benchmark/benchmark.h>

namespace
{

enum class Part
{
    shell,
    browser,
    header
};

void paintFrames (benchmark::State& state, Part part)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto skin = static_cast<kelvo::Skin> (state.range (0));
    const auto scale = (float) state.range (1);

    {
        ploom::PloomProcessor processor;
        kelvo::forcedSkin = skin;
        headless::EmptyShellEditor editor (processor);

        if (part == Part::browser)
            editor.getHeader().getActions().showPresetBrowser();

        juce::Component& target = part == Part::header ? static_cast<juce::Component&> (editor.getHeader()) : editor;
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) target.getWidth() * scale),
                           juce::roundToInt ((float) target.getHeight() * scale), true, juce::SoftwareImageType());

        for (auto _ : state)
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            target.paintEntireComponent (g, true);
        }

        kelvo::forcedSkin.reset();
    }
}

void skinsAndScales (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "skin", "scale" });

    for (int skin = 0; skin <= 2; ++skin)
        for (int scale : { 1, 2 })
            b->Args ({ skin, scale });

    b->Unit (benchmark::kMillisecond);
}

} // namespace

BENCHMARK_CAPTURE (paintFrames, PaintShell, Part::shell)->Apply (skinsAndScales);
BENCHMARK_CAPTURE (paintFrames, PaintShellWithBrowser, Part::browser)->Apply (skinsAndScales);
BENCHMARK_CAPTURE (paintFrames, PaintHeader, Part::header)->Apply (skinsAndScales);
