#pragma once

#include "AudioFiles.h"

namespace ploom::render
{

// Reads FLAC files through the system's libFLAC. Only the renderer links it: the plug-in
// itself never opens an audio file.
class FlacDecoder
{
public:
    // True when the file starts like a FLAC stream (its signature, or an ID3 tag before it).
    static bool isFlac (const juce::File&);

    // Decodes the whole file. Returns an empty string on success, else a one-line reason;
    // damaged frames and a stream that ends before its declared length are refused.
    static juce::String read (const juce::File&, LoadedAudio& result);
};

} // namespace ploom::render
