#pragma once

// The plug-in's editor in a CLAP host's X11 window. While one is open, JUCE's event loop runs on
// the host's main thread, driven by the host: a timer (timer-support) and the file descriptors
// JUCE watches, its X11 connection among them (posix-fd-support). With no editor open JUCE's
// own message thread runs it again. Resizing follows the editor's constrainer: its aspect ratio
// and its limits.

#include "kelvo/formats/clap/ClapGui.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace kelvo::clapwrapper
{

namespace clap = kelvo::clap;

class ClapEditor : private juce::ComponentListener
{
public:
    ClapEditor (const clap::Host*, juce::AudioProcessor&);
    ~ClapEditor() override;

    bool isValid() const noexcept { return editor != nullptr; }

    bool setParent (unsigned long x11Window);
    bool show();
    bool hide();
    bool getSize (std::uint32_t& width, std::uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (clap::GuiResizeHints&) const;
    bool adjustSize (std::uint32_t& width, std::uint32_t& height) const;
    bool setSize (std::uint32_t width, std::uint32_t height);

    // The host's calls back, on its main thread.
    void onTimer (clap::Id);
    void onFd (int fd);

private:
    class HostLoop;

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    const clap::Host* host;
    std::unique_ptr<HostLoop> loop; // before the editor, which it outlives
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool hostResizing = false;
};

} // namespace kelvo::clapwrapper
