# Writes a copy of one JUCE source file into the build tree with one passage replaced, for a fix
# that JUCE 7.0.5 lacks. The passage must occur exactly once; on any other JUCE the configure
# fails with `what` (what to check before updating or dropping the patch), never silently
# building the unpatched code. The copy is rewritten only when it changes, so a reconfigure
# does not rebuild what includes it. The system's JUCE stays untouched.
function(kelvo_patch_juce_source original patched expected replacement what)
    string(JOIN "" what "${what}" ${ARGN}) # the explanation may come in several quoted pieces
    file(READ "${original}" text)
    string(FIND "${text}" "${expected}" first)
    string(FIND "${text}" "${expected}" last REVERSE)

    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "${what} was not found exactly once in ${original}.")
    endif()

    string(REPLACE "${expected}" "${replacement}" text "${text}")
    file(WRITE "${patched}.tmp" "${text}")
    file(COPY_FILE "${patched}.tmp" "${patched}" ONLY_IF_DIFFERENT)
    file(REMOVE "${patched}.tmp")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${original}")
endfunction()

# Compiles `patched` in place of `original` wherever JUCE's interface library `target` (one
# plug-in format's wrapper) is used.
function(kelvo_swap_juce_source target original patched)
    get_target_property(sources ${target} INTERFACE_SOURCES)
    list(FIND sources "${original}" index)
    if(index EQUAL -1)
        message(FATAL_ERROR "${target} no longer compiles ${original}: update the patch that replaces it.")
    endif()
    list(REMOVE_AT sources ${index})
    list(APPEND sources "${patched}")
    set_property(TARGET ${target} PROPERTY INTERFACE_SOURCES "${sources}")
endfunction()
