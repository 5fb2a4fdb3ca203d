find_package(GTest REQUIRED)
include(GoogleTest)

find_program(ZELK_CC65 cc65 REQUIRED)
find_program(ZELK_CA65 ca65 REQUIRED)
find_program(ZELK_LD65 ld65 REQUIRED)

set(ZELK_PROGRAM_DIR ${PROJECT_BINARY_DIR}/programs)
file(MAKE_DIRECTORY ${ZELK_PROGRAM_DIR})

zelk_precompile(zelk_test_headers ${ZELK_STANDARD_HEADERS} <gmock/gmock.h> <gtest/gtest.h>)
target_link_libraries(zelk_test_headers PRIVATE GTest::gmock)
set_target_properties(zelk_test_headers PROPERTIES POSITION_INDEPENDENT_CODE OFF)

# zelk_add_test(<target> SOURCES <file>... USES <target>... [PROGRAMS <6502 program>...] [PROPERTIES <name value>...])
function(zelk_add_test target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES;PROGRAMS;PROPERTIES")
    add_executable(${target} ${arg_SOURCES})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/bin
        POSITION_INDEPENDENT_CODE OFF)
    target_precompile_headers(${target} REUSE_FROM zelk_test_headers)
    # With precompiled headers GCC 12 finds overruns inside its own std::string where there are none.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow)
    endif()
    target_link_libraries(${target} PRIVATE ${arg_USES} zelk_test_support GTest::gmock GTest::gtest_main)
    zelk_use_programs(${target} ${arg_PROGRAMS})
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
        PROPERTIES LABELS ${target} ${arg_PROPERTIES})
endfunction()

# zelk_use_programs(<target> <6502 program>...)
function(zelk_use_programs target)
    foreach(program IN LISTS ARGN)
        add_dependencies(${target} program_${program})
    endforeach()
endfunction()

# zelk_add_program(<file name> SOURCES <.s or .c file>... [SYSTEM <cc65 target, default none>] [LINK <ld65 argument>...])
#
# Builds a 6502 program, which tests and benchmarks find with programPath(). Without LINK the system's own linker
# configuration and library are used.
function(zelk_add_program name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "SYSTEM" "SOURCES;LINK")
    if(NOT arg_SYSTEM)
        set(arg_SYSTEM none)
    endif()
    if(NOT arg_LINK)
        set(arg_LINK -t ${arg_SYSTEM} ${arg_SYSTEM}.lib)
    endif()
    file(GLOB_RECURSE shared ${PROJECT_SOURCE_DIR}/tests/programs/*.inc ${PROJECT_SOURCE_DIR}/tests/programs/*.cfg)
    foreach(source IN LISTS arg_SOURCES)
        cmake_path(ABSOLUTE_PATH source)
        cmake_path(GET source STEM stem)
        set(base ${CMAKE_CURRENT_BINARY_DIR}/${name}.${stem})
        list(APPEND inputs ${source})
        if(source MATCHES "\\.c$")
            list(APPEND commands COMMAND ${ZELK_CC65} -t ${arg_SYSTEM} -O -o ${base}.s ${source})
            set(source ${base}.s)
        endif()
        list(APPEND commands
            COMMAND ${ZELK_CA65} -t ${arg_SYSTEM} -I ${PROJECT_SOURCE_DIR}/tests/programs -o ${base}.o ${source})
        list(APPEND objects ${base}.o)
    endforeach()
    add_custom_command(OUTPUT ${ZELK_PROGRAM_DIR}/${name}
        ${commands}
        COMMAND ${ZELK_LD65} -o ${ZELK_PROGRAM_DIR}/${name} ${objects} ${arg_LINK}
        DEPENDS ${inputs} ${shared}
        COMMENT "Building 6502 program ${name}"
        VERBATIM)
    add_custom_target(program_${name} DEPENDS ${ZELK_PROGRAM_DIR}/${name})
endfunction()
