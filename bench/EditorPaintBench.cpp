// Paint cost of the product editor, drawn by JUCE's software renderer into an image at pixel
// scales 1 and 2:
//   - EditorOpen: constructing the editor and its first full frame (plates and the screen's
//     background rendered from nothing), as a host's "open editor" costs;
//   - EditorFullRepaint: a full frame once everything is cached (a resize that keeps the scale,
//     or a finish change that repaints all);
//   - EditorSteadyRefresh: one display refresh while a sweep runs past its overlay: the screen's
//     newly written columns (1/60 s of frames) and the output strip's meter, each painted in the
//     area the component asks to repaint.
//
//   ploom_bench --benchmark_filter=Editor --benchmark_min_time=1

#include "ploom/editor/PloomEditor.h"
#include "ploom/plugin/PloomProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{

std::unique_ptr<ploom::PloomEditor> openEditor (ploom::PloomProcessor& processor)
{
    processor.setUiScale (1.0f);
    return std::unique_ptr<ploom::PloomEditor> (dynamic_cast<ploom::PloomEditor*> (processor.createEditor()));
}

juce::Image frameFor (const juce::Component& c, float scale)
{
    return { juce::Image::ARGB, juce::roundToInt ((float) c.getWidth() * scale), juce::roundToInt ((float) c.getHeight() * scale),
             true, juce::SoftwareImageType() };
}

// Paints the editor as its window would for a repaint of `area` (editor coordinates).
void paintArea (ploom::PloomEditor& editor, juce::Image& image, float scale, juce::Rectangle<int> area)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (area);
    editor.paintEntireComponent (g, true);
}

void editorOpen (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto scale = (float) state.range (0);
    ploom::PloomProcessor processor;

    for (auto _ : state)
    {
        auto editor = openEditor (processor);
        auto image = frameFor (*editor, scale);
        paintArea (*editor, image, scale, editor->getLocalBounds());
        benchmark::DoNotOptimize (image.getPixelData());
    }
}

void editorFullRepaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto scale = (float) state.range (0);
    ploom::PloomProcessor processor;
    auto editor = openEditor (processor);
    auto image = frameFor (*editor, scale);
    paintArea (*editor, image, scale, editor->getLocalBounds());

    for (auto _ : state)
        paintArea (*editor, image, scale, editor->getLocalBounds());
}

void editorSteadyRefresh (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto scale = (float) state.range (0);
    ploom::PloomProcessor processor;
    auto& feed = processor.getHitDisplayFeed();
    feed.prepare (1000.0); // one pushed sample per frame

    auto editor = openEditor (processor);
    auto& screen = editor->getScreen();
    auto& strip = editor->getStrip();
    auto image = frameFor (*editor, scale);
    paintArea (*editor, image, scale, editor->getLocalBounds());

    // Output audio for the meter: a decaying 120 Hz tone, 800 samples (1/60 s at 48 kHz) a refresh.
    juce::AudioBuffer<float> audio (2, 800);
    double clock = 1.0;
    int frame = 0;

    const auto pushFrames = [&] (int count)
    {
        for (int i = 0; i < count; ++i, ++frame)
        {
            // A hit every 1.5 s: a fresh sweep with the overlay, then its steady part.
            const auto t = (float) (frame % 1500);
            const auto level = 0.6f * std::exp (-t / 180.0f);
            feed.pushSample (level, 6.0f * std::exp (-t / 60.0f) - 2.0f, t == 0.0f, level * 1.4f);
        }
    };

    const auto refresh = [&]
    {
        clock += 1.0 / 60.0;
        pushFrames (17);
        screen.tick (clock);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, 0.5f * std::exp (-(float) (frame % 1500) / 300.0f) * std::sin ((float) i * 0.0157f));

        processor.getOutputMeter().addBlock (audio);
        strip.tick (clock);
    };

    // The steady part of a hit-triggered sweep: past column 211 and before the sweep completes.
    const auto moveIntoSteadyPart = [&]
    {
        while (! (screen.getRecorder().isSweepFromHit() && screen.getRecorder().getWritePosition() > 240 && screen.getRecorder().getWritePosition() < 1000))
            refresh();
    };

    moveIntoSteadyPart();
    const auto plot = screen.getPlotBounds().translated (screen.getX(), screen.getY());
    const auto span = (float) (plot.getWidth() - 60) / 1099.0f;

    for (auto _ : state)
    {
        if (screen.getRecorder().getWritePosition() >= 1000)
        {
            state.PauseTiming();
            moveIntoSteadyPart();
            state.ResumeTiming();
        }

        const auto from = screen.getRecorder().getWritePosition();
        refresh();
        const auto to = screen.getRecorder().getWritePosition() - 1;

        // What the screen repaints for the new columns, and the strip's meter region.
        const auto left = (int) std::floor (44.0f + span * (float) (from - 1) - 8.0f);
        const auto right = (int) std::ceil (44.0f + span * (float) (to + 1) + 8.0f);
        const juce::Rectangle<int> columns (plot.getX() + left, plot.getY(), right - left, plot.getHeight());
        auto& content = editor->getContent();
        paintArea (*editor, image, scale, editor->getLocalArea (&content, columns.getIntersection (plot)));
        paintArea (*editor, image, scale, editor->getLocalArea (&strip, strip.getRefreshArea()));
    }
}

void scales (benchmark::internal::Benchmark* b)
{
    b->ArgName ("scale");
    b->Arg (1);
    b->Arg (2);
    b->Unit (benchmark::kMillisecond);
}

} // namespace

BENCHMARK (editorOpen)->Name ("EditorOpen")->Apply (scales);
BENCHMARK (editorFullRepaint)->Name ("EditorFullRepaint")->Apply (scales);
BENCHMARK (editorSteadyRefresh)->Name ("EditorSteadyRefresh")->Apply (scales);
