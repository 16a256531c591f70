#include "kelvo/presets/SafeXml.h"
#include "kelvo/presets/Utf8Text.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <string>

TEST (Utf8Text, MalformedBytesBecomeReplacementCharacters)
{
    const juce::String replacement (juce::CharPointer_UTF8 ("\xef\xbf\xbd"));

    struct Case { std::string bytes; juce::String text; };
    const Case cases[] = {
        { "plain", "plain" },
        { "\xef\xbb\xbfwith mark", "with mark" },
        { "caf\xc3\xa9", juce::String (juce::CharPointer_UTF8 ("caf\xc3\xa9")) },
        { "cut \xf0\x9f\x98", "cut " + replacement + replacement + replacement },
        { "lone \xc3", "lone " + replacement },
        { "overlong \xc0\xaf", "overlong " + replacement + replacement },
        { "surrogate \xed\xa0\x80", "surrogate " + replacement + replacement + replacement },
        { "latin-1 \xe9t\xe9", "latin-1 " + replacement + "t" + replacement },
        { std::string ("stops\0here", 10), "stops" },
    };

    for (const auto& c : cases)
    {
        const auto text = kelvo::utf8Text (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (text, c.text) << c.bytes;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()));
    }
}

TEST (SafeXml, RefusesWhatWouldHangJucesParserAndReadsTheRest)
{
    EXPECT_EQ (kelvo::SafeXml::parse ("<A><?x?>text</A>"), nullptr);
    EXPECT_EQ (kelvo::SafeXml::parse ("<?xml version=\"1.0\"?>\n<A>text<?pi?></A>"), nullptr);

    const auto withDeclaration = kelvo::SafeXml::parse (
        juce::String (juce::CharPointer_UTF8 ("\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<A b=\"1\"/>")));
    ASSERT_NE (withDeclaration, nullptr);
    EXPECT_EQ (withDeclaration->getIntAttribute ("b"), 1);

    juce::MemoryBlock wrapped;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("KELVO_STATE"), wrapped);
    const auto unwrapped = kelvo::SafeXml::fromBinary (wrapped.getData(), (int) wrapped.getSize());
    ASSERT_NE (unwrapped, nullptr);
    EXPECT_EQ (unwrapped->getTagName(), "KELVO_STATE");
}
