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
#   so loading a .vstpreset (its own or a factory one) hung Ardour. In Ardour (and Mixbus) the
#   controller now tells the host once the call has returned, from the plug-in's message thread,
#   which Ardour accepts; every other host is told inside the call as before. (Told later,
#   JUCE's hosting ran that restart on an instance it had already deleted when no message loop
#   ran between inserting and removing it: a crash.)
# - Such a late notice must not reach a handler the host is detaching: sending a restart,
#   setComponentHandler and terminate exclude each other, so nothing reaches the host's handler
#   once it has detached it.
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
    kelvo_patch_juce_source("${dir}/vst3-wrapper-step1.cpp" "${dir}/vst3-wrapper-step2.cpp" [=[
        if (auto* handler = getComponentHandler())
            handler->restartComponent (Vst::kParamValuesChanged);

        return Vst::EditController::setComponentState (stream);]=] [=[
        if (restartsAfterStateLoads)
            componentRestarter.restartLater (Vst::kParamValuesChanged);
        else if (auto* handler = getComponentHandler())
            handler->restartComponent (Vst::kParamValuesChanged);

        return Vst::EditController::setComponentState (stream);]=]
        "The parameter update in JuceVST3EditController::setComponentState " "${check}")
    kelvo_patch_juce_source("${dir}/vst3-wrapper-step2.cpp" "${dir}/vst3-wrapper-step3.cpp" [=[
    void restartComponentOnMessageThread (int32 flags) override
    {
        if ((flags & pluginShouldBeMarkedDirtyFlag) != 0)]=] [=[
    // The host detaches its handler before it deletes it: once this has returned, nothing
    // calls the old one.
    tresult PLUGIN_API setComponentHandler (Vst::IComponentHandler* handler) override
    {
        const ScopedLock sl (componentHandlerLock);
        return Vst::EditController::setComponentHandler (handler);
    }

    CriticalSection componentHandlerLock;

    void restartComponentOnMessageThread (int32 flags) override
    {
        // On the plug-in's message thread, not the host's: the host cannot detach the handler
        // while it is being called.
        const ScopedLock sl (componentHandlerLock);

        if ((flags & pluginShouldBeMarkedDirtyFlag) != 0)]=]
        "JuceVST3EditController::restartComponentOnMessageThread " "${check}")
    kelvo_patch_juce_source("${dir}/vst3-wrapper-step3.cpp" "${dir}/vst3-wrapper-step4.cpp" [=[
        audioProcessor = nullptr;

        return EditController::terminate();]=] [=[
        audioProcessor = nullptr;

        // Releases the host's handler: not while a restart is being sent to it.
        const ScopedLock sl (componentHandlerLock);
        return EditController::terminate();]=]
        "JuceVST3EditController::terminate " "${check}")
    kelvo_patch_juce_source("${dir}/vst3-wrapper-step4.cpp" "${dir}/vst3-wrapper-step5.cpp"
        "        blueCatPatchwork |= isBlueCatHost (context);\n"
        "        blueCatPatchwork |= isBlueCatHost (context);\n        restartsAfterStateLoads = isArdourHost (context);\n"
        "JuceVST3EditController::initialize " "${check}")
    kelvo_patch_juce_source("${dir}/vst3-wrapper-step5.cpp" "${patched}" [=[
    ComponentRestarter componentRestarter { *this };]=] [=[
    ComponentRestarter componentRestarter { *this };

    // Ardour (and Mixbus, built on it) takes again, in restartComponent, the lock it holds while
    // it restores a state: there the notice that the values changed follows the call instead.
    bool restartsAfterStateLoads = false;

    static bool isArdourHost (FUnknown* context)
    {
        VSTComSmartPtr<Vst::IHostApplication> host;
        host.loadFrom (context);
        Vst::String128 name;

        if (host == nullptr || host->getName (name) != kResultOk)
            return false;

        const auto hostName = toString (name);
        return hostName.containsIgnoreCase ("Ardour") || hostName.containsIgnoreCase ("Mixbus");
    }]=]
        "JuceVST3EditController's members " "${check}")

    kelvo_swap_juce_source(juce_audio_plugin_client_VST3 "${wrapper}" "${patched}")
endfunction()
