# JUCE 7.0.5's VST3 wrapper copies each input bus's channel mapping (a DynamicChannelMapping,
# which holds a std::vector) by value in every process call: one heap allocation per block on
# the host's audio thread. The wrapper includes the header with angle brackets, so a copy that
# takes the mapping by reference, placed first on the wrapper target's include path, replaces
# it for that target only. The system's JUCE stays untouched.
function(kelvo_patch_vst3_buffer_mapper target)
    set(header "juce_audio_processors/format_types/juce_VST3Common.h")
    set(original "${JUCE_MODULES_DIR}/${header}")
    set(patched_root "${CMAKE_CURRENT_BINARY_DIR}/patched-juce")
    set(expected "            const auto mapping = map[busIndex];")
    set(replacement "            const auto& mapping = map[busIndex];")

    file(READ "${original}" text)
    string(FIND "${text}" "${expected}" first)
    string(FIND "${text}" "${expected}" last REVERSE)

    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR
            "The per-block copy in ClientBufferMapperData::setUpInputChannels was not found exactly "
            "once in ${original}. This JUCE differs from 7.0.5: check whether its VST3 wrapper still "
            "allocates per block, then update or drop kelvo_patch_vst3_buffer_mapper.")
    endif()

    string(REPLACE "${expected}" "${replacement}" text "${text}")
    file(WRITE "${patched_root}/${header}.tmp" "${text}")
    # Rewritten only when it changes, so a reconfigure does not rebuild the wrapper.
    file(COPY_FILE "${patched_root}/${header}.tmp" "${patched_root}/${header}" ONLY_IF_DIFFERENT)
    file(REMOVE "${patched_root}/${header}.tmp")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")

    target_include_directories(${target} BEFORE PRIVATE "${patched_root}")
endfunction()
