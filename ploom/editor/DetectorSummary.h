#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ploom
{

class PloomProcessor;

// What the hit screen says about the detector's settings while the Detector panel is closed.
namespace detector
{
    // The focus tag: "FOCUS 120 Hz – 6.0 kHz" with both filters on, "FOCUS ABOVE 120 Hz" with
    // Low Cut alone, "FOCUS BELOW 6.0 kHz" with High Cut alone, empty with both off. The numbers
    // are the parameters' own text.
    juce::String focusTag (PloomProcessor&);

    // The stereo mode where it is not Linked: "DUAL" or "MID/SIDE"; else empty.
    juce::String stereoTag (PloomProcessor&);

    // The screen's tag: the stereo tag and the focus tag, led by "LISTEN" while Listen plays
    // what the detector hears (so that it shows with the panel closed, too) and by
    // "NO KEY SIGNAL" while Key is External and the key input has carried only silence since
    // playback started, joined by " · ".
    juce::String screenTag (PloomProcessor&);

    // Whether the detector differs from its defaults: a focus filter on, a stereo mode other
    // than Linked, or Key External where the host offers a key input (the standalone
    // application has none, so there Key is moot).
    bool differsFromDefaults (PloomProcessor&);

    // Key External where a key input is offered.
    bool usesKeyInput (PloomProcessor&);
} // namespace detector

} // namespace ploom
