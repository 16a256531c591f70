/*
 * Feeds a FooterBar mouse events from a small component tree and checks which text it shows and
 * where its chips go. An event names a component, the footer looks from there towards the root for
 * help, and the width the visible chips leave decides whether that text, a long hint, a short hint
 * or nothing appears. getHelpText gives what was found, getShownText what remains after the width
 * is considered, so the two can differ.
 */
#include "support/UiTestSupport.h"

#include "kelvo/ui/look/Palette.h"
#include "kelvo/ui/shell/FooterBar.h"
#include "kelvo/ui/widgets/HelpText.h"

namespace kelvo::test
{

namespace
{
    // A stand-in for the editor's content: a control with help, holding a label without.
    struct Content : juce::Component
    {
        Content()
        {
            addAndMakeVisible (control);
            control.addAndMakeVisible (label);
            addAndMakeVisible (muted);
            muted.addAndMakeVisible (mutedChild);
            addAndMakeVisible (footer);
            setHelp (control, "Attack: strength of each hit");
            setHelp (*this, "Content help");
            // Set but empty, which differs from having no help at all: an empty entry ends the
            // search, an absent one lets it continue to the parent.
            muted.getProperties().set (helpProperty, juce::String());
            setSize (820, 560);
            footer.setBounds (0, 528, 820, 32);
        }

        juce::Component control, label, muted, mutedChild;
        // Initialised before the constructor body runs, so the footer is given the content while
        // it still has no children.
        FooterBar footer { *this };
    };

    // Calls the handler directly, so the help lookup can be tested without a window or a real
    // pointer.
    void enter (FooterBar& footer, juce::Component& c)
    {
        footer.mouseEnter (mouseAt (c, {}));
    }
} // namespace

class UiFooter : public ProcessorFixture
{
};

TEST_F (UiFooter, ShowsTheNearestHelpUpTheTree)
{
    Content content;
    auto& footer = content.footer;

    enter (footer, content.label);
    EXPECT_EQ (footer.getHelpText(), "Attack: strength of each hit");

    // An empty help text stops the walk: the hint shows, not the content's help.
    enter (footer, content.mutedChild);
    // The text found is empty, yet the footer is not blank, because the hint takes its place.
    EXPECT_EQ (footer.getHelpText(), "");
    EXPECT_EQ (footer.getShownText(), FooterBar::longHint);

    enter (footer, content.control);
    footer.mouseExit (mouseAt (content.control, {}));
    EXPECT_EQ (footer.getHelpText(), "");

    setHelp (content.control, "Changed");
    EXPECT_EQ (content.control.getDescription(), "Changed");
}

TEST_F (UiFooter, ReceivesMouseEventsOfNestedChildren)
{
    KELVO_REQUIRE_DISPLAY();
    Content content;
    content.control.setBounds (100, 100, 80, 80);
    content.label.setBounds (10, 10, 40, 20);
    content.addToDesktop (0);
    content.setVisible (true);

    // A real pointer move over the label, through the window's peer.
    const auto labelCentre = content.getLocalArea (&content.label, content.label.getLocalBounds()).getCentre().toFloat();
    content.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, labelCentre, {}, 0.0f, 0.0f,
                                         juce::Time::currentTimeMillis());
    EXPECT_EQ (content.footer.getHelpText(), "Attack: strength of each hit");
    content.removeFromDesktop();
}

// Each chip's left edge follows from the one before: 820 - 8 - 96 = 716, then 716 - 8 - 84 = 624,
// then 624 - 8 - 104 = 512.
TEST_F (UiFooter, ChipsSitRightmostFirstWithEightPixelGaps)
{
    Content content;
    juce::Component bypass, delta, match;
    content.footer.addItem (bypass, 96);
    content.footer.addItem (delta, 84);
    content.footer.addItem (match, 104);

    EXPECT_EQ (bypass.getBounds(), juce::Rectangle<int> (716, 6, 96, 22));
    EXPECT_EQ (delta.getBounds(), juce::Rectangle<int> (624, 6, 84, 22));
    EXPECT_EQ (match.getBounds(), juce::Rectangle<int> (512, 6, 104, 22));

    // The text ends 12 pixels before the leftmost visible chip.
    EXPECT_EQ (content.footer.getTextArea(), juce::Rectangle<float> (14.0f, 2.0f, 512.0f - 12.0f - 14.0f, 30.0f));
    match.setVisible (false);
    EXPECT_EQ (content.footer.getTextArea().getRight(), 624.0f - 12.0f);
}

TEST_F (UiFooter, HintShortensAndTextDisappearsWhenThereIsNoRoom)
{
    Content content;
    auto& footer = content.footer;
    juce::Component bypass, delta, match;
    footer.addItem (bypass, 96);
    footer.addItem (delta, 84);
    footer.addItem (match, 104);

    EXPECT_EQ (footer.getShownText(), FooterBar::longHint);

    // The chips now start at 560 - 308 = 252, which leaves 252 - 12 - 14 = 226 pixels of text.
    footer.setSize (560, 32);
    EXPECT_EQ (footer.getShownText(), FooterBar::shortHint);

    // Under 90 pixels for text: chips only, no text at all (help text included).
    enter (footer, content.control);
    footer.setSize (380, 32);
    EXPECT_LT (380 - 8 - 96 - 8 - 84 - 8 - 104 - 12 - 14, 90);
    EXPECT_TRUE (footer.getTextArea().isEmpty());
    EXPECT_EQ (footer.getShownText(), "");

    // The help text survives the narrow width, so it returns without another mouse event.
    footer.setSize (820, 32);
    EXPECT_EQ (footer.getShownText(), "Attack: strength of each hit");
}

} // namespace kelvo::test
