# Every source folder is a static library of its own, so that its tests can link it. The two shared libraries are
# made of the same object files.

# zelk_add_library(<target> <exported name>)
function(zelk_add_library target exportName)
    add_library(${target} SHARED)
    add_library(zelk::${exportName} ALIAS ${target})
    set_target_properties(${target} PROPERTIES
        EXPORT_NAME ${exportName}
        LINKER_LANGUAGE CXX
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR})
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_link_libraries(${target} PRIVATE Threads::Threads)
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT ZELK_SANITIZE)
        target_link_options(${target} PRIVATE
            LINKER:--no-undefined,--as-needed,--version-script=${PROJECT_SOURCE_DIR}/cmake/exports.map)
    endif()
endfunction()

# zelk_add_module(<target> INTO <shared library>... SOURCES <file>... [USES <module>...] [LINKS <library>...])
#
# USES names the project's own targets that the folder includes, LINKS the third-party libraries.
function(zelk_add_module target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "INTO;SOURCES;USES;LINKS")
    add_library(${target} STATIC ${arg_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
    target_link_libraries(${target} PUBLIC ${arg_USES} ${arg_LINKS} Threads::Threads)
    foreach(library IN LISTS arg_INTO)
        if(TARGET ${library})
            string(TOUPPER "BUILDING_${library}" building)
            target_compile_definitions(${target} PRIVATE ${building})
            target_sources(${library} PRIVATE $<TARGET_OBJECTS:${target}>)
            target_link_libraries(${library} PRIVATE ${arg_LINKS})
        endif()
    endforeach()
endfunction()
