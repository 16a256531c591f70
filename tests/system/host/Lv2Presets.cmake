# Lists the built plug-in's presets through lilv, as Ardour, Carla and jalv find them for their
# preset menus: every factory preset, and nothing else (JUCE's placeholder "Default", which set
# nothing, is gone). Run with -Dlv2info=PROGRAM -Duri=URI -P, with LV2_PATH set.
execute_process(COMMAND "${lv2info}" "${uri}" RESULT_VARIABLE status OUTPUT_VARIABLE description)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "lv2info cannot describe ${uri}")
endif()

string(FIND "${description}" "Presets:" at)
if(at EQUAL -1)
    message(FATAL_ERROR "lv2info lists no presets")
endif()
string(SUBSTRING "${description}" ${at} -1 presets)

# One line per preset, up to the first port.
string(FIND "${presets}" "\tPort 0:" at)
string(SUBSTRING "${presets}" 0 ${at} presets)
string(REGEX MATCHALL "\n\t+[^\n\t][^\n]*" lines "${presets}")
list(TRANSFORM lines STRIP)

set(factory "Punchier Kick" "Snare Crack" "Tighter Room" "Fat Sustain" "Hi-Hat Tighten" "Tom Boom" "Soften Picking"
            "Bass Definition" "Soften Plosives" "Acoustic Pluck" "Bass Sustain Lift" "Mix Bus Punch" "Swell Pad"
            "Snare Without Hats" "Kick-Led Bus" "Hi-Hat Focus")
set(listed ${lines})
list(SORT listed)
set(expected ${factory})
list(SORT expected)
if(NOT listed STREQUAL expected)
    string(REPLACE ";" ", " listed "${listed}")
    message(FATAL_ERROR "lv2info lists the presets: ${listed}")
endif()
message(STATUS "the factory presets and nothing else are listed")
