#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The LV2 wrapper's report (see cmake/Lv2WrapperPatch.cmake): whether the host connected every
// input port of this run. A processor of this framework counts its sidechain as absent while
// one is not; any other processor is left as it is (it reads an unconnected port as silence).
void kelvoInputsConnected (juce::AudioProcessor& processor, bool allConnected) noexcept;
