# Language level, warnings, sanitizers and output folders for everything in the project.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 99)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

find_package(Threads REQUIRED)
add_compile_options(-pthread)  # everywhere alike, or precompiled headers would not fit where a library asks for it

# Sound samples are defined by plain IEEE arithmetic, so multiplications and additions are never fused.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -ffp-contract=off)

# GCC 12 reports overlapping copies inside its own std::string where there are none (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options(-Wno-restrict)
endif()

if(ZELK_WERROR)
    add_compile_options(-Werror)
endif()

if(ZELK_SANITIZE)
    add_compile_options(-fsanitize=${ZELK_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${ZELK_SANITIZE})
    if(ZELK_SANITIZE MATCHES "address")
        add_compile_definitions(_GLIBCXX_ASSERTIONS)
    endif()
    # Tracing every comparison of every cycle would leave the fuzzer a few runs a second.
    if(ZELK_SANITIZE MATCHES "fuzzer")
        add_compile_options(-fno-sanitize-coverage=trace-cmp,stack-depth)
    endif()
endif()
