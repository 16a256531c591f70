#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>
#include <vector>

namespace kelvo
{

// The strip at the bottom of the editor: shows the help text of whatever the mouse is over
// (or a hint on using the knobs) and hosts small controls at its right end.
class FooterBar : public juce::Component
{
public:
    static constexpr const char* longHint = "Knobs: drag, Shift = fine, double-click = type value, Ctrl-click = reset";
    static constexpr const char* shortHint = "Shift = fine, double-click = type, Ctrl-click = reset";

    // Listens to the mouse over `watched` and all its descendants.
    explicit FooterBar (juce::Component& watched);
    ~FooterBar() override;

    // Adds a control on the right; the first one added sits rightmost.
    void addItem (juce::Component& item, int width);

    const juce::String& getHelpText() const noexcept { return helpText; }
    // The text as painted now: the help text, the long or the short hint; empty when there is no
    // room for text.
    juce::String getShownText() const;
    // The area the text is drawn in (empty when there is no room for text).
    juce::Rectangle<float> getTextArea() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Font hintFont() const;

    juce::Component* watched;
    std::vector<std::pair<juce::Component*, int>> items;
    juce::String helpText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterBar)
};

} // namespace kelvo
