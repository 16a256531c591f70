/*
 * Builds two gallery pages from live product editors, each set to one detector state and frozen
 * there. A page function makes a DetectorSheet, which forces the night skin, then passes it one
 * Settings per cell; EditorCell turns these into a processor, an editor and a run of clock ticks
 * before anything is drawn. The skin override, JUCE's default look and, for a moment, the plugin
 * wrapper type are process-wide, so a sheet must be destroyed before a page on another skin is
 * made. Teardown keeps an order too: editor before processor, and all cells before the skin and
 * look are put back.
 */
#include "DetectorPages.h"
#include "TemporaryHome.h"

#include "kelvo/ui/look/LookAndFeel.h"
#include "kelvo/ui/shell/ForcedSkin.h"

#include "ploom/editor/PloomEditor.h"
#include "ploom/plugin/PloomProcessor.h"

#include <functional>

namespace gallery
{

namespace
{
    // The pages fill this by position, so the field order matters: { 20.0f, 20000.0f, false,
    // false, false, 1.0f } passes over the three flags to reach stereo. A new field belongs at the
    // end, or the existing lists shift. Fields left out keep their defaults.
    struct Settings
    {
        float lowCutHz = 20.0f, highCutHz = 20000.0f;
        bool externalKey = false, listen = false, standalone = false;
        float stereo = 0.0f; // Linked, Dual, Mid/Side
        bool mono = false;   // a mono track
    };

    // Takes a value in the parameter's own units and normalises it, as the host-facing setter
    // expects 0 to 1. An unknown id is skipped silently, so a misspelt one shows only as a control
    // left at its default.
    void setPlain (ploom::PloomProcessor& processor, const char* id, float value)
    {
        if (auto* p = processor.getParameterTree().getParameter (id))
            p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // A product editor on a processor of its own, showing `area` of it (all of it when empty).
    // The settings are made before the editor exists, so every control starts at rest; the hit
    // screen is refreshed on a clock of its own until its hint has faded in.
    class EditorCell : public juce::Component
    {
    public:
        EditorCell (const Settings& settings, bool panelOpen, juce::Rectangle<int> areaIn = {})
        {
            // The standalone application's processor offers no key input.
            const auto wrapper = juce::PluginHostType::jucePlugInClientCurrentWrapperType;

            // The wrapper type is a static shared by the whole process, so it is overridden for
            // the processor's constructor alone; the editor and later cells are made under the old
            // value.
            if (settings.standalone)
                juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;

            processor = std::make_unique<ploom::PloomProcessor>();
            juce::PluginHostType::jucePlugInClientCurrentWrapperType = wrapper;

            setPlain (*processor, "focusLow", settings.lowCutHz);
            setPlain (*processor, "focusHigh", settings.highCutHz);
            setPlain (*processor, "key", settings.externalKey ? 1.0f : 0.0f);
            setPlain (*processor, "stereo", settings.stereo);

            if (settings.mono)
            {
                auto layout = processor->getBusesLayout();
                layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
                processor->setBusesLayout (layout);
            }
            processor->listenOn = settings.listen;
            processor->setUiScale (1.0f);

            editor = std::make_unique<ploom::PloomEditor> (*processor);
            // The cell is a window onto a full-size editor, which moves up and left by the area's
            // origin while the cell's bounds clip the rest. With chipCorner the editor sits at
            // (-320, -50) in a 400 x 76 cell.
            area = areaIn.isEmpty() ? editor->getLocalBounds() : areaIn;
            addAndMakeVisible (*editor);
            editor->setTopLeftPosition (-area.getPosition());
            setSize (area.getWidth(), area.getHeight());

            // 180 steps of 1/60 s take this clock from 1.0 to 4.0, three seconds of animation
            // without any real waiting.
            double clock = 1.0;

            for (int i = 0; i < 180; ++i)
            {
                clock += 1.0 / 60.0;
                editor->getScreen().tick (clock);
                editor->getStrip().tick (clock);
            }

            if (panelOpen)
                editor->toggleDetectorPanel();

            editor->getHeader().refresh();
        }

        ~EditorCell() override
        {
            // The editor was given a reference to the processor, so it has to go first.
            editor.reset();
            processor.reset();
        }

        ploom::PloomEditor& getEditor() { return *editor; }

    private:
        std::unique_ptr<ploom::PloomProcessor> processor;
        std::unique_ptr<ploom::PloomEditor> editor;
        juce::Rectangle<int> area;
    };

    // A page of product editors on the night skin, in a home of its own; closing it gives the
    // gallery its default look back (the last editor to close clears JUCE's).
    class DetectorSheet : public Sheet
    {
    public:
        explicit DetectorSheet (const juce::String& pageTitle) : Sheet (pageTitle, 1700)
        {
            // Only states set up by hand: drawn off screen, where no refresh moves them.
            needsScreen = false;
            kelvo::forcedSkin = kelvo::Skin::night;
        }

        ~DetectorSheet() override
        {
            // Cleared by hand because the member's own destructor would run after this body, and
            // closing the editors then would undo the default look set below.
            cells.clear();
            kelvo::forcedSkin.reset();
            juce::LookAndFeel::setDefaultLookAndFeel (kelvo::LookAndFeel::getShared().get());
        }

        // The sheet owns an empty holder of the cell's size, while the cell itself belongs to this
        // class, so the editors can be closed ahead of the base class. The returned reference
        // survives growth of the vector, as each cell stays put on the heap.
        EditorCell& addEditor (const juce::String& caption, const Settings& settings, bool panelOpen,
                               juce::Rectangle<int> area = {})
        {
            auto cell = std::make_unique<EditorCell> (settings, panelOpen, area);
            auto& holder = add (caption, std::make_unique<juce::Component>(), cell->getWidth(), cell->getHeight());
            holder.addAndMakeVisible (*cell);
            auto& result = *cell;
            cells.push_back (std::move (cell));
            return result;
        }

    private:
        TemporaryHome home;
        std::vector<std::unique_ptr<EditorCell>> cells;
    };

    // A pointer at the centre of c with no button down. c is also the originator, so the event can
    // be handed to another component's mouseEnter as if it came from c.
    juce::MouseEvent mouseOver (juce::Component& c)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        return { juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                 centre, now, 0, false };
    }

    // The hit screen's top right corner, where the chip and the focus tag sit.
    const juce::Rectangle<int> chipCorner { 320, 50, 400, 76 };
} // namespace

std::unique_ptr<Sheet> makeDetectorClosedPage()
{
    auto sheet = std::make_unique<DetectorSheet> ("Detector panel, closed");

    sheet->section ("The detector at its defaults: the chip unlit, no focus tag. Both focus filters on: the chip lit, the focus range as a tag");
    sheet->addEditor ("defaults", {}, false);
    sheet->addEditor ("Low Cut 120 Hz, High Cut 6.0 kHz", { 120.0f, 6000.0f }, false);

    sheet->section ("One focus filter on, and Key External alone (the chip lit without a tag)");
    sheet->addEditor ("Low Cut 120 Hz", { 120.0f, 20000.0f }, false, chipCorner);
    sheet->addEditor ("High Cut 6.0 kHz", { 20.0f, 6000.0f }, false, chipCorner);
    sheet->addEditor ("Key External", { 20.0f, 20000.0f, true }, false, chipCorner);
    // The cuts cross here, with Low Cut far above High Cut; the cell is about the tag's width.
    sheet->addEditor ("Low Cut 10.0 kHz, High Cut 100 Hz (the widest tag)", { 10000.0f, 100.0f }, false, chipCorner);

    sheet->section ("A stereo mode other than Linked lights the chip and leads the tag; Listen leads it all");
    sheet->addEditor ("Dual", { 20.0f, 20000.0f, false, false, false, 1.0f }, false, chipCorner);
    sheet->addEditor ("Mid/Side, Low Cut 120 Hz, Listen", { 120.0f, 20000.0f, false, true, false, 2.0f }, false, chipCorner);

    return sheet;
}

std::unique_ptr<Sheet> makeDetectorOpenPage()
{
    auto sheet = std::make_unique<DetectorSheet> ("Detector panel, open");

    sheet->section ("Open at the defaults; open with the focus filters on, Key External without a key input, and Listen on");
    sheet->addEditor ("defaults", {}, true);
    sheet->addEditor ("Low Cut 120 Hz, High Cut 6.0 kHz, Key EXT (no key input), Listen", { 120.0f, 6000.0f, true, true }, true);

    sheet->section ("Stereo at DUAL, at M-S, and faded on a mono track (the engine ignores the mode there)");
    sheet->addEditor ("Dual", { 20.0f, 20000.0f, false, false, false, 1.0f }, true);
    sheet->addEditor ("Mid/Side", { 20.0f, 20000.0f, false, false, false, 2.0f }, true);
    sheet->addEditor ("mono track, Mid/Side set", { 20.0f, 20000.0f, false, false, false, 2.0f, true }, true);

    sheet->section ("The standalone application: no key input offered, Key disabled at INT; the pointer on it shows its help");
    // The external key is asked for (third value) on a processor made as standalone (fifth value),
    // so the switch is seen at INT against that request.
    auto& standalone = sheet->addEditor ("standalone, Key hovered", { 20.0f, 20000.0f, true, false, true }, true);

    // The footer gets the event directly, since no real pointer reaches a page drawn off screen.
    // Without a panel the cell is simply left unhovered.
    if (auto* panel = standalone.getEditor().getDetectorPanel())
        standalone.getEditor().getFooter().mouseEnter (mouseOver (panel->getKeySwitch()));

    return sheet;
}

} // namespace gallery
