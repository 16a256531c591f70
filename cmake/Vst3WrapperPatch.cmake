# JUCE 7.0.5's VST3 wrapper copies each input bus's channel mapping (a DynamicChannelMapping,
# which holds a std::vector) by value in every process call: one heap allocation per block on
# the host's audio thread. The wrapper includes the header with angle brackets, so a copy that
# takes the mapping by reference, placed first on the wrapper target's include path, replaces
# it for that target only.
include("${CMAKE_CURRENT_LIST_DIR}/JuceSourcePatch.cmake")

function(kelvo_patch_vst3_buffer_mapper target)
    set(header "juce_audio_processors/format_types/juce_VST3Common.h")
    set(original "${JUCE_MODULES_DIR}/${header}")
    set(patched_root "${CMAKE_CURRENT_BINARY_DIR}/patched-juce")
    set(expected "            const auto mapping = map[busIndex];")
    set(replacement "            const auto& mapping = map[busIndex];")

    kelvo_patch_juce_source("${original}" "${patched_root}/${header}" "${expected}" "${replacement}"
        "The per-block copy in ClientBufferMapperData::setUpInputChannels (this JUCE differs from "
        "7.0.5: check whether its VST3 wrapper still allocates per block, then update or drop "
        "kelvo_patch_vst3_buffer_mapper)")

    target_include_directories(${target} BEFORE PRIVATE "${patched_root}")
endfunction()
