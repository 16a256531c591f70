# JUCE 7.0.5's LV2 wrapper sets the bypass parameter from the host's enabled port with
# setValueNotifyingHost in every run call, whether or not it changed. Each call takes the
# processor's listener lock, notifies every parameter listener and queues a patch:Set event for
# the host: about a microsecond per run, which a host running 16-sample blocks pays 3000 times a
# second. The patched wrapper sets it only when it differs. JUCE compiles the wrapper from one
# source of its juce_audio_plugin_client_LV2 interface library; that source is swapped for a
# patched copy in the build tree.
include("${CMAKE_CURRENT_LIST_DIR}/JuceSourcePatch.cmake")

function(kelvo_patch_lv2_run)
    set(wrapper "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp")
    set(original "${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
    set(patched "${CMAKE_CURRENT_BINARY_DIR}/patched-juce/juce_audio_plugin_client_LV2.cpp")
    set(expected "                    param->setValueNotifyingHost (isEnabled ? 0.0f : 1.0f);")
    # A bracket argument: a quoted one would lose its semicolons to CMake's list syntax.
    set(replacement [=[
                    if (const auto bypassed = isEnabled ? 0.0f : 1.0f; param->getValue() != bypassed)
                        param->setValueNotifyingHost (bypassed);]=])

    kelvo_patch_juce_source("${original}" "${patched}" "${expected}" "${replacement}"
        "The bypass update in LV2PluginInstance::run (this JUCE differs from 7.0.5: check whether "
        "its LV2 wrapper still notifies on every run, then update or drop kelvo_patch_lv2_run)")

    get_target_property(sources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
    list(FIND sources "${wrapper}" index)
    if(index EQUAL -1)
        message(FATAL_ERROR "juce_audio_plugin_client_LV2 no longer compiles ${wrapper}: update kelvo_patch_lv2_run.")
    endif()
    list(REMOVE_AT sources ${index})
    list(APPEND sources "${patched}")
    set_property(TARGET juce_audio_plugin_client_LV2 PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()
