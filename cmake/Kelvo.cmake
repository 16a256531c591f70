# Helpers shared by the plug-in, the tools and the tests.

# Every .cpp below the given folders, so new classes need no edit here.
function(kelvo_collect_sources out_var)
    set(files)
    foreach(dir IN LISTS ARGN)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
        list(APPEND files ${found})
    endforeach()
    set(${out_var} ${files} PARENT_SCOPE)
endfunction()

# Links a program against the plug-in's static library and compiles it with the same JUCE
# settings, so it sees exactly the code the host loads without compiling JUCE again.
function(kelvo_link_core target)
    target_link_libraries(${target} PRIVATE Ploom)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Ploom,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Ploom,COMPILE_DEFINITIONS>)
    target_compile_features(${target} PRIVATE cxx_std_17)
endfunction()
