#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{

// Text from bytes that came from outside (host state, preset and favourites files).
//
// juce::String trusts that UTF-8 is well formed: a cut-off sequence lets its character walk
// run past the end of the text and corrupt memory. Every malformed byte becomes U+FFFD here,
// so the text that JUCE sees is always valid. A leading byte-order mark is dropped.
juce::String utf8Text (const void* data, size_t numBytes);

// The whole file as text, or an empty string when it cannot be read or exceeds maximumBytes.
juce::String readUtf8File (const juce::File& file, juce::int64 maximumBytes);

} // namespace kelvo
