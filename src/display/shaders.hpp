#pragma once

#include <string_view>

#include "display/projection.hpp"
#include "platform/graphics/program.hpp"

namespace zelk {

/// Builds resources/shaders/NAME.vert and NAME.frag, each behind common.glsl. Throws platform::ShaderError.
platform::Program loadProgram(std::string_view name);

/// Puts a program to use for drawing in the scene.
void useInScene(const platform::Program& program, const SceneTransform& transform);

}  // namespace zelk
