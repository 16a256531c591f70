/*
 * Drives a plug-in editor in tests as a user would: it builds an editor shell, puts it in a
 * desktop window, and feeds mouse events through that window's peer. The mouse helpers all go
 * through send(), which needs the component to be on the desktop already, so a HostWindow comes
 * first. Menu helpers act on whichever component is currently modal. Waiting is done by pumping
 * the message loop, since timers and repaints run only there.
 */
#include "support/ShellTestSupport.h"

#include "kelvo/presets/DesktopTrash.h"
#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/shell/ForcedSkin.h"

#include <stdexcept>

namespace kelvo::test
{

// With a knob, the processor must have an "attack" parameter, as the pointer is dereferenced
// unchecked. The knob joins the content before finishSetup().
ShellEditor::ShellEditor (KelvoProcessor& owner, bool withKnob) : KelvoEditor (owner, palette().accent, 820, 560)
{
    if (withKnob)
    {
        knob = std::make_unique<Knob> (*owner.getParameterTree().getParameter ("attack"), &owner.getUndoManager(), "Attack");
        getContent().addAndMakeVisible (*knob);
    }

    finishSetup();
}

void ShellEditor::layoutBody (juce::Rectangle<int> area)
{
    bodyArea = area;

    if (knob != nullptr)
        knob->setBounds (area.getX() + 40, area.getY() + 40, 90, 120);
}

// Looks only at the footer's direct children and returns the first match. A prefix suffices
// because some titles carry changing text after it. A missing chip throws, which fails the test
// instead of handing back a null.
ToggleChip& ShellEditor::chip (const juce::String& titlePrefix)
{
    for (auto* c : getFooter().getChildren())
        if (auto* chip = dynamic_cast<ToggleChip*> (c); chip != nullptr && chip->getTitle().startsWith (titlePrefix))
            return *chip;

    throw std::runtime_error ("no chip " + titlePrefix.toStdString());
}

//==============================================================================
HostWindow::HostWindow (juce::Component& contentIn) : content (contentIn)
{
    // The content must have its size already: the window takes its own from it here, and later
    // from childBoundsChanged().
    addAndMakeVisible (content);
    setSize (content.getWidth(), content.getHeight());
    setOpaque (true);
    addToDesktop (0);
    setTopLeftPosition ({ 0, 0 });
    setVisible (true);

    // Focused, as a plug-in window is once the user works in it (popup menus close when the
    // application has no focus).
    setWantsKeyboardFocus (true);
    toFront (true);

    // The screen's own pointer rests beside the window: JUCE follows the real pointer too, and
    // one left over the window would hover (and move) whatever lies under it.
    juce::Desktop::setMousePosition (getScreenBounds().getBottomRight() + juce::Point<int> (20, 20));
    pumpMessages (30);
}

// Returns the smallest count of up to three one-second runs and stops early at zero. Counts of 3,
// 1 and 2 give 1; 3 and then 0 give 0 without a third run. The -1 marks that nothing has been
// measured yet.
int framesInQuietestSecond (HostWindow& host)
{
    int quietest = -1;

    for (int attempt = 0; attempt < 3 && quietest != 0; ++attempt)
    {
        const auto frames = host.frames;
        pumpMessages (1000);
        quietest = quietest < 0 ? host.frames - frames : juce::jmin (quietest, host.frames - frames);
    }

    return quietest;
}

HostWindow::~HostWindow()
{
    // The content belongs to the caller and must outlive the window, so it is detached here, not
    // deleted.
    removeChildComponent (&content);
    removeFromDesktop();
}

void HostWindow::childBoundsChanged (juce::Component*)
{
    setSize (content.getWidth(), content.getHeight());
}

//==============================================================================
namespace
{
    void send (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods)
    {
        auto* peer = c.getPeer();

        if (peer == nullptr)
            throw std::runtime_error ("component is not on the desktop");

        // One clock for all simulated events: it starts at the real time once, then advances 600
        // ms per event however fast the test runs. Two clicks in a row have their presses 1200 ms
        // apart.
        static juce::int64 time = juce::Time::currentTimeMillis();
        time += 600; // far enough apart that no two clicks make a double-click

        // The peer expects coordinates relative to its own top-level component, not to c.
        const auto inPeer = peer->getComponent().getLocalPoint (&c, position);
        juce::ModifierKeys::currentModifiers = mods; // as the window system reports them
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }
} // namespace

void click (juce::Component& c, juce::Point<float> position, juce::ModifierKeys mods)
{
    send (c, position, mods.withFlags (juce::ModifierKeys::leftButtonModifier));
    // The release keeps Shift, Ctrl and the like, and drops only the mouse buttons.
    send (c, position, mods.withoutMouseButtons());
}

void clickCentre (juce::Component& c, juce::ModifierKeys mods)
{
    click (c, c.getLocalBounds().getCentre().toFloat(), mods);
}

void moveMouse (juce::Component& c, juce::Point<float> position)
{
    // The screen's pointer goes there too: JUCE follows the real pointer, and would otherwise
    // move the hover back to wherever that rests.
    juce::Desktop::setMousePosition (c.localPointToGlobal (position).roundToInt());
    send (c, position, {});
}

void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to)
{
    const auto down = juce::ModifierKeys().withFlags (juce::ModifierKeys::leftButtonModifier);
    send (c, from, down);

    // Moves in quarters, so a drag from x = 0 to x = 40 passes 10, 20, 30 and 40. The release then
    // comes at the end point, without further movement.
    for (int step = 1; step <= 4; ++step)
        send (c, from + (to - from) * (float) step / 4.0f, down);

    send (c, to, {});
}

// Depth first, the root before its children and each child's whole subtree before the next
// sibling.
juce::Component* findByTitle (juce::Component& root, const juce::String& title)
{
    if (root.getTitle() == title)
        return &root;

    for (auto* child : root.getChildren())
        if (auto* found = findByTitle (*child, title))
            return found;

    return nullptr;
}

bool pumpUntil (std::function<bool()> condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of 0.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;

        pumpMessages (10);
    }

    return true;
}

void pressInMenu (std::initializer_list<int> keyCodes)
{
    for (auto code : keyCodes)
    {
        // Fetched anew for each key, because the previous one may have opened a sub-menu or closed
        // the menu. A key sent after the menu has closed throws.
        auto* menu = juce::Component::getCurrentlyModalComponent();

        if (menu == nullptr)
            throw std::runtime_error ("no menu is open");

        menu->keyPressed (juce::KeyPress (code));
        pumpMessages (20);
    }
}

// Any modal component other than an alert window counts as a menu.
bool isMenuOpen()
{
    auto* modal = juce::Component::getCurrentlyModalComponent();
    return modal != nullptr && dynamic_cast<juce::AlertWindow*> (modal) == nullptr;
}

juce::StringArray describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray texts;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            texts.add ("---");
        else
            texts.add ((item.isTicked ? "[x] " : "") + item.text + (item.subMenu != nullptr ? ">" : ""));
    }

    return texts;
}

// Searches this level only. An item with the text but no sub-menu also gives nullptr. The result
// belongs to the menu and lives no longer than it.
const juce::PopupMenu* findSubMenu (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().subMenu.get();

    return nullptr;
}

//==============================================================================
ScopedSkinChoice::ScopedSkinChoice()
{
    forcedSkin.reset();
    frameworkForcedSkin.reset();
}

ScopedSkinChoice::~ScopedSkinChoice()
{
    forcedSkin.reset();
    frameworkForcedSkin.reset();
}

// Relies on HOME pointing at the temporary folder that main() sets up before the tests run, since
// both folders are deleted whole, including files that were there before this object was made.
ScopedUserFiles::~ScopedUserFiles()
{
    juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Vantrel Engineering").deleteRecursively();
    DesktopTrash::getHomeTrash().deleteRecursively();
}

} // namespace kelvo::test
