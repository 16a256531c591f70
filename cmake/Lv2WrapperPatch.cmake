# JUCE 7.0.5's LV2 wrapper sets the bypass parameter from the host's enabled port with
# setValueNotifyingHost in every run call, whether or not it changed. Each call takes the
# processor's listener lock, notifies every parameter listener and queues a patch:Set event for
# the host: about a microsecond per run, which a host running 16-sample blocks pays 3000 times a
# second. The patched wrapper sets it only when it differs. JUCE compiles the wrapper from one
# source of its juce_audio_plugin_client_LV2 interface library; that source is swapped for a
# patched copy in the build tree.
#
# It also reads an optional input port (the key input) that the host left unconnected as
# silence instead of copying from a null pointer, and tells the processor whether every input
# port is connected (kelvoInputsConnected, defined by the framework), so that an unconnected
# key input counts as no key input at all.
#
# And it deletes an instance while the plug-in's message thread is held (a MessageManagerLock).
# An LV2 host creates and deletes instances on its own thread (JUCE's host does so on every
# sample-rate change), while the plug-in's message thread may be inside one of the processor's
# calls (its parameter tree's timer, a restore it finishes); deleting the processor under it
# corrupted the heap. The wrapper's own references keep JUCE and that thread alive until the
# lock is released: stopping the thread under the lock would wait for itself.
include("${CMAKE_CURRENT_LIST_DIR}/JuceSourcePatch.cmake")

function(kelvo_patch_lv2_run)
    set(wrapper "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp")
    set(original "${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
    set(patched "${CMAKE_CURRENT_BINARY_DIR}/patched-juce/juce_audio_plugin_client_LV2.cpp")
    set(step1 "${CMAKE_CURRENT_BINARY_DIR}/patched-juce/lv2-step1.cpp")
    set(step2 "${CMAKE_CURRENT_BINARY_DIR}/patched-juce/lv2-step2.cpp")
    set(step3 "${CMAKE_CURRENT_BINARY_DIR}/patched-juce/lv2-step3.cpp")
    set(check "(this JUCE differs from 7.0.5: check whether its LV2 wrapper still needs kelvo_patch_lv2_run, then update or drop it)")

    kelvo_patch_juce_source("${original}" "${step1}" "#include <fstream>" [=[#include <fstream>

// Defined by the framework: whether every input port of this run is connected.
void kelvoInputsConnected (juce::AudioProcessor&, bool allConnected) noexcept;]=]
        "The wrapper's include of <fstream> " "${check}")

    kelvo_patch_juce_source("${step1}" "${step2}"
        "            audio.copyFrom (i, 0, ports.getBufferForAudioInput (i), audio.getNumSamples());" [=[
            if (const auto* input = ports.getBufferForAudioInput (i))
                audio.copyFrom (i, 0, input, audio.getNumSamples());
            else
                audio.clear (i, 0, audio.getNumSamples()); // an optional input left unconnected]=]
        "The input copy in LV2PluginInstance::run " "${check}")

    # A bracket argument: a quoted one would lose its semicolons to CMake's list syntax.
    kelvo_patch_juce_source("${step2}" "${step3}"
        "                    param->setValueNotifyingHost (isEnabled ? 0.0f : 1.0f);" [=[
                    if (const auto bypassed = isEnabled ? 0.0f : 1.0f; param->getValue() != bypassed)
                        param->setValueNotifyingHost (bypassed);

                    auto allConnected = true;

                    for (auto i = 0, end = processor->getTotalNumInputChannels(); i < end; ++i)
                        allConnected = allConnected && ports.getBufferForAudioInput (i) != nullptr;

                    kelvoInputsConnected (*processor, allConnected);]=]
        "The bypass update in LV2PluginInstance::run " "${check}")

    kelvo_patch_juce_source("${step3}" "${patched}"
        "                delete static_cast<LV2PluginInstance*> (instance);" [=[
                const ScopedJuceInitialiser_GUI keepJuce;
               #if JUCE_LINUX || JUCE_BSD
                const SharedResourcePointer<MessageThread> keepMessageThread;
               #endif
                const MessageManagerLock messageThreadHeld;
                delete static_cast<LV2PluginInstance*> (instance);]=]
        "The instance deletion in the LV2 cleanup " "${check}")

    get_target_property(sources juce_audio_plugin_client_LV2 INTERFACE_SOURCES)
    list(FIND sources "${wrapper}" index)
    if(index EQUAL -1)
        message(FATAL_ERROR "juce_audio_plugin_client_LV2 no longer compiles ${wrapper}: update kelvo_patch_lv2_run.")
    endif()
    list(REMOVE_AT sources ${index})
    list(APPEND sources "${patched}")
    set_property(TARGET juce_audio_plugin_client_LV2 PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()
