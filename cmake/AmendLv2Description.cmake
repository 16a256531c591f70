# Amends the dsp.ttl that JUCE's LV2 helper wrote (see kelvo_amend_lv2_description).
# Run with -Dttl=FILE -Dplugin_class=CURIE -Dminor=N -Dmicro=N -P.
file(READ "${ttl}" text)
set(original "${text}")

# The plug-in's own "a lv2:Plugin" is the only one; ports and groups have other types.
string(REPLACE "\ta lv2:Plugin ;\n" "\ta lv2:Plugin , ${plugin_class} ;\n" text "${text}")
string(REPLACE "\t\tfoaf:mbox <> ;\n" "" text "${text}")
string(REGEX REPLACE "\tlv2:minorVersion [0-9]+ ;\n\tlv2:microVersion [0-9]+ ;\n"
       "\tlv2:minorVersion ${minor} ;\n\tlv2:microVersion ${micro} ;\n" text "${text}")

# Fail loudly if JUCE ever writes these lines differently.
foreach(expected "a lv2:Plugin , ${plugin_class} ;" "lv2:minorVersion ${minor} ;" "lv2:microVersion ${micro} ;")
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
