// The built CLAP plug-in's editor in a host's own X11 window, the host driving it as a DAW does
// (timer-support and posix-fd-support): it opens at its size, follows the host's resizing
// within its aspect ratio, and opens and closes again and again, leaving nothing registered.

#include "ClapHost.h"
#include "ClapUnderTest.h"
#include "kelvo/formats/clap/ClapGui.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h> // after gtest: Xlib defines None, which gtest uses as a name

namespace
{
    namespace clap = kelvo::clap;

    // Counts the direct children of a window. A failed query gives -1 rather than 0, so it cannot
    // pass for the empty window the test expects once the editor is destroyed.
    int childrenOf (Display* display, Window window)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return -1;

        // Xlib allocates the child list and the caller has to free it; with no children the
        // pointer stays null.
        if (children != nullptr)
            XFree (children);

        return (int) count;
    }
} // namespace

TEST (OurClapEditor, OpensInTheHostsWindowResizesAndClosesTwentyTimes)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        GTEST_SKIP() << "no X display";

    // At 1800 by 1200 the host's window has room for the largest size the test sets later, 1640 by
    // 1120.
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1800, 1200, 0, 0, 0);
    XMapWindow (display, window);
    XFlush (display);

    std::string error;
    auto binary = claphost::ClapBinary::load (clapBinaryUnderTest(), error);
    ASSERT_NE (binary, nullptr) << error;

    {
        // The inner scope ends the instance before the host's window is destroyed below, and while
        // the binary it came from is still loaded.
        claphost::ClapInstance plugin (*binary, "com.vantrel-engineering.orvane-transient");
        ASSERT_TRUE (plugin.isValid());
        const auto* gui = plugin.extension<clap::PluginGui> (clap::guiExtensionId);
        ASSERT_NE (gui, nullptr);
        EXPECT_TRUE (gui->isApiSupported (plugin.get(), clap::windowApiX11, false));
        EXPECT_FALSE (gui->isApiSupported (plugin.get(), clap::windowApiX11, true)) << "embedded only";
        EXPECT_FALSE (gui->isApiSupported (plugin.get(), clap::windowApiWayland, false));

        // Brace initialisation reaches the first member of the window handle's union, so the X11
        // ID is stored afterwards, in a copy that is not const.
        const clap::Window parent { clap::windowApiX11, { nullptr } };
        auto hostWindow = parent;
        hostWindow.x11 = window;

        for (int round = 0; round < 20; ++round)
        {
            SCOPED_TRACE (round);
            ASSERT_TRUE (gui->create (plugin.get(), clap::windowApiX11, false));
            EXPECT_GE (plugin.activeTimers(), 1u) << "the host's timer drives JUCE's loop";
            EXPECT_GE (plugin.watchedFds(), 1u) << "and JUCE's descriptors, the X11 connection's among them";
            ASSERT_TRUE (gui->setParent (plugin.get(), &hostWindow));
            ASSERT_TRUE (gui->show (plugin.get()));
            // The first round runs the loop longer, as it goes on to check sizes and resizing; the
            // later ones repeat the opening and closing.
            plugin.runMainLoop (round == 0 ? 400 : 60);
            EXPECT_EQ (childrenOf (display, window), 1) << "the editor's window inside the host's";

            if (round == 0)
            {
                std::uint32_t w = 0, h = 0;
                ASSERT_TRUE (gui->getSize (plugin.get(), &w, &h));
                EXPECT_EQ (w, 820u);
                EXPECT_EQ (h, 560u);

                ASSERT_TRUE (gui->canResize (plugin.get()));
                clap::GuiResizeHints hints {};
                ASSERT_TRUE (gui->getResizeHints (plugin.get(), &hints));
                EXPECT_TRUE (hints.preserveAspectRatio);
                // Cross-multiplied, so the hints may give the ratio in any terms: 820 to 560
                // passes, and so does its reduced form 41 to 28, as 41 * 560 and 28 * 820 are both
                // 22960.
                EXPECT_EQ (hints.aspectRatioWidth * 560u, hints.aspectRatioHeight * 820u);

                // A size out of the aspect ratio and past the limits comes back inside both.
                w = 1640;
                h = 2000;
                ASSERT_TRUE (gui->adjustSize (plugin.get(), &w, &h));
                EXPECT_NEAR ((double) w / (double) h, 820.0 / 560.0, 0.01);
                w = 100000;
                h = 100000;
                ASSERT_TRUE (gui->adjustSize (plugin.get(), &w, &h));
                EXPECT_LE (w, 3u * 820u);

                // Exactly twice 820 by 560, so the size is already in the ratio and below the
                // width limit of 2460, and has to be read back unchanged.
                ASSERT_TRUE (gui->setSize (plugin.get(), 1640, 1120));
                plugin.runMainLoop (100);
                ASSERT_TRUE (gui->getSize (plugin.get(), &w, &h));
                EXPECT_EQ (w, 1640u);
                EXPECT_EQ (h, 1120u);
            }

            ASSERT_TRUE (gui->hide (plugin.get()));
            gui->destroy (plugin.get());
            // The loop runs once more after destroy, so that work still pending can finish before
            // the timers, descriptors and child windows are counted.
            plugin.runMainLoop (20);
            EXPECT_EQ (plugin.activeTimers(), 0u);
            EXPECT_EQ (plugin.watchedFds(), 0u);
            XSync (display, False);
            EXPECT_EQ (childrenOf (display, window), 0) << "the editor's window gone with it";
        }
    }

    XDestroyWindow (display, window);
    XCloseDisplay (display);
}
