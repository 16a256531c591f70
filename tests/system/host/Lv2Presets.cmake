# Lists the built plug-in's presets through lilv, as Ardour, Carla and jalv find them for their
# preset menus, and checks that every factory preset is there beside JUCE's own "Default".
# Run with -Dlv2info=PROGRAM -Duri=URI -P, with LV2_PATH set.
execute_process(COMMAND "${lv2info}" "${uri}" RESULT_VARIABLE status OUTPUT_VARIABLE description)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "lv2info cannot describe ${uri}")
endif()

string(FIND "${description}" "Presets:" at)
if(at EQUAL -1)
    message(FATAL_ERROR "lv2info lists no presets")
endif()
string(SUBSTRING "${description}" ${at} -1 presets)

foreach(name "Default" "Punchier Kick" "Snare Crack" "Tighter Room" "Fat Sustain" "Hi-Hat Tighten" "Tom Boom"
             "Soften Picking" "Bass Definition" "Soften Plosives" "Acoustic Pluck" "Bass Sustain Lift" "Mix Bus Punch"
             "Swell Pad")
    string(FIND "${presets}" "${name}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "lv2info does not list the preset \"${name}\"")
    endif()
endforeach()
message(STATUS "every factory preset is listed")
