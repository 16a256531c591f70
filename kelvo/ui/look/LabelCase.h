#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{

// The label case rule: words are lower-cased except short acronyms (one to four capitals,
// ignoring non-letters) and the units "dB", "Hz", "kHz", "dBTP", "LUFS" and "LU".
// "Soft Clip" -> "soft clip", "Output dB" -> "output dB", "LUFS TP" -> "LUFS TP".
juce::String lowerCaseLabel (const juce::String& text);

} // namespace kelvo
