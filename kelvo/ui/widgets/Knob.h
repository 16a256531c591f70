#pragma once

#include "kelvo/ui/look/Skin.h"
#include "kelvo/ui/widgets/Smoother.h"
#include "kelvo/ui/widgets/Wheel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kelvo
{

// The framework's rotary control, bound to one parameter. Drag vertically (Shift = fine), use the
// wheel, the keyboard, the context menu or typed entry; every edit is one undo step.
class Knob : public juce::Component
{
public:
    // Where the value arc starts: at the minimum, or at 12 o'clock for bipolar parameters.
    enum class Style
    {
        unipolar = 0,
        bipolar = 1
    };

    // Closes the typed entry when the mouse is pressed anywhere else.
    class OutsideClickWatcher : public juce::MouseListener
    {
    public:
        ~OutsideClickWatcher() override { unregister(); }

        void registerGlobally();
        void unregister();
        bool isRegistered() const noexcept { return registered; }

        void mouseDown (const juce::MouseEvent& e) override
        {
            if (callback)
                callback (e);
        }

        std::function<void (const juce::MouseEvent&)> callback;

    private:
        bool registered = false;
    };

    class ValueInterface;

    Knob (juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager, const juce::String& label,
          Style style = Style::unipolar);
    ~Knob() override;

    std::function<void()> onValueChange;
    // Takes the proposed and the current normalised value, returns the one to use.
    std::function<float (float, float)> valueFilter;
    // Replaces the parameter's text in the readout when it returns non-empty text.
    std::function<juce::String()> valueText;
    // The reset target in parameter units; the parameter's default when unset.
    std::function<float()> defaultValue;
    float wheelStepNormalised = 0.04f;
    wheel::StepFunction wheelStep;

    //==============================================================================
    void setAccent (const Accent& ownAccent);
    void setShowValue (bool shouldShow);
    // night skin: draw the readout only, without dial or label.
    void setValueOnly (bool readoutOnly);
    // 0 large, 1 medium, 2 small.
    void setSizeClass (int sizeClass);

    const juce::String& getLabel() const noexcept { return label; }
    juce::RangedAudioParameter& getParameter() const noexcept { return *parameter; }
    float getValue() const noexcept { return value; }
    juce::Rectangle<float> getDialBounds() const noexcept { return dialBounds; }
    juce::Rectangle<int> getLabelBounds() const noexcept { return labelBounds; }
    juce::Rectangle<int> getValueBounds() const noexcept { return valueBounds; }

    //==============================================================================
    // Sets a normalised value; outside a drag it is a gesture (and undo step) of its own.
    void setValue (float normalised, bool duringDrag);
    void resetToDefault();
    // Applies typed or pasted text; false when it was refused.
    bool applyText (const juce::String& text);
    juce::String readoutText() const;

    void showMenu();
    // The context menu's items (ids 1 reset, 2 enter value, 3 copy, 4 paste).
    juce::PopupMenu createMenu() const;
    void handleMenuResult (int itemId);
    // Whether clipboard text is worth offering for "Paste value".
    static bool canPaste (const juce::String& clipboardText);

    void showTextEntry();
    juce::TextEditor* getTextEntry() const noexcept { return editor.get(); }

    // One animation step at the given time in seconds; the vertical blank calls it.
    void animationFrame (double nowSeconds);

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    void parameterChanged (float plainValue);
    void closeTextEntry (int entry);
    void destroyTextEntry();
    void stopDragging();

    juce::Colour primaryAccent() const;
    juce::Colour secondaryAccent() const;
    juce::Colour lightAccent() const;

    void paintNightDial (juce::Graphics&);
    void paintNightLabel (juce::Graphics&);
    void paintNightReadout (juce::Graphics&);
    void paintStudioDial (juce::Graphics&);
    void paintInstrumentDial (juce::Graphics&);
    void paintTextRows (juce::Graphics&);

    juce::RangedAudioParameter* parameter;
    juce::ParameterAttachment attachment;
    juce::String label;
    Style style;
    Accent accent;
    bool hasOwnAccent = false;
    bool showValue = true;
    bool valueOnly = false;
    int size = 1;
    float value = 0.0f;
    Smoother shownValue { 0.0f, 0.0f, 45.0f };
    Smoother hover { 0.0f, 0.0f, 80.0f };
    Smoother drag { 0.0f, 0.0f, 60.0f };
    double lastFrameTime = 0.0;
    juce::VBlankAttachment animation;
    bool dragArmed = false, dragging = false;
    juce::Point<int> dragAnchor;
    bool fine = false;
    float anchorValue = 0.0f;
    juce::Rectangle<float> dialBounds;
    juce::Rectangle<int> labelBounds, valueBounds;
    std::unique_ptr<juce::TextEditor> editor;
    int editorSerial = 0;
    OutsideClickWatcher outsideClickWatcher;
    float wheelRemainder = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace kelvo
