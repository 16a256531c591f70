// JUCE's message thread for plug-ins and the host-driven loop need its X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "kelvo/formats/clapwrapper/ClapEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <vector>

namespace kelvo::clapwrapper
{

//==============================================================================
// JUCE's event loop on the host's main thread: a 16 ms timer and JUCE's file descriptors. The
// descriptors are registered again whenever JUCE's set of them changes.
class ClapEditor::HostLoop : private juce::LinuxEventLoopInternal::Listener
{
public:
    // Asks the host for its timer and descriptor support; either may be null. If the timer cannot
    // be had, eventLoop stays null and the other public methods do nothing. If only descriptor
    // support is missing, the loop still runs, on the timer alone.
    explicit HostLoop (const clap::Host* h)
        : host (h),
          timers (static_cast<const clap::HostTimerSupport*> (h->getExtension (h, clap::timerSupportExtensionId))),
          fds (static_cast<const clap::HostPosixFdSupport*> (h->getExtension (h, clap::posixFdSupportExtensionId)))
    {
        // Without a host timer nothing would drive the loop: JUCE's own thread keeps it then.
        if (timers == nullptr || ! timers->registerTimer (host, 16, &timerId))
            return;

        // Creating the shared loop stops JUCE's own message thread and makes the calling thread
        // the message thread. It is shared, so further open editors join the same loop.
        eventLoop = std::make_unique<juce::SharedResourcePointer<juce::HostDrivenEventLoop>>();
        juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);
        registerFds();
    }

    ~HostLoop() override
    {
        if (eventLoop == nullptr)
            return;

        // The listener goes first, so that a change in JUCE's descriptors can't register them with
        // the host again during the teardown.
        juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
        unregisterFds();
        timers->unregisterTimer (host, timerId);
        eventLoop.reset(); // the last one starts JUCE's own message thread again
    }

    bool drivesTimer (clap::Id id) const noexcept { return eventLoop != nullptr && id == timerId; }

    void run()
    {
        if (eventLoop != nullptr)
            (*eventLoop)->processPendingEvents();
    }

    void runFd (int fd)
    {
        if (eventLoop == nullptr)
            return;

        // The callback below runs before run() gets to JUCE's queue, so the thread must already
        // count as the message thread here. run() then handles what the callback has posted.
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
        run();
    }

private:
    void fdCallbacksChanged() override
    {
        unregisterFds();
        registerFds();
    }

    // Remembers only the descriptors the host accepted, so that unregisterFds gives back exactly
    // those.
    void registerFds()
    {
        if (fds == nullptr)
            return;

        for (const auto fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            if (fds->registerFd (host, fd, clap::posixFdRead | clap::posixFdError))
                registered.push_back (fd);
    }

    void unregisterFds()
    {
        for (const auto fd : registered)
            fds->unregisterFd (host, fd);

        registered.clear();
    }

    const clap::Host* host;
    const clap::HostTimerSupport* timers;
    const clap::HostPosixFdSupport* fds;
    clap::Id timerId = clap::invalidId;
    std::vector<int> registered;
    // Set only once the host timer is registered; the other methods take null to mean that this
    // object drives nothing.
    std::unique_ptr<juce::SharedResourcePointer<juce::HostDrivenEventLoop>> eventLoop;
};

//==============================================================================
ClapEditor::ClapEditor (const clap::Host* h, juce::AudioProcessor& processor)
    : host (h),
      loop (std::make_unique<HostLoop> (h))
{
    const juce::MessageManagerLock lock; // the host's thread, or JUCE's own while no loop is driven
    // The caller owns what this returns. It is null for a processor without an editor, which
    // isValid() then reports.
    editor.reset (processor.createEditorIfNeeded());

    if (editor != nullptr)
        editor->addComponentListener (this);
}

// The inner scope releases the lock before the loop goes, since resetting the loop may start
// JUCE's message thread again.
ClapEditor::~ClapEditor()
{
    {
        const juce::MessageManagerLock lock;

        if (editor != nullptr)
        {
            // Stops listening before the teardown, so that nothing in it can ask the host for a
            // resize.
            editor->removeComponentListener (this);
            editor->removeFromDesktop();
            editor.reset();
        }
    }

    loop.reset();
}

// Attaches the editor, still hidden, to the host's window; it appears with show(). The style flags
// are 0 because the window is embedded and needs no title bar or border of its own.
bool ClapEditor::setParent (unsigned long x11Window)
{
    if (editor == nullptr || x11Window == 0)
        return false;

    const juce::MessageManagerLock lock;
    editor->setVisible (false);
    editor->addToDesktop (0, reinterpret_cast<void*> (x11Window));
    return true;
}

bool ClapEditor::show()
{
    if (editor == nullptr)
        return false;

    const juce::MessageManagerLock lock;
    editor->setVisible (true);
    return true;
}

bool ClapEditor::hide()
{
    if (editor == nullptr)
        return false;

    const juce::MessageManagerLock lock;
    editor->setVisible (false);
    return true;
}

bool ClapEditor::getSize (std::uint32_t& width, std::uint32_t& height) const
{
    if (editor == nullptr)
        return false;

    width = (std::uint32_t) editor->getWidth();
    height = (std::uint32_t) editor->getHeight();
    return true;
}

bool ClapEditor::canResize() const
{
    return editor != nullptr && editor->isResizable();
}

bool ClapEditor::getResizeHints (clap::GuiResizeHints& hints) const
{
    if (! canResize())
        return false;

    hints = {};
    hints.canResizeHorizontally = hints.canResizeVertically = true;

    // The current size serves as the ratio: an editor of 800 by 500 reports 800:500.
    if (const auto* constrainer = editor->getConstrainer(); constrainer != nullptr && constrainer->getFixedAspectRatio() > 0.0)
    {
        hints.preserveAspectRatio = true;
        hints.aspectRatioWidth = (std::uint32_t) editor->getWidth();
        hints.aspectRatioHeight = (std::uint32_t) editor->getHeight();
    }

    return true;
}

bool ClapEditor::adjustSize (std::uint32_t& width, std::uint32_t& height) const
{
    if (! canResize())
        return false;

    // The cap keeps huge requests within what the arithmetic and the later conversions to int can
    // hold.
    auto w = (double) std::min (width, 16384u), h = (double) std::min (height, 16384u);

    if (const auto* c = editor->getConstrainer())
    {
        // The largest size of the editor's aspect ratio that fits, within its limits.
        if (const auto aspect = c->getFixedAspectRatio(); aspect > 0.0)
        {
            // Works on the width alone and derives the height at the end, which keeps the ratio.
            // With an aspect of 1.6 and a request of 1000 by 500, the width becomes min (1000,
            // 800) = 800 and the height 500, if the limits allow it.
            w = juce::jlimit ((double) c->getMinimumWidth(), (double) c->getMaximumWidth(), std::min (w, h * aspect));
            // The height limits, turned into widths: a minimum height of 300 at an aspect of 1.5
            // demands a width of at least 450. Applied last, they win over the width limits where
            // the two disagree.
            w = juce::jlimit ((double) c->getMinimumHeight() * aspect, (double) c->getMaximumHeight() * aspect, w);
            h = w / aspect;
        }
        else
        {
            w = juce::jlimit ((double) c->getMinimumWidth(), (double) c->getMaximumWidth(), w);
            h = juce::jlimit ((double) c->getMinimumHeight(), (double) c->getMaximumHeight(), h);
        }
    }

    width = (std::uint32_t) juce::roundToInt (w);
    height = (std::uint32_t) juce::roundToInt (h);
    return true;
}

bool ClapEditor::setSize (std::uint32_t width, std::uint32_t height)
{
    if (! canResize())
        return false;

    // Fits the size again, since a host may pass one that never went through adjustSize.
    auto w = width, h = height;
    adjustSize (w, h);

    const juce::MessageManagerLock lock;
    // The editor's setSize calls componentMovedOrResized before it returns. The flag keeps that
    // from sending the host's own resize back as a request, and the setter restores it on leaving.
    const juce::ScopedValueSetter<bool> fromHost (hostResizing, true);
    editor->setSize ((int) w, (int) h);
    return true;
}

void ClapEditor::onTimer (clap::Id id)
{
    if (loop->drivesTimer (id))
        loop->run();
}

void ClapEditor::onFd (int fd)
{
    loop->runFd (fd);
}

void ClapEditor::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    // The editor resized itself (its interface size): the host makes the window fit.
    if (! wasResized || hostResizing)
        return;

    if (const auto* gui = static_cast<const clap::HostGui*> (host->getExtension (host, clap::guiExtensionId)))
        gui->requestResize (host, (std::uint32_t) c.getWidth(), (std::uint32_t) c.getHeight());
}

} // namespace kelvo::clapwrapper
