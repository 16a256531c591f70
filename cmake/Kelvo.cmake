# Helpers shared by the plug-in, the tools and the tests.

set(KELVO_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# Every .cpp below the given folders, so new classes need no edit here.
function(kelvo_collect_sources out_var)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
        list(APPEND files ${found})
    endforeach()
    set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# One layer of the code: every .cpp below the given folders, compiled exactly as the plug-in's
# own sources (its JUCE settings, definitions, flags and visibility) into an object library that
# the plug-in's shared-code target holds. USES names the layers below it; a layer includes only
# their headers and its own (tests/system/structure checks the includes).
function(kelvo_add_layer layer plugin_target)
    cmake_parse_arguments(arg "" "" "FOLDERS;USES" ${ARGN})
    kelvo_collect_sources(sources ${arg_FOLDERS})
    add_library(${layer} OBJECT ${sources})
    target_include_directories(${layer}
        PRIVATE $<TARGET_PROPERTY:${plugin_target},INCLUDE_DIRECTORIES>
        INTERFACE "${CMAKE_CURRENT_SOURCE_DIR}")
    target_compile_definitions(${layer} PRIVATE $<TARGET_PROPERTY:${plugin_target},COMPILE_DEFINITIONS>)
    target_compile_options(${layer} PRIVATE $<TARGET_PROPERTY:${plugin_target},COMPILE_OPTIONS>)
    target_compile_features(${layer} PRIVATE cxx_std_17)
    set_target_properties(${layer} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        POSITION_INDEPENDENT_CODE ON)
    if(arg_USES)
        target_link_libraries(${layer} PUBLIC ${arg_USES})
    endif()
    target_link_libraries(${plugin_target} PRIVATE ${layer})
endfunction()

# Every layer library the table names (cmake/Layers.txt, which the structure test reads too),
# in the table's order: each gets the sources of its folders and, as USES, the libraries that
# its folders' rows name (directly or through one of their folders).
function(kelvo_add_layers plugin_target table)
    set(table_file "${CMAKE_CURRENT_SOURCE_DIR}/${table}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${table_file}")
    file(STRINGS "${table_file}" lines)
    set(libraries)

    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(line STREQUAL "" OR line MATCHES "^#")
            continue()
        endif()

        string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
        list(POP_FRONT fields folder library)
        set(library_of_${folder} "${library}")
        set(uses_of_${folder} ${fields})

        if(NOT library STREQUAL "-")
            list(APPEND folders_of_${library} ${folder})
            if(NOT library IN_LIST libraries)
                list(APPEND libraries ${library})
            endif()
        endif()
    endforeach()

    foreach(library IN LISTS libraries)
        set(uses)
        foreach(folder IN LISTS folders_of_${library})
            foreach(use IN LISTS uses_of_${folder})
                if(DEFINED library_of_${use})
                    set(used "${library_of_${use}}")
                elseif(use IN_LIST libraries)
                    set(used "${use}")
                else()
                    continue() # a single header
                endif()

                if(NOT used STREQUAL library AND NOT used STREQUAL "-" AND NOT used IN_LIST uses)
                    list(APPEND uses ${used})
                endif()
            endforeach()
        endforeach()

        kelvo_add_layer(${library} ${plugin_target} FOLDERS ${folders_of_${library}} USES ${uses})
    endforeach()
endfunction()

# Links a program against the whole plug-in (its shared-code static library: JUCE, the framework
# and the product) and compiles it with the same JUCE settings, so it runs exactly the code the
# host loads without compiling JUCE again.
function(kelvo_link_plugin target)
    target_link_libraries(${target} PRIVATE Ploom)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Ploom,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Ploom,COMPILE_DEFINITIONS>)
    target_compile_features(${target} PRIVATE cxx_std_17)
endfunction()

# The LV2 bundle folders a post-build step works on: the built bundle and, when JUCE copies the
# plug-in after the build (its own copy step runs first), the copy.
function(kelvo_lv2_bundles plugin_target out_var)
    set(lv2_target ${plugin_target}_LV2)
    get_target_property(bundle ${lv2_target} LIBRARY_OUTPUT_DIRECTORY)
    set(bundles "${bundle}")

    get_target_property(copies ${plugin_target} JUCE_COPY_PLUGIN_AFTER_BUILD)
    get_target_property(copy_dir ${lv2_target} JUCE_PLUGIN_COPY_DIR)
    if(copies AND copy_dir)
        get_filename_component(bundle_name "${bundle}" NAME)
        list(APPEND bundles "${copy_dir}/${bundle_name}")
    endif()

    set(${out_var} ${bundles} PARENT_SCOPE)
endfunction()

# JUCE 7.0.5 describes every effect as a bare lv2:Plugin, writes an empty maintainer address as
# "foaf:mbox <>" (which hosts read as the file's own address) and takes the LV2 version from the
# last two parts of the version text, so 1.0.12 would be minor version 0: LV2 reserves that, and
# odd minor or micro versions, for development builds. This amends dsp.ttl once JUCE's helper
# has written it: the given class is added, the empty address dropped, and version M.m.p gets
# minor version 2 * (100 * M + m) and micro version 2 * p (1.0.12 is 200.24): both even, the
# minor above zero, and growing with every release. SIDECHAIN names the sidechain's ports by
# symbol, each followed by the name a host shows for it; they are marked lv2:isSideChain.
function(kelvo_amend_lv2_description plugin_target)
    cmake_parse_arguments(arg "" "CLASS" "SIDECHAIN" ${ARGN})
    set(lv2_target ${plugin_target}_LV2)

    get_target_property(version ${plugin_target} JUCE_VERSION)
    if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" OR CMAKE_MATCH_2 GREATER_EQUAL 100)
        message(FATAL_ERROR "LV2 versions are derived from major.minor.patch with minor below 100, not '${version}'")
    endif()
    math(EXPR minor "2 * (100 * ${CMAKE_MATCH_1} + ${CMAKE_MATCH_2})")
    math(EXPR micro "2 * ${CMAKE_MATCH_3}")

    # symbol=name pairs, apart by "|": a list's ";" would split the command's argument.
    set(sidechain "")
    while(arg_SIDECHAIN)
        list(POP_FRONT arg_SIDECHAIN symbol name)
        if(sidechain)
            string(APPEND sidechain "|")
        endif()
        string(APPEND sidechain "${symbol}=${name}")
    endwhile()

    kelvo_lv2_bundles(${plugin_target} bundles)
    list(TRANSFORM bundles APPEND "/dsp.ttl" OUTPUT_VARIABLE files)

    foreach(file IN LISTS files)
        add_custom_command(TARGET ${lv2_target} POST_BUILD
            COMMAND "${CMAKE_COMMAND}" "-Dttl=$<GENEX_EVAL:${file}>" "-Dplugin_class=${arg_CLASS}"
                    "-Dminor=${minor}" "-Dmicro=${micro}" "-Dsidechain=${sidechain}"
                    -P "${KELVO_CMAKE_DIR}/AmendLv2Description.cmake"
            VERBATIM)
    endforeach()
endfunction()

# Runs `program <bundle folder>` once JUCE has written the LV2 bundle's description, on every
# bundle folder: the product's tool writes its factory presets into the bundle.
function(kelvo_add_lv2_presets plugin_target)
    cmake_parse_arguments(arg "" "PROGRAM" "" ${ARGN})
    set(lv2_target ${plugin_target}_LV2)
    add_dependencies(${lv2_target} ${arg_PROGRAM})

    kelvo_lv2_bundles(${plugin_target} bundles)

    foreach(folder IN LISTS bundles)
        add_custom_command(TARGET ${lv2_target} POST_BUILD
            COMMAND $<TARGET_FILE:${arg_PROGRAM}> "$<GENEX_EVAL:${folder}>"
            VERBATIM)
    endforeach()
endfunction()

# Runs `program <folder>` to write the VST3 preset files into
# <build>/vst3-presets/<vendor>/<plug-in name>/, the tree a VST3 preset folder holds
# (~/.vst3/presets, /usr/share/vst3/presets). KELVO_VST3_PRESETS_DIR names that tree's root.
function(kelvo_add_vst3_presets plugin_target)
    cmake_parse_arguments(arg "" "PROGRAM" "" ${ARGN})
    get_target_property(vendor ${plugin_target} JUCE_COMPANY_NAME)
    get_target_property(name ${plugin_target} JUCE_PLUGIN_NAME)
    set(root "${CMAKE_BINARY_DIR}/vst3-presets")
    # The stamp stays out of the tree, which is installed as it is.
    set(stamp "${CMAKE_BINARY_DIR}/vst3-presets.written")

    add_custom_command(OUTPUT "${stamp}"
        COMMAND $<TARGET_FILE:${arg_PROGRAM}> "${root}/${vendor}/${name}"
        COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
        DEPENDS ${arg_PROGRAM}
        VERBATIM)
    add_custom_target(${plugin_target}_VST3_presets ALL DEPENDS "${stamp}")
    set(KELVO_VST3_PRESETS_DIR "${root}" CACHE INTERNAL "The VST3 preset files' tree")
endfunction()

# The plug-in as a CLAP binary, "<product name>.clap" beside the other formats' artefacts, from
# the framework's own CLAP wrapper (JUCE 7 has none) around the plug-in's shared code. ID and
# FEATURES are the product's: the ID never changes once released.
function(kelvo_add_clap plugin_target)
    cmake_parse_arguments(arg "" "ID" "FEATURES" ${ARGN})
    set(clap_target ${plugin_target}_CLAP)
    kelvo_collect_sources(sources kelvo/formats/clapwrapper)
    add_library(${clap_target} MODULE ${sources})
    target_link_libraries(${clap_target} PRIVATE ${plugin_target})
    target_include_directories(${clap_target} PRIVATE $<TARGET_PROPERTY:${plugin_target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${clap_target} PRIVATE $<TARGET_PROPERTY:${plugin_target},COMPILE_DEFINITIONS>
        KELVO_CLAP_ID="${arg_ID}")
    string(JOIN "," features ${arg_FEATURES})
    target_compile_definitions(${clap_target} PRIVATE KELVO_CLAP_FEATURES="${features}")
    target_compile_features(${clap_target} PRIVATE cxx_std_17)

    get_target_property(product ${plugin_target} JUCE_PRODUCT_NAME)
    get_target_property(artefacts ${plugin_target} ARCHIVE_OUTPUT_DIRECTORY)
    set_target_properties(${clap_target} PROPERTIES
        PREFIX ""
        SUFFIX ".clap"
        OUTPUT_NAME "${product}"
        LIBRARY_OUTPUT_DIRECTORY "${artefacts}/CLAP"
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()
