/*
 * Turns outside text or a binary state block into an XML tree, or returns null when it is refused.
 * Both entry points end in parse, which strips the leading mark and checks for processing
 * instructions before JUCE's parser runs.
 */
#include "kelvo/presets/SafeXml.h"

#include "kelvo/presets/Utf8Text.h"

namespace kelvo::SafeXml
{

namespace
{
    juce::String withoutLeadingMark (const juce::String& text)
    {
        auto body = text.trimStart();
        // Whitespace is trimmed on both sides of the mark, so that a declaration stands at the
        // very start, where the next check looks for it.
        return body.startsWithChar ((juce::juce_wchar) 0xfeff) ? body.substring (1).trimStart() : body;
    }

    bool hasProcessingInstructionAfterDeclaration (juce::String body)
    {
        if (body.startsWith ("<?xml"))
        {
            const auto end = body.indexOf ("?>");

            if (end < 0)
                return true;

            body = body.substring (end + 2);
        }

        // A plain text search, so the two characters inside a comment or CDATA section are refused
        // as well.
        return body.contains ("<?");
    }
} // namespace

std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
{
    const auto body = withoutLeadingMark (text);

    if (hasProcessingInstructionAfterDeclaration (body))
        return {};

    return juce::parseXML (body);
}

std::unique_ptr<juce::XmlElement> fromBinary (const void* data, int sizeInBytes)
{
    // The layout juce::AudioProcessor::copyXmlToBinary writes: "VC2!", the text's length, the text.
    constexpr juce::uint32 magic = 0x21324356;

    // More than 8 bytes are required before either header field is read.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return {};

    // The stated length is limited to the bytes present: 500 stated in a 108-byte block reads 100.
    return parse (utf8Text (static_cast<const char*> (data) + 8, (size_t) juce::jmin (sizeInBytes - 8, length)));
}

} // namespace kelvo::SafeXml
