#pragma once

#include "kelvo/ui/look/Finish.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kelvo::quarn
{

// A row of labelled segments in a glass well, one of them selected. With a single segment it is
// an on/off switch (index -1 off, 0 on); with "OFF" and "ON" any click toggles. Disabled, it
// is drawn faded and ignores the mouse and the keys.
class SegmentSwitch : public juce::Component
{
public:
    SegmentSwitch (const juce::StringArray& segments, const juce::String& title);

    // Called with the index after a user change.
    std::function<void (int)> onChange;
    // The finish of the well; purple when unset.
    std::function<Finish()> finishProvider;

    // A user selection: clamped to the valid range, then reported through onChange even when
    // clamping left it unchanged. Ignored when equal to the current index or when disabled.
    void setIndex (int newIndex);
    // Shows an index without reporting it (for following a parameter).
    void showIndex (int newIndex);
    int getIndex() const noexcept { return index; }
    const juce::StringArray& getSegments() const noexcept { return segments; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void enablementChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    int clampIndex (int i) const noexcept;
    void toggleOrNext();
    bool isOffOn() const;
    void paintSegments (juce::Graphics&);

    juce::StringArray segments;
    int index = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentSwitch)
};

} // namespace kelvo::quarn
