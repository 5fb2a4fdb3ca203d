/*
 * Loads shader sources from the program's resources, builds them into programs and sets the
 * transform that scene shaders share.
 */
#include "display/shaders.hpp"

#include <string>

#include "host/resources.hpp"

namespace zelk {
namespace {

std::string_view shaderText(std::string_view name, std::string_view extension) {
    const std::string path = "shaders/" + std::string(name) + std::string(extension);
    const auto text = findResource(path);
    // Reported as a ShaderError, so callers meet one kind of exception for a missing source and
    // for one that fails to build.
    if (!text) throw platform::ShaderError(path + " is missing");
    return *text;
}

}  // namespace

platform::Program loadProgram(std::string_view name) {
    return {shaderText("common", ".glsl"), shaderText(name, ".vert"), shaderText(name, ".frag")};
}

void useInScene(const platform::Program& program, const SceneTransform& transform) {
    program.use();
    program.set("world", transform.world());
    program.set("viewProjection", transform.toClipSpace());
}

}  // namespace zelk
