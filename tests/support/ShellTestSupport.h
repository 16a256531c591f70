#pragma once

#include "support/UiTestSupport.h"

#include "kelvo/ui/shell/KelvoEditor.h"
#include "kelvo/ui/widgets/Knob.h"

#include <functional>
#include <initializer_list>
#include <memory>

namespace kelvo::test
{

// The editor shell as a product editor builds it, with an empty body or a single knob.
class ShellEditor : public KelvoEditor
{
public:
    explicit ShellEditor (KelvoProcessor& processor, bool withKnob = false);

    using KelvoEditor::getContent;
    using KelvoEditor::getFooter;
    using KelvoEditor::getHeader;

    // A footer chip by its title ("Bypass", "Delta", "Match ...").
    ToggleChip& chip (const juce::String& titlePrefix);

    std::unique_ptr<Knob> knob;
    juce::Rectangle<int> bodyArea;

protected:
    void layoutBody (juce::Rectangle<int> area) override;
};

// A stand-in for a host's window: a top-level window that holds a component and follows its
// size, counting every frame it paints (any repaint inside it paints a frame).
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::Component& content);
    ~HostWindow() override;

    void paintOverChildren (juce::Graphics&) override { ++frames; }
    void childBoundsChanged (juce::Component*) override;

    int frames = 0;

private:
    juce::Component& content;
};

// Frames the window painted in the quietest of up to three seconds of pumped messages: the X
// server may send a stray expose now and then (another program drawing on the same server is
// enough), while a window that keeps repainting does so in every one of them.
int framesInQuietestSecond (HostWindow&);

// Mouse input through the window's peer, as the operating system delivers it: the event goes
// to whatever component lies under the point, and to the desktop's global listeners.
void click (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods = {});
void clickCentre (juce::Component& c, juce::ModifierKeys mods = {});
void moveMouse (juce::Component& c, juce::Point<float> position);
// Presses at `from`, drags to `to` and releases there.
void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to);

// The first component at or below `root` with this accessibility title.
juce::Component* findByTitle (juce::Component& root, const juce::String& title);

// Runs the message loop until the condition holds (true) or the time is up (false): for what
// timers do, without depending on how busy the machine is.
bool pumpUntil (std::function<bool()> condition, int timeoutMs = 3000);

// Keys typed into the open popup menu (its innermost open level).
void pressInMenu (std::initializer_list<int> keyCodes);
bool isMenuOpen();

// Item texts of a menu level, with "[x] " before ticked items and ">" after sub-menus.
juce::StringArray describeMenu (const juce::PopupMenu& menu);
// The sub-menu with this text, or nullptr.
const juce::PopupMenu* findSubMenu (const juce::PopupMenu& menu, const juce::String& text);

// Clears the skins other tests may have forced.
struct ScopedSkinChoice
{
    ScopedSkinChoice();
    ~ScopedSkinChoice();
};

// Removes the presets, favourites and trash a test made, so the next test in the same program
// starts from a fresh account.
struct ScopedUserFiles
{
    ScopedUserFiles() = default;
    ~ScopedUserFiles();
};

} // namespace kelvo::test
