// ploom-editorshot: pictures of the plug-in's editor, drawn headless after the demo loop has
// played through the real processor, so the hit screen shows a hit-triggered sweep with its
// overlay and the output strip shows levels.
//
//   ploom-editorshot <output folder>     editor, editor-hover and editor-empty, each @1x and @2x
//   ploom-editorshot --readme <file.png> the README's picture (the editor at scale 1)
//
// No window is opened: the screen and the strip are refreshed with the audio's own clock, so
// the same loop always gives the same pictures.

#include "DemoLoop.h"
#include "DrumKitLoop.h"

#include "ploom/editor/PloomEditor.h"
#include "ploom/plugin/PloomProcessor.h"
#include "tools/headless/PngFile.h"

#include <iostream>
#include <memory>

namespace
{
    constexpr int blockSize = 512;


    void setPlain (ploom::PloomProcessor& processor, const char* id, float value)
    {
        if (auto* p = processor.getParameterTree().getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // An editor on a processor, refreshed on the audio's clock as a display would be.
    struct Session
    {
        Session()
        {
            processor.setUiScale (1.0f);
            editor.reset (dynamic_cast<ploom::PloomEditor*> (processor.createEditor()));
        }

        ~Session()
        {
            editor.reset();
            processor.releaseResources();
        }

        void refresh()
        {
            clock += 1.0 / 60.0;
            editor->getScreen().tick (clock);
            editor->getStrip().tick (clock);
        }

        ploom::PloomProcessor processor;
        std::unique_ptr<ploom::PloomEditor> editor;
        double clock = 1.0;
    };

    // Plays the loop (repeating it when needed) until a hit-triggered sweep has just completed,
    // refreshing the display every 1/60 s of audio. False if no hit ever started a sweep.
    bool playUntilSweepCompletes (Session& s, const ploom::render::LoadedAudio& loop)
    {
        auto& processor = s.processor;
        const auto channels = juce::jmin (2, loop.audio.getNumChannels());
        processor.setPlayConfigDetails (channels, channels, loop.sampleRate, blockSize);
        processor.prepareToPlay (loop.sampleRate, blockSize);

        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;
        const auto samplesPerRefresh = loop.sampleRate / 60.0;
        double untilRefresh = samplesPerRefresh;
        const auto length = loop.audio.getNumSamples();
        auto& screen = s.editor->getScreen();
        bool sweeping = false;

        // Two passes of the loop at most; the first hits settle the screen's range.
        for (juce::int64 position = 0; position < 2 * (juce::int64) length; position += blockSize)
        {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < blockSize; ++i)
                    block.setSample (c, i, loop.audio.getSample (c, (int) ((position + i) % length)));

            processor.processBlock (block, midi);
            untilRefresh -= blockSize;

            if (untilRefresh > 0.0)
                continue;

            untilRefresh += samplesPerRefresh;
            s.refresh();

            const auto complete = screen.getRecorder().getWritePosition() >= ploom::PloomScreen::numColumns;

            if (screen.getRecorder().isSweepFromHit() && ! complete && position > length / 2)
                sweeping = true;
            else if (sweeping && screen.getRecorder().isSweepFromHit() && complete)
                return true;
        }

        return false;
    }

    juce::Image shoot (ploom::PloomEditor& editor, float scale)
    {
        // The header polls the preset's edited state on a timer that a headless run never
        // waits for: show what a user would see.
        editor.getHeader().refresh();
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
    }

    // Points at a column of the screen as the mouse would, then lets the readout refresh.
    void hover (Session& s, int column)
    {
        auto& screen = s.editor->getScreen();
        const juce::Point<float> at ((float) screen.getPlotBounds().getX() + screen.columnX (column),
                                     (float) screen.getPlotBounds().getY() + 60.0f);
        const auto now = juce::Time::getCurrentTime();
        screen.mouseMove ({ juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &screen, &screen, now, at, now, 0, false });
        s.refresh();
    }

    struct Picture
    {
        juce::String name;
        juce::Image images[2]; // at scale 1 and 2
    };
} // namespace

int main (int argc, char* argv[])
{
    const juce::String usage ("usage: ploom-editorshot <output folder> | --readme <file.png>");

    if (argc < 2 || (juce::String (argv[1]) == "--readme" && argc < 3))
    {
        std::cerr << usage << "\n";
        return 2;
    }

    const auto readme = juce::String (argv[1]) == "--readme";
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[readme ? 2 : 1]));

    juce::ScopedJuceInitialiser_GUI gui;

    auto demo = ploom::render::makeDemoLoop (ploom::render::DrumKitLoop::defaultKitFolder());
    std::cout << demo.source << "\n";

    std::vector<Picture> pictures;

    {
        Session s;

        // The demo's settings: harder hits, less room.
        for (auto [id, value] : { std::pair { "attack", 60.0f }, { "sustain", -40.0f }, { "clip", 1.0f }, { "clipGuard", 1.0f } })
            setPlain (s.processor, id, value);

        if (! playUntilSweepCompletes (s, demo.loop))
        {
            std::cerr << "no hit started a sweep\n";
            return 1;
        }

        if (readme)
        {
            const auto ok = headless::writePng (shoot (*s.editor, 1.0f), target);
            std::cout << target.getFullPathName() << "\n";
            return ok ? 0 : 1;
        }

        pictures.push_back ({ "editor", { shoot (*s.editor, 1.0f), shoot (*s.editor, 2.0f) } });

        hover (s, 75);
        pictures.push_back ({ "editor-hover", { shoot (*s.editor, 1.0f), shoot (*s.editor, 2.0f) } });
    }

    {
        // A fresh instance with no audio: the hint invites the user to play some.
        Session s;

        for (int i = 0; i < 180; ++i)
            s.refresh();

        pictures.push_back ({ "editor-empty", { shoot (*s.editor, 1.0f), shoot (*s.editor, 2.0f) } });
    }

    bool ok = target.createDirectory();

    for (const auto& p : pictures)
    {
        for (int i = 0; i < 2; ++i)
        {
            const auto file = target.getChildFile (p.name + "@" + juce::String (i + 1) + "x.png");
            ok = headless::writePng (p.images[i], file) && ok;
            std::cout << file.getFullPathName() << "\n";
        }
    }

    return ok ? 0 : 1;
}
