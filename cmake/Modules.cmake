# Every source folder is a static library of its own, so that its tests can link it. The two shared libraries are
# made of the same object files.

# zelk_precompile(<target> <header>...)
#
# Makes a target whose precompiled headers others reuse. Half of the compiler's time would otherwise go into reading
# the same ones again. A compiler cache does better without.
function(zelk_precompile target)
    file(CONFIGURE OUTPUT ${target}.cpp CONTENT "")
    add_library(${target} OBJECT ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
    target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()
if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()

set(ZELK_STANDARD_HEADERS <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <filesystem> <functional>
    <map> <memory> <mutex> <optional> <random> <span> <string> <thread> <unordered_map> <vector>)

# The libraries proper are built without, which shows that each file includes what it needs.
if(ZELK_SANITIZE)
    zelk_precompile(zelk_standard_headers ${ZELK_STANDARD_HEADERS})
endif()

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
    if(TARGET zelk_standard_headers)
        target_precompile_headers(${target} REUSE_FROM zelk_standard_headers)
    endif()
    foreach(library IN LISTS arg_INTO)
        if(TARGET ${library})
            string(TOUPPER "BUILDING_${library}" building)
            target_compile_definitions(${target} PRIVATE ${building})
            target_sources(${library} PRIVATE $<TARGET_OBJECTS:${target}>)
            target_link_libraries(${library} PRIVATE ${arg_LINKS})
        endif()
    endforeach()
endfunction()
