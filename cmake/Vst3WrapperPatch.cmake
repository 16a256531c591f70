# Fixes to JUCE 7.0.5's VST3 wrapper, built from patched copies in the build tree; the system's
# JUCE stays untouched. Each passage must be found exactly once.
#
# - juce_VST3Common.h: ClientBufferMapperData::setUpInputChannels copies each input bus's channel
#   mapping (a DynamicChannelMapping, which holds a std::vector) by value in every process call:
#   one heap allocation per block on the host's audio thread. The wrapper includes the header
#   with angle brackets, so a copy placed first on the wrapper target's include path replaces it
#   for that target only. The same copy gives ComponentRestarter a restart that always waits for
#   the message loop.
# - The wrapper's edit controller told the host that every parameter changed from inside
#   setComponentState, while the host is still in the call that restores the state. Ardour 7
#   holds its plug-in's process lock across that call and takes it again in restartComponent,
#   so loading a .vstpreset (its own or a factory one) hung Ardour. The controller now tells the
#   host once the call has returned; a host that restores a state reads the values anyway.
include("${CMAKE_CURRENT_LIST_DIR}/JuceSourcePatch.cmake")

function(kelvo_patch_vst3_wrapper target)
    set(check "(this JUCE differs from 7.0.5: check whether its VST3 wrapper still needs kelvo_patch_vst3_wrapper, then update or drop it)")
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/patched-juce")

    set(header "juce_audio_processors/format_types/juce_VST3Common.h")
    kelvo_patch_juce_source("${JUCE_MODULES_DIR}/${header}" "${dir}/vst3-common-step1.h"
        "            const auto mapping = map[busIndex];"
        "            const auto& mapping = map[busIndex];"
        "The per-block copy in ClientBufferMapperData::setUpInputChannels " "${check}")
    kelvo_patch_juce_source("${dir}/vst3-common-step1.h" "${dir}/${header}" [=[
private:
    void handleAsyncUpdate() override
    {
        listener.restartComponentOnMessageThread (flags.exchange (0));
    }]=] [=[
    // From the message loop, never inside the caller: for calls the host makes while holding a
    // lock that its restartComponent takes again.
    void restartLater (int32 newFlags)
    {
        if (newFlags == 0)
            return;

        flags.fetch_or (newFlags);
        triggerAsyncUpdate();
    }

private:
    void handleAsyncUpdate() override
    {
        listener.restartComponentOnMessageThread (flags.exchange (0));
    }]=]
        "ComponentRestarter's asynchronous update " "${check}")
    target_include_directories(${target} BEFORE PRIVATE "${dir}")

    set(wrapper "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
    set(source "${JUCE_MODULES_DIR}/juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp")
    set(patched "${dir}/juce_audio_plugin_client_VST3.cpp")

    # The copy lives elsewhere: its includes relative to the wrapper's folder go through the
    # module path instead.
    kelvo_patch_juce_source("${source}" "${dir}/vst3-wrapper-step1.cpp" [=[#include "../utility/juce_CheckSettingMacros.h"
#include "../utility/juce_IncludeSystemHeaders.h"
#include "../utility/juce_IncludeModuleHeaders.h"
#include "../utility/juce_WindowsHooks.h"
#include "../utility/juce_LinuxMessageThread.h"]=] [=[#include <juce_audio_plugin_client/utility/juce_CheckSettingMacros.h>
#include <juce_audio_plugin_client/utility/juce_IncludeSystemHeaders.h>
#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_plugin_client/utility/juce_WindowsHooks.h>
#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>]=]
        "The wrapper's own includes " "${check}")
    kelvo_patch_juce_source("${dir}/vst3-wrapper-step1.cpp" "${patched}" [=[
        if (auto* handler = getComponentHandler())
            handler->restartComponent (Vst::kParamValuesChanged);

        return Vst::EditController::setComponentState (stream);]=] [=[
        componentRestarter.restartLater (Vst::kParamValuesChanged);

        return Vst::EditController::setComponentState (stream);]=]
        "The parameter update in JuceVST3EditController::setComponentState " "${check}")

    kelvo_swap_juce_source(juce_audio_plugin_client_VST3 "${wrapper}" "${patched}")
endfunction()
