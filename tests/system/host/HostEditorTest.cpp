// The editor in JUCE's own VST3 hosting, in a real window (under Xvfb on a headless machine):
// opened, resized from the host's side, played through and closed, again and again, and
// several at once, as a DAW does with a plug-in's window.

#include "system/host/HostedPlugin.h"
#include "tools/pluginhost/PluginWindow.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <functional>

namespace
{
    using namespace hosttest;
    using pluginhost::PluginWindow;

    bool haveDisplay()
    {
        return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    }

    // Bytes the C heap holds for the program, to see what opening and closing leaves behind.
    std::size_t heapInUse()
    {
        return (std::size_t) mallinfo2().uordblks;
    }

    void runMessages (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    bool runMessagesUntil (const std::function<bool()>& done, int timeoutMs)
    {
        for (const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs; ! done();)
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            runMessages (10);
        }

        return true;
    }

    void playNoise (juce::AudioPluginInstance& plugin, int blocks, int seed)
    {
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;

        for (int i = 0; i < blocks; ++i)
        {
            fillWithNoise (block, seed + i);
            plugin.processBlock (block, midi);
        }
    }
} // namespace

TEST (LoadedVst3Editor, DawOpensResizesPlaysThroughAndClosesTheEditor)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    auto plugin = load (Format::vst3);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    plugin->prepareToPlay (48000.0, 512);

    {
        PluginWindow window (*plugin);
        ASSERT_NE (window.editor, nullptr);
        EXPECT_EQ (window.editor->getBounds().withZeroOrigin(), juce::Rectangle<int> (820, 560));
        runMessages (200);

        // The user drags the host's window to a size of its own; once settled the editor keeps
        // its design's aspect (JUCE's VST3 hosting asks the plug-in's constraint at once).
        window.editor->setSize (1000, 600);
        const auto keepsAspect = [&]
        {
            const auto w = (double) window.editor->getWidth(), h = (double) window.editor->getHeight();
            return h > 0.0 && std::abs ((w / h) / (820.0 / 560.0) - 1.0) < 0.004;
        };

        EXPECT_TRUE (runMessagesUntil (keepsAspect, 4000)) << window.editor->getWidth() << " x " << window.editor->getHeight();
        runMessages (500);
        EXPECT_TRUE (keepsAspect()) << window.editor->getWidth() << " x " << window.editor->getHeight();
        EXPECT_GT (window.editor->getWidth(), 820) << "it grew with the host's window";
        EXPECT_EQ (window.getBounds().withZeroOrigin(), window.editor->getBounds().withZeroOrigin());

        // Audio while the editor is open: its screen and meter drain what the audio publishes.
        for (int i = 0; i < 20; ++i)
        {
            playNoise (*plugin, 5, i * 5);
            runMessages (20);
        }
    }

    runMessages (100);
    playNoise (*plugin, 5, 1000);
    plugin->releaseResources();
}

TEST (LoadedVst3Editor, DawOpensAndClosesTheEditorAgainAndAgain)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    auto plugin = load (Format::vst3);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    const auto openAndClose = [&] (int seed)
    {
        PluginWindow window (*plugin);
        ASSERT_NE (window.editor, nullptr);
        playNoise (*plugin, 2, seed);
        runMessages (5);
    };

    // The first opening fills what stays for the process (fonts, the look and feel's caches).
    for (int i = 0; i < 3; ++i)
        openAndClose (i);

    runMessages (100);
    const auto before = heapInUse();

    for (int i = 0; i < 100; ++i)
        openAndClose (i);

    runMessages (100);

    // An editor left behind would hold well over 100 kB (the screen alone keeps its queue copy),
    // so 100 of them would show as megabytes; caches and the allocator's own keeping stay in
    // the hundreds of kilobytes. Under the sanitizers LeakSanitizer and JUCE's leak detector
    // check the same run object by object.
    EXPECT_LT ((double) heapInUse() - (double) before, 2.0e6) << "bytes still held after 100 editors were closed";
    plugin->releaseResources();
}

TEST (LoadedVst3Editor, DawShowsTenInstancesEditorsAtOnceAndClosesThemInTurn)
{
    if (! haveDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    std::vector<std::unique_ptr<PluginWindow>> windows;

    for (int i = 0; i < 10; ++i)
    {
        plugins.push_back (load (Format::vst3));
        ASSERT_NE (plugins.back(), nullptr);
        plugins.back()->prepareToPlay (48000.0, 512);
        windows.push_back (std::make_unique<PluginWindow> (*plugins.back()));
        ASSERT_NE (windows.back()->editor, nullptr);
    }

    runMessages (200);

    // Every editor lives on while the others close; the last one to close releases what they
    // shared.
    for (size_t i = 0; i < windows.size(); ++i)
    {
        for (size_t j = i; j < plugins.size(); ++j)
            playNoise (*plugins[j], 2, (int) (i * 10 + j));

        windows[i].reset();
        runMessages (30);
    }

    for (auto& p : plugins)
        p->releaseResources();
}
