# cmake -DFOLDER=<folder> -DNAMES=<file>,<file>... -DOUTPUT=<source file> -P EmbedResources.cmake
#
# Writes the definition of findResource() with the contents of the named files.

string(REPLACE "," ";" names "${NAMES}")
string(REPEAT "...." 28 oneLine)

set(text "#include \"host/resources.hpp\"\n\nstd::optional<std::string_view> zelk::findResource(std::string_view name) {\n")
foreach(name IN LISTS names)
    file(SIZE ${FOLDER}/${name} size)
    file(READ ${FOLDER}/${name} bytes HEX)
    string(REGEX REPLACE "(..)" "\\\\x\\1" bytes "${bytes}")
    string(REGEX REPLACE "(${oneLine})" "\\1\"\n        \"" bytes "${bytes}")
    string(APPEND text "    if (name == \"${name}\") return std::string_view(\n        \"${bytes}\", ${size});\n")
endforeach()
file(WRITE ${OUTPUT} "${text}    return std::nullopt;\n}\n")
