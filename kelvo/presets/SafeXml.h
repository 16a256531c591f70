#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace kelvo
{

// XML reading for everything that comes from outside (host state, preset files).
//
// JUCE 7.0.5's parser never returns on a processing instruction ("<?...?>") followed by text
// inside an element: a damaged project or preset would hang the host. Our own files carry no
// processing instruction beyond the leading XML declaration, so a document with any other is
// refused as malformed before the parser sees it. Text from bytes goes through utf8Text.
namespace SafeXml
{
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    // The same, for data written by juce::AudioProcessor::copyXmlToBinary.
    std::unique_ptr<juce::XmlElement> fromBinary (const void* data, int sizeInBytes);
} // namespace SafeXml

} // namespace kelvo
