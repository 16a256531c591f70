# Reads the built plug-in's description through lilv, as hosts that keep only the newest of
# several installed versions do, and checks that it is presented as a release: LV2 marks minor
# version 0, and any odd minor or micro version, as a development build.
# Run with -Dlv2info=PROGRAM -Duri=URI -Dout=FILE -P, with LV2_PATH set.
file(REMOVE "${out}") # lv2info appends
execute_process(COMMAND "${lv2info}" -p "${out}" "${uri}" RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS "${out}")
    message(FATAL_ERROR "lv2info cannot describe ${uri}")
endif()

file(READ "${out}" description)
foreach(part minor micro)
    if(NOT description MATCHES "lv2:${part}Version ([0-9]+) ;")
        message(FATAL_ERROR "no lv2:${part}Version in the description")
    endif()
    set(${part} ${CMAKE_MATCH_1})
    math(EXPR odd "${CMAKE_MATCH_1} % 2")
    if(odd)
        message(FATAL_ERROR "lv2:${part}Version ${CMAKE_MATCH_1} is odd: hosts take it for a development build")
    endif()
endforeach()
if(minor EQUAL 0)
    message(FATAL_ERROR "lv2:minorVersion 0 marks an unstable development build")
endif()
message(STATUS "LV2 version ${minor}.${micro}")
