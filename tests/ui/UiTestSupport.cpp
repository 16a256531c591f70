/*
 * Helpers that let UI tests drive real JUCE components: a test environment prepares the X server
 * before the first test, a pump dispatches system messages for a set time, and small builders make
 * the mouse and wheel events handed to components. The fixture holds a processor whose parameters
 * are read and written in plain units. Its writes leave the undo history empty, so that a later
 * count of undo steps covers only what the test itself did.
 */
#include "UiTestSupport.h"

#include "kelvo/ui/Palette.h"

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
#endif

#if JUCE_MAC
 #include <CoreFoundation/CoreFoundation.h>
#else
namespace juce
{
// JUCE's own message dispatch on Linux and Windows (JUCE 7 offers runDispatchLoopUntil only
// with modal loops enabled).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce
#endif

namespace kelvo::test
{

namespace
{
    // A bare X server (Xvfb without a window manager) lacks atoms that JUCE only looks up, and its
    // first window then fails with BadAtom. Create them on a connection that stays open.
    void prepareBareXServer()
    {
       #if JUCE_LINUX || JUCE_BSD
        // Looked up at run time, so the tests need no link to Xlib and simply carry on where the
        // library is absent.
        auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

        if (x11 == nullptr)
            return;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

        if (openDisplay == nullptr || internAtom == nullptr)
            return;

        // Static and never closed: an X server resets when its last client leaves and would then
        // forget the atoms. The null name selects the display given by the environment.
        static void* display = openDisplay (nullptr);

        if (display == nullptr)
            return;

        // The last argument, 0, is Xlib's only-if-exists flag turned off, so a missing atom is
        // created rather than reported as None.
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                            "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_ALLOWED_ACTIONS",
                            "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS", "_NET_WORKAREA" })
            internAtom (display, name, 0);
       #endif
    }

    struct Environment : ::testing::Environment
    {
        void SetUp() override { prepareBareXServer(); }
    };

    // Registered during static initialisation, hence before the tests run; GoogleTest owns and
    // deletes the object. The variable exists only to make that call happen.
    [[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new Environment());
} // namespace

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
       #if JUCE_MAC
        CFRunLoopRunInMode (kCFRunLoopDefaultMode, 0.001, true);
       #else
        // Sleeps only when the queue was empty, so a burst of messages is worked off without
        // pauses. A slow handler can overrun the end time, which is checked between messages.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
       #endif
    }
}

bool haveDisplay()
{
    static const bool available = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
    return available;
}

// Differing positions also set the moved-since-down flag: down at (10, 10) and now at (10, 30)
// reads as a drag, equal points as a plain click.
juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::Point<float> downPosition,
                          juce::ModifierKeys mods, int clicks)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, downPosition, now, clicks, position != downPosition };
}

juce::MouseWheelDetails wheelOf (float deltaY)
{
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    return wheel;
}

// Counts by undoing, so the edits are gone afterwards. The open transaction is closed first, and
// the cap ends the loop at 1000 steps.
int countUndoSteps (juce::UndoManager& undoManager)
{
    undoManager.beginNewTransaction();
    int steps = 0;

    while (undoManager.canUndo() && steps < 1000)
    {
        undoManager.undo();
        ++steps;
    }

    return steps;
}

ProcessorFixture::ProcessorFixture()
{
    kelvo::applySkin (kelvo::Skin::studio, kelvo::palette().accent);
    processor.getUndoManager().clearUndoHistory();
}

ProcessorFixture::~ProcessorFixture() = default;

// The id must exist: the assertion checks it in debug builds only, and the pointer is dereferenced
// either way.
juce::RangedAudioParameter& ProcessorFixture::param (const char* id)
{
    auto* p = processor.getParameterTree().getParameter (id);
    jassert (p != nullptr);
    return *p;
}

float ProcessorFixture::plain (const char* id)
{
    auto& p = param (id);
    return p.convertFrom0to1 (p.getValue());
}

void ProcessorFixture::setPlain (const char* id, float value)
{
    // The order matters: set, flush, then clear. Clearing before the flush could leave this change
    // behind as an undo step. Earlier steps are dropped too.
    auto& p = param (id);
    p.setValueNotifyingHost (p.convertTo0to1 (value));
    processor.getParameterTree().copyState(); // flushes the tree now, not into a later undo step
    processor.getUndoManager().clearUndoHistory();
}

} // namespace kelvo::test
