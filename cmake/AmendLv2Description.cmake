# Amends the dsp.ttl that JUCE's LV2 helper wrote (see kelvo_amend_lv2_description).
# Run with -Dttl=FILE -Dplugin_class=CURIE -Dminor=N -Dmicro=N [-Dsidechain=SYMBOL=NAME|...] -P.
file(READ "${ttl}" text)
set(original "${text}")

# The plug-in's own "a lv2:Plugin" is the only one; ports and groups have other types.
string(REPLACE "\ta lv2:Plugin ;\n" "\ta lv2:Plugin , ${plugin_class} ;\n" text "${text}")
string(REPLACE "\t\tfoaf:mbox <> ;\n" "" text "${text}")
string(REGEX REPLACE "\tlv2:minorVersion [0-9]+ ;\n\tlv2:microVersion [0-9]+ ;\n"
       "\tlv2:minorVersion ${minor} ;\n\tlv2:microVersion ${micro} ;\n" text "${text}")

# The sidechain's ports: named for the user and marked, so that a host feeds them from its own
# sidechain input instead of from the track. JUCE names them "Audio In N" like the main ones.
set(expectations "a lv2:Plugin , ${plugin_class} ;" "lv2:minorVersion ${minor} ;" "lv2:microVersion ${micro} ;")
if(sidechain)
    string(REPLACE "|" ";" sidechain "${sidechain}")
    foreach(port IN LISTS sidechain)
        string(REGEX MATCH "^([a-z0-9_]+)=(.+)$" _ "${port}")
        set(symbol "${CMAKE_MATCH_1}")
        set(name "${CMAKE_MATCH_2}")
        string(REGEX REPLACE
               "(\t\tlv2:symbol \"${symbol}\" ;\n)\t\tlv2:name \"[^\"]*\" ;\n(\t\tpg:group [^\n]*\n)\t\tlv2:portProperty lv2:connectionOptional ;\n"
               "\\1\t\tlv2:name \"${name}\" ;\n\\2\t\tlv2:portProperty lv2:connectionOptional , lv2:isSideChain ;\n"
               text "${text}")
        list(APPEND expectations "lv2:symbol \"${symbol}\" ;\n\t\tlv2:name \"${name}\" ;")
    endforeach()
endif()

# Fail loudly if JUCE ever writes these lines differently.
foreach(expected IN LISTS expectations)
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${ttl}: cannot amend JUCE's description to hold '${expected}'")
    endif()
endforeach()
string(FIND "${text}" "mbox <>" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "${ttl}: cannot drop the empty maintainer address")
endif()

if(NOT text STREQUAL original)
    file(WRITE "${ttl}" "${text}")
endif()
