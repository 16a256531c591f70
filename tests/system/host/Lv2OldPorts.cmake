# Reads the built plug-in's ports through lilv, as Ardour, Carla and jalv do when they reopen a
# project: hosts find a port again by its symbol, so every port of release 1.0.12 must still be
# there with its direction, type and optional connection, and the key input added since must be
# two audio inputs a host may leave unconnected, named for the user and marked as a sidechain,
# so that a host feeds them from its own sidechain input, not from the track. Run with
# -Dlv2info=PROGRAM -Duri=URI -P, with LV2_PATH set.
cmake_policy(SET CMP0057 NEW)
execute_process(COMMAND "${lv2info}" "${uri}" RESULT_VARIABLE status OUTPUT_VARIABLE description)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "lv2info cannot describe ${uri}")
endif()

# One list entry per port: "symbol direction type optional".
string(REPLACE ";" "," description "${description}")
string(REPLACE "\n\tPort " ";" blocks "${description}")
list(REMOVE_AT blocks 0)
set(ports "")
foreach(block IN LISTS blocks)
    string(REGEX MATCH "Symbol: +([A-Za-z0-9_]+)" _ "${block}")
    set(symbol "${CMAKE_MATCH_1}")
    string(REGEX MATCH "lv2core#(Input|Output)Port" _ "${block}")
    set(direction "${CMAKE_MATCH_1}")
    string(REGEX MATCH "#(Audio|Control|Atom|CV)Port" _ "${block}")
    set(type "${CMAKE_MATCH_1}")
    string(FIND "${block}" "lv2core#connectionOptional" optional)
    if(optional EQUAL -1)
        set(optional "required")
    else()
        set(optional "optional")
    endif()
    list(APPEND ports "${symbol} ${direction} ${type} ${optional}")
    string(REGEX MATCH "Name: +([^\n]+)" _ "${block}")
    set(name_${symbol} "${CMAKE_MATCH_1}")
    string(FIND "${block}" "lv2core#isSideChain" sidechain)
    set(sidechain_${symbol} ${sidechain})
endforeach()

# Release 1.0.12's ports, as its dsp.ttl describes them.
set(released
    "audio_in_1 Input Audio required" "audio_in_2 Input Audio required"
    "audio_out_1 Output Audio required" "audio_out_2 Output Audio required"
    "in Input Atom required" "out Output Atom required"
    "latency Output Control optional" "freeWheeling Input Control optional" "enabled Input Control optional")

foreach(port IN LISTS released)
    if(NOT port IN_LIST ports)
        string(REPLACE ";" "\n  " found "${ports}")
        message(FATAL_ERROR "the 1.0.12 port \"${port}\" is gone or changed; the bundle has:\n  ${found}")
    endif()
endforeach()

set(added ${ports})
list(REMOVE_ITEM added ${released})
list(FILTER added INCLUDE REGEX " Input Audio ")
list(LENGTH added count)
if(NOT count EQUAL 2)
    message(FATAL_ERROR "expected two key input ports beside the 1.0.12 ones, found: ${added}")
endif()
foreach(port IN LISTS added)
    if(NOT port MATCHES " optional$")
        message(FATAL_ERROR "the key input port \"${port}\" is not lv2:connectionOptional")
    endif()
endforeach()

# 1.1.0's key port symbols, so that its sessions reconnect, under the names a host shows.
foreach(port "audio_in_3=Key L" "audio_in_4=Key R")
    string(REGEX MATCH "^([^=]+)=(.+)$" _ "${port}")
    set(symbol "${CMAKE_MATCH_1}")
    if(NOT "${symbol} Input Audio optional" IN_LIST added)
        message(FATAL_ERROR "the key input has no port ${symbol}: ${added}")
    endif()
    if(NOT name_${symbol} STREQUAL CMAKE_MATCH_2)
        message(FATAL_ERROR "the key port ${symbol} is named \"${name_${symbol}}\", not \"${CMAKE_MATCH_2}\"")
    endif()
    if(sidechain_${symbol} EQUAL -1)
        message(FATAL_ERROR "the key port ${symbol} is not lv2:isSideChain")
    endif()
endforeach()
message(STATUS "every 1.0.12 port is there; key inputs: ${added}")
