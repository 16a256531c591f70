#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ploom::render
{

// What restoring a saved state had to change: one line per parameter whose stored value was
// missing, not a number or outside its range, naming the value the processor now holds.
// Call it after the state was restored, with the state's XML; it changes nothing.
class StateNotices
{
public:
    static juce::StringArray afterRestore (const juce::XmlElement& state, juce::AudioProcessor& restored,
                                           const juce::String& fileName);
};

} // namespace ploom::render
