#include "support/ShellTestSupport.h"

#include "ploom/editor/PloomEditor.h"
#include "ploom/plugin/PloomProcessor.h"
#include "ploom/editor/PlotGeometry.h"

#include <stdexcept>

namespace kelvo::test
{

namespace
{
    const juce::String enDash = juce::String::charToString ((juce::juce_wchar) 0x2013);

    juce::ComponentPeer& peerOf (juce::Component& c)
    {
        auto* peer = c.getPeer();

        if (peer == nullptr)
            throw std::runtime_error ("component is not on the desktop");

        return *peer;
    }

    // A wheel notch over a component, through its window as the window system delivers it.
    void wheelOver (juce::Component& c, float deltaY)
    {
        auto& peer = peerOf (c);
        const auto at = peer.getComponent().getLocalPoint (&c, c.getLocalBounds().getCentre().toFloat());
        moveMouse (c, c.getLocalBounds().getCentre().toFloat());
        peer.handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at, juce::Time::currentTimeMillis(), wheelOf (deltaY));
    }

    // A key, through the window to whatever holds the keyboard focus.
    void pressKey (juce::Component& window, int keyCode)
    {
        peerOf (window).handleKeyPress (juce::KeyPress (keyCode));
    }

    // Runs a processor's construction as the standalone application would.
    struct ScopedWrapperType
    {
        explicit ScopedWrapperType (juce::AudioProcessor::WrapperType type)
        {
            juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
        }

        ~ScopedWrapperType() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = saved; }

        juce::AudioProcessor::WrapperType saved = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    };
} // namespace

// The product's editor as a host gets it, with the Detector panel and its chip.
class DetectorPanel : public ProcessorFixtureOf<ploom::PloomProcessor>
{
protected:
    DetectorPanel() : editor (dynamic_cast<ploom::PloomEditor*> (processor.createEditor())) {}

    ploom::PloomScreen& screen() { return editor->getScreen(); }
    ploom::DetectorChip& chip() { return screen().getDetectorChip(); }
    ploom::DetectorPanel* panel() { return editor->getDetectorPanel(); }

    ploom::DetectorPanel& openPanel()
    {
        if (panel() == nullptr)
            editor->toggleDetectorPanel();

        return *panel();
    }

    void setDetector (float lowHz, float highHz, bool external)
    {
        setPlain ("focusLow", lowHz);
        setPlain ("focusHigh", highHz);
        setPlain ("key", external ? 1.0f : 0.0f);
    }

    ScopedSkinChoice skins;
    std::unique_ptr<ploom::PloomEditor> editor;
};

TEST_F (DetectorPanel, ChipOpensAndClosesItAsDoAClickOutsideAndEscape)
{
    KELVO_REQUIRE_DISPLAY();
    HostWindow host (*editor);
    auto& content = editor->getContent();
    EXPECT_EQ (content.getLocalArea (&screen(), chip().getBounds()), juce::Rectangle<int> (604, 58, 84, 20))
        << "the screen's top right corner, ending with the traces";

    clickCentre (chip());
    ASSERT_NE (panel(), nullptr) << "the chip opens it";
    EXPECT_EQ (content.getChildren().getLast(), panel()) << "in front of the plate and the strip";
    EXPECT_TRUE (panel()->hasKeyboardFocus (false)) << "so that Escape reaches it";

    // Hung under the chip, inside the screen and clear of the control plate.
    const auto plate = content.getLocalArea (panel(), panel()->plateBounds);
    const auto chipArea = content.getLocalArea (&screen(), chip().getBounds());
    EXPECT_EQ (plate.getRight(), chipArea.getRight());
    EXPECT_GT (plate.getY(), chipArea.getBottom());
    EXPECT_LT (plate.getBottom(), content.getLocalArea (&editor->getPlate(), editor->getPlate().panelBounds).getY());

    // Its own controls keep it open.
    clickCentre (panel()->getListenChip());
    click (*panel(), panel()->plateBounds.toFloat().getTopLeft() + juce::Point<float> (30.0f, 6.0f));
    pumpMessages (50);
    ASSERT_NE (panel(), nullptr);
    clickCentre (panel()->getListenChip()); // Listen off again

    clickCentre (chip());
    EXPECT_EQ (panel(), nullptr) << "the chip again closes it";

    const struct
    {
        const char* how;
        std::function<void()> close;
    } closers[] = {
        { "a click on the screen", [&] { click (screen(), { 200.0f, 150.0f }); } },
        { "a click on the control plate", [&] { clickCentre (editor->getPlate().getAttackKnob()); } },
        { "a click in the shadow beside the plate", [&] { click (*panel(), panel()->plateBounds.toFloat().getTopLeft() - juce::Point<float> (6.0f, -20.0f)); } },
        { "Escape", [&] { pressKey (host, juce::KeyPress::escapeKey); } },
    };

    for (const auto& c : closers)
    {
        SCOPED_TRACE (c.how);
        clickCentre (chip());
        ASSERT_NE (panel(), nullptr);
        c.close();
        EXPECT_TRUE (pumpUntil ([this] { return panel() == nullptr; }, 1000));
    }

    EXPECT_FALSE (processor.listenOn.load());
}

TEST_F (DetectorPanel, ChipLightsWhileTheDetectorDiffersFromItsDefaults)
{
    const struct
    {
        float low, high;
        bool external, lit;
    } cases[] = {
        { 20.0f, 20000.0f, false, false },
        { 120.0f, 20000.0f, false, true },
        { 20.0f, 6000.0f, false, true },
        { 20.0f, 20000.0f, true, true },
        { 10000.0f, 100.0f, true, true },
        { 20.0f, 20000.0f, false, false }, // and back
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.low) + " " + juce::String (c.high) + " " + juce::String ((int) c.external));
        setDetector (c.low, c.high, c.external);
        EXPECT_EQ (chip().isOn(), c.lit);
    }

    // A state restored (a preset, a project) lights it as well.
    setDetector (300.0f, 20000.0f, false);
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    setDetector (20.0f, 20000.0f, false);
    ASSERT_FALSE (chip().isOn());
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (pumpUntil ([this] { return chip().isOn(); }, 1000));
}

TEST_F (DetectorPanel, FocusTagNamesTheRangeAndKeepsClearOfTheOtherMarks)
{
    const auto middleDot = juce::String::charToString ((juce::juce_wchar) 0x00b7);
    const struct
    {
        float low, high;
        juce::String text;
        bool listen = false;
    } cases[] = {
        { 20.0f, 20000.0f, "" },
        { 120.0f, 6000.0f, "FOCUS 120 Hz " + enDash + " 6.0 kHz" },
        { 120.0f, 20000.0f, "FOCUS ABOVE 120 Hz" },
        { 20.0f, 6000.0f, "FOCUS BELOW 6.0 kHz" },
        { 10000.0f, 100.0f, "FOCUS 10.0 kHz " + enDash + " 100 Hz" }, // the widest
        { 20.0f, 20000.0f, "LISTEN", true },                           // Listen shows with the panel closed
        { 120.0f, 6000.0f, "LISTEN " + middleDot + " FOCUS 120 Hz " + enDash + " 6.0 kHz", true },
    };

    const auto plot = screen().getPlotBounds().toFloat();
    const auto chipArea = chip().getBounds().toFloat();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        processor.listenOn = c.listen;
        setDetector (c.low, c.high, false);
        pumpMessages (50); // the screen's refresh notices Listen
        EXPECT_EQ (screen().getFocusTagText(), c.text);

        const auto tag = screen().getFocusTagBounds();
        EXPECT_EQ (tag.isEmpty(), c.text.isEmpty());

        if (tag.isEmpty())
            continue;

        // On the chip's line, left of it; right of the level labels and GAIN; above the band
        // where the overlay places ATTACK (from 67.5 px into the plot) and the hover readout.
        EXPECT_LE (tag.getRight(), chipArea.getX() - 4.0f);
        EXPECT_NEAR (tag.getCentreY(), chipArea.getCentreY(), 0.5f);
        EXPECT_GT (tag.getX(), plot.getX() + ploom::PlotGeometry::left);
        EXPECT_LT (tag.getBottom(), plot.getY() + 67.5f);
    }
}

TEST_F (DetectorPanel, WheelAndKeysWorkOnItsKnobsAndKeySwitch)
{
    KELVO_REQUIRE_DISPLAY();
    HostWindow host (*editor);
    auto& p = openPanel();

    for (auto* knob : { &p.getLowCutKnob(), &p.getHighCutKnob() })
    {
        SCOPED_TRACE (knob->getLabel());
        const auto start = knob->getParameter().getValue();
        const auto up = start < 0.5f ? 1.0f : -1.0f; // away from the end it sits at (Off)

        wheelOver (*knob, up * 0.234375f); // one notch
        const auto afterWheel = knob->getParameter().getValue();
        EXPECT_GT ((afterWheel - start) * up, 0.01f);

        knob->grabKeyboardFocus();
        pressKey (host, up > 0.0f ? juce::KeyPress::upKey : juce::KeyPress::downKey);
        EXPECT_GT ((knob->getParameter().getValue() - afterWheel) * up, 0.01f);

        pressKey (host, juce::KeyPress::deleteKey);
        EXPECT_FLOAT_EQ (knob->getParameter().getValue(), start) << "back to Off";
    }

    auto& keySwitch = p.getKeySwitch();
    keySwitch.grabKeyboardFocus();
    pressKey (host, juce::KeyPress::rightKey);
    EXPECT_EQ (plain ("key"), 1.0f);
    EXPECT_EQ (keySwitch.getIndex(), 1);
    pressKey (host, juce::KeyPress::leftKey);
    EXPECT_EQ (plain ("key"), 0.0f);

    click (keySwitch, { keySwitch.getWidth() * 0.75f, keySwitch.getHeight() * 0.5f });
    EXPECT_EQ (plain ("key"), 1.0f) << "a click on EXT";

    // A key the panel's controls do not use still closes it.
    pressKey (host, juce::KeyPress::escapeKey);
    EXPECT_TRUE (pumpUntil ([this] { return panel() == nullptr; }, 1000));
}

TEST_F (DetectorPanel, UndoTakesBackALowCutChangeMadeInThePanel)
{
    KELVO_REQUIRE_DISPLAY();
    HostWindow host (*editor);
    auto& knob = openPanel().getLowCutKnob();

    wheelOver (knob, 3.0f * 0.234375f);
    processor.getParameterTree().copyState(); // the tree (and its undo history) takes the value
    ASSERT_GT (plain ("focusLow"), 25.0f);
    EXPECT_TRUE (chip().isOn());
    EXPECT_TRUE (screen().getFocusTagText().startsWith ("FOCUS ABOVE"));

    processor.getUndoManager().undo();
    EXPECT_FLOAT_EQ (plain ("focusLow"), 20.0f);
    EXPECT_EQ (knob.getParameter().getCurrentValueAsText(), "Off");
    EXPECT_FALSE (chip().isOn());
    EXPECT_TRUE (screen().getFocusTagText().isEmpty());
}

TEST_F (DetectorPanel, ListenChipSetsAndFollowsTheProcessorsFlag)
{
    KELVO_REQUIRE_DISPLAY();
    HostWindow host (*editor);
    auto& listen = openPanel().getListenChip();

    clickCentre (listen);
    EXPECT_TRUE (processor.listenOn.load());
    EXPECT_TRUE (listen.isOn());

    processor.listenOn = false; // as a project load does
    EXPECT_TRUE (pumpUntil ([&] { return ! listen.isOn(); }, 1000)) << "the panel's poll follows it";
    EXPECT_FALSE (chip().isOn()) << "Listen is a monitor, not a setting the chip reports";
}

// The Stereo switch: a click on a segment sets the mode as one undo step, the chip lights and
// the screen's tag names the mode; on a mono track the switch is faded and ignores the mouse.
TEST_F (DetectorPanel, StereoSwitchSetsTheModeLightsTheChipAndUndoes)
{
    KELVO_REQUIRE_DISPLAY();
    HostWindow host (*editor);
    auto& p = openPanel();
    auto& stereo = p.getStereoSwitch();
    ASSERT_TRUE (stereo.isEnabled());
    EXPECT_GE (stereo.getX(), p.getKeySwitch().getRight() + 8) << "its own column, right of Key";
    EXPECT_TRUE (p.plateBounds.contains (stereo.getBounds()));
    EXPECT_FALSE (chip().isOn());

    struct Case { float x; float mode; const char* tag; };
    for (const auto& c : { Case { 0.5f, 1.0f, "DUAL" }, Case { 0.85f, 2.0f, "MID/SIDE" }, Case { 0.15f, 0.0f, "" } })
    {
        SCOPED_TRACE (c.tag);
        click (stereo, { stereo.getWidth() * c.x, stereo.getHeight() * 0.5f });
        EXPECT_EQ (plain ("stereo"), c.mode);
        EXPECT_EQ (stereo.getIndex(), (int) c.mode);
        EXPECT_EQ (chip().isOn(), c.mode != 0.0f);
        EXPECT_EQ (screen().getFocusTagText(), c.tag);
    }

    processor.getUndoManager().undo();
    EXPECT_EQ (plain ("stereo"), 2.0f) << "back to Mid/Side";
    EXPECT_EQ (stereo.getIndex(), 2);

    // A mono track: the engine ignores the mode, and the switch says so.
    editor->toggleDetectorPanel();
    auto layout = processor.getBusesLayout();
    layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (processor.setBusesLayout (layout));
    auto& reopened = openPanel().getStereoSwitch();
    EXPECT_TRUE (pumpUntil ([&] { return ! reopened.isEnabled(); }, 1000));
    click (reopened, { reopened.getWidth() * 0.15f, reopened.getHeight() * 0.5f });
    EXPECT_EQ (plain ("stereo"), 2.0f) << "the faded switch leaves the parameter alone";
}

TEST_F (DetectorPanel, NoKeyInputShowsWhileKeyIsExternalWithoutTheKeyBus)
{
    auto& p = openPanel();
    EXPECT_TRUE (p.getKeySwitch().isEnabled()) << "a plug-in host offers the key input";
    EXPECT_FALSE (p.showsNoKeyInput());

    setPlain ("key", 1.0f);
    EXPECT_TRUE (processor.isKeyInputMissing());
    EXPECT_TRUE (p.showsNoKeyInput()) << "at once, with the switch";

    // The host enables the key input: the poll notices.
    ASSERT_TRUE (processor.getBus (true, 1)->enable (true));
    EXPECT_TRUE (pumpUntil ([&] { return ! p.showsNoKeyInput(); }, 1000));

    ASSERT_TRUE (processor.getBus (true, 1)->enable (false));
    EXPECT_TRUE (pumpUntil ([&] { return p.showsNoKeyInput(); }, 1000));

    setPlain ("key", 0.0f);
    EXPECT_FALSE (p.showsNoKeyInput());
}

TEST_F (DetectorPanel, NoKeySignalShowsUntilTheKeyInputCarriesAnythingButSilence)
{
    KELVO_REQUIRE_DISPLAY(); // the screen's tag follows on its display refreshes
    HostWindow host (*editor);

    // An LV2 host feeds a key input with nothing routed to it as silence: the bus is there.
    ASSERT_TRUE (processor.getBus (true, 1)->enable (true));
    processor.prepareToPlay (48000.0, 64);
    auto& p = openPanel();
    setPlain ("key", 1.0f);

    juce::AudioBuffer<float> block (4, 64);
    juce::MidiBuffer midi;
    const auto play = [&] (float key)
    {
        block.clear();
        for (int ch = 2; ch < 4; ++ch)
            block.setSample (ch, 40, key);
        processor.processBlock (block, midi);
    };

    play (0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return p.showsNoKeySignal(); }, 1000));
    EXPECT_FALSE (p.showsNoKeyInput());
    EXPECT_TRUE (pumpUntil ([&] { return screen().getFocusTagText() == "NO KEY SIGNAL"; }, 1000)) << screen().getFocusTagText();

    play (1.0e-3f); // one sample of the key
    play (0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return ! p.showsNoKeySignal(); }, 1000)) << "heard since playback started";
    EXPECT_TRUE (pumpUntil ([&] { return screen().getFocusTagText().isEmpty(); }, 1000)) << screen().getFocusTagText();

    // Playback starts again: the key must be heard anew.
    processor.prepareToPlay (48000.0, 64);
    play (0.0f);
    EXPECT_TRUE (pumpUntil ([&] { return p.showsNoKeySignal(); }, 1000));

    setPlain ("key", 0.0f); // the detector hears the track: nothing is missing
    EXPECT_TRUE (pumpUntil ([&] { return ! p.showsNoKeySignal(); }, 1000));
    processor.releaseResources();
}

TEST (DetectorPanelStandalone, KeySwitchStaysAtIntAndDisabledWithoutAKeyInputOffered)
{
    ScopedSkinChoice skins;
    std::unique_ptr<ploom::PloomProcessor> standalone;

    {
        ScopedWrapperType wrapper (juce::AudioProcessor::wrapperType_Standalone);
        standalone = std::make_unique<ploom::PloomProcessor>();
    }

    ASSERT_FALSE (standalone->offersKeyInput());

    // Key External from a preset made in a host: moot here.
    auto* key = standalone->getParameterTree().getParameter ("key");
    key->setValueNotifyingHost (1.0f);

    std::unique_ptr<ploom::PloomEditor> editor (dynamic_cast<ploom::PloomEditor*> (standalone->createEditor()));
    editor->toggleDetectorPanel();
    auto& keySwitch = editor->getDetectorPanel()->getKeySwitch();

    EXPECT_FALSE (keySwitch.isEnabled());
    EXPECT_EQ (keySwitch.getIndex(), 0) << "INT: the detector hears the input";
    EXPECT_TRUE (keySwitch.getHelpText().contains ("offered by plug-in hosts"));
    EXPECT_FALSE (editor->getDetectorPanel()->showsNoKeyInput());
    EXPECT_FALSE (editor->getScreen().getDetectorChip().isOn());

    keySwitch.mouseDown (mouseAt (keySwitch, { 10.0f, 14.0f }));
    keySwitch.keyPressed (juce::KeyPress (juce::KeyPress::leftKey));
    EXPECT_EQ (key->getValue(), 1.0f) << "the disabled switch leaves the parameter alone";
    EXPECT_EQ (keySwitch.getIndex(), 0);

    editor.reset();
}

TEST_F (DetectorPanel, NothingRepaintsWhileItIsOpenAndNothingChanges)
{
    KELVO_REQUIRE_DISPLAY();
    setDetector (120.0f, 6000.0f, true); // the tag, the lit chip and "NO KEY INPUT" all drawn
    HostWindow host (*editor);
    openPanel();
    ASSERT_TRUE (panel()->showsNoKeyInput());

    EXPECT_TRUE (pumpUntil ([this] { return screen().getRecorder().getHintAlpha() >= 1.0f; }, 5000));
    pumpMessages (300);

    // The panel polls four times a second; none of that may paint.
    EXPECT_EQ (framesInQuietestSecond (host), 0);
}

} // namespace kelvo::test
