# Fixes to JUCE 7.0.5's LV2 wrapper. JUCE compiles the wrapper from one source of its
# juce_audio_plugin_client_LV2 interface library; that source is swapped for a patched copy in
# the build tree. The same source writes the bundle's description (its helper program loads the
# built binary), so the description's fixes are here too. Each passage must be found exactly once.
#
# In every run:
# - The bypass parameter is set from the host's enabled port only when it differs. JUCE set it
#   with setValueNotifyingHost in every call: the processor's listener lock, every parameter
#   listener notified and a patch:Set queued for the host, about a microsecond per run, which a
#   host running 16-sample blocks pays 3000 times a second.
# - An optional input port (the key input) that the host left unconnected is read as silence
#   instead of copied from a null pointer, and the processor is told whether every input port is
#   connected (kelvoInputsConnected, defined by the framework), so that an unconnected key input
#   counts as no key input at all.
#
# What a host shows:
# - The host is told every parameter's value (patch:Set on the output port) after
#   instantiation, after a state restore (a project reopened, a preset applied) and when it
#   asks (patch:Get). JUCE sent only the values the plug-in changed itself, so a host that
#   shows patch:writable parameters (Ardour) showed 0 for every one until it was touched.
# - A stepped parameter's scale points carry plain values, in the units of its lv2:minimum and
#   lv2:maximum. JUCE wrote normalised ones: a choice of three from 0 to 2 had points at 0, 0.5
#   and 1, so a host offering the labelled choices set the wrong one and never the last.
# - A processor's single program is JUCE's placeholder ("Default", which sets nothing). JUCE's
#   VST3 wrapper offers no program change for one program; the LV2 one listed it as a preset,
#   which kept the settings it was chosen over while the host showed "Default".
#
# And it deletes an instance while the plug-in's message thread is held (a MessageManagerLock).
# An LV2 host creates and deletes instances on its own thread (JUCE's host does so on every
# sample-rate change), while the plug-in's message thread may be inside one of the processor's
# calls (its parameter tree's timer, a restore it finishes); deleting the processor under it
# corrupted the heap. The wrapper's own references keep JUCE and that thread alive until the
# lock is released: stopping the thread under the lock would wait for itself.
include("${CMAKE_CURRENT_LIST_DIR}/JuceSourcePatch.cmake")

# One replacement in the chain of copies: reads lv2_source, writes the next copy and points
# lv2_source at it.
function(kelvo_lv2_wrapper_step expected replacement what)
    math(EXPR next "${lv2_step} + 1")
    set(out "${lv2_dir}/lv2-step${next}.cpp")
    kelvo_patch_juce_source("${lv2_source}" "${out}" "${expected}" "${replacement}" "${what} " "${lv2_check}")
    set(lv2_source "${out}" PARENT_SCOPE)
    set(lv2_step ${next} PARENT_SCOPE)
endfunction()

function(kelvo_patch_lv2_wrapper)
    set(wrapper "${JUCE_MODULES_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp")
    set(lv2_source "${JUCE_MODULES_DIR}/juce_audio_plugin_client/LV2/juce_LV2_Client.cpp")
    set(lv2_dir "${CMAKE_CURRENT_BINARY_DIR}/patched-juce")
    set(patched "${lv2_dir}/juce_audio_plugin_client_LV2.cpp")
    set(lv2_step 0)
    set(lv2_check "(this JUCE differs from 7.0.5: check whether its LV2 wrapper still needs kelvo_patch_lv2_wrapper, then update or drop it)")

    # Bracket arguments throughout: quoted ones would lose their semicolons to CMake's lists.
    kelvo_lv2_wrapper_step("#include <fstream>" [=[#include <fstream>

// Defined by the framework: whether every input port of this run is connected.
void kelvoInputsConnected (juce::AudioProcessor&, bool allConnected) noexcept;]=]
        "The wrapper's include of <fstream>")

    kelvo_lv2_wrapper_step(
        "            audio.copyFrom (i, 0, ports.getBufferForAudioInput (i), audio.getNumSamples());" [=[
            if (const auto* input = ports.getBufferForAudioInput (i))
                audio.copyFrom (i, 0, input, audio.getNumSamples());
            else
                audio.clear (i, 0, audio.getNumSamples()); // an optional input left unconnected]=]
        "The input copy in LV2PluginInstance::run")

    kelvo_lv2_wrapper_step(
        "                    param->setValueNotifyingHost (isEnabled ? 0.0f : 1.0f);" [=[
                    if (const auto bypassed = isEnabled ? 0.0f : 1.0f; param->getValue() != bypassed)
                        param->setValueNotifyingHost (bypassed);

                    auto allConnected = true;

                    for (auto i = 0, end = processor->getTotalNumInputChannels(); i < end; ++i)
                        allConnected = allConnected && ports.getBufferForAudioInput (i) != nullptr;

                    kelvoInputsConnected (*processor, allConnected);]=]
        "The bypass update in LV2PluginInstance::run")

    kelvo_lv2_wrapper_step(
        "                delete static_cast<LV2PluginInstance*> (instance);" [=[
                const ScopedJuceInitialiser_GUI keepJuce;
               #if JUCE_LINUX || JUCE_BSD
                const SharedResourcePointer<MessageThread> keepMessageThread;
               #endif
                const MessageManagerLock messageThreadHeld;
                delete static_cast<LV2PluginInstance*> (instance);]=]
        "The instance deletion in the LV2 cleanup")

    kelvo_lv2_wrapper_step([=[
    struct Options
    {
        bool parameterValue, gestureBegin, gestureEnd;
    };]=] [=[
    // Every parameter goes to the host at the next run, changed or not. The values are read
    // then, so a restore that finishes later still ends with its own values sent.
    void announceAll() noexcept
    {
        for (auto* param : legacyParameters)
            stateCache.setValueAndBits ((size_t) param->getParameterIndex(), param->getValue(), newClientValue);
    }

    struct Options
    {
        bool parameterValue, gestureBegin, gestureEnd;
    };]=]
        "The change flags of ParameterStorage")

    kelvo_lv2_wrapper_step("        prepare (sampleRate, (int) maxBlockSize);" [=[
        prepare (sampleRate, (int) maxBlockSize);
        parameters.announceAll(); // the host knows the defaults only from the description]=]
        "The preparation in LV2PluginInstance's constructor")

    kelvo_lv2_wrapper_step("        processor->setStateInformation (block.getData(), (int) block.getSize());" [=[
        processor->setStateInformation (block.getData(), (int) block.getSize());
        parameters.announceAll();]=]
        "The state restore in LV2PluginInstance::retrieve")

    kelvo_lv2_wrapper_step("            processor->setCurrentProgram (programIndex);" [=[
            processor->setCurrentProgram (programIndex);
            parameters.announceAll();]=]
        "The program restore in LV2PluginInstance::retrieve")

    kelvo_lv2_wrapper_step("            patchSetHelper.processPatchSet (event, Callback { *this });" [=[
            patchSetHelper.processPatchSet (event, Callback { *this });

            // A host asking for the values (Ardour's generic editor asks for all of them).
            if (event->body.type == mLV2_ATOM__Object || event->body.type == mLV2_ATOM__Blank)
                if (reinterpret_cast<const LV2_Atom_Object*> (&event->body)->body.otype == mLV2_PATCH__Get)
                    parameters.announceAll();]=]
        "The input events in LV2PluginInstance::run")

    kelvo_lv2_wrapper_step("    X (LV2_PATCH__Set)" [=[
    X (LV2_PATCH__Set)
    X (LV2_PATCH__Get)
    X (LV2_ATOM__Object)
    X (LV2_ATOM__Blank)]=]
        "The URIDs of LV2PluginInstance")

    kelvo_lv2_wrapper_step([=["\t\trdf:value " << value << " ;\n"]=] [=["\t\trdf:value " << [&]
                          {
                              if (auto* ranged = dynamic_cast<const RangedAudioParameter*> (&param))
                                  return ranged->convertFrom0to1 (value);

                              return value;
                          }() << " ;\n"]=]
        "The scale points in the parameters' description")

    kelvo_lv2_wrapper_step("        for (auto i = 0, end = proc.getNumPrograms(); i < end; ++i)" [=[
        for (auto i = 0, end = proc.getNumPrograms() > 1 ? proc.getNumPrograms() : 0; i < end; ++i)]=]
        "The program presets in the manifest")

    file(COPY_FILE "${lv2_source}" "${patched}" ONLY_IF_DIFFERENT)

    kelvo_swap_juce_source(juce_audio_plugin_client_LV2 "${wrapper}" "${patched}")
endfunction()
