#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string_view>

#include "platform/graphics/gpu_object.hpp"

namespace zelk::platform {

/// `what()` is the compiler's or the linker's text.
class ShaderError : public GraphicsError {
public:
    using GraphicsError::GraphicsError;
};

/// A vertex shader and a fragment shader.
class Program {
public:
    /// `header` goes in front of both texts. Throws ShaderError.
    Program(std::string_view header, std::string_view vertexShader, std::string_view fragmentShader);

    /// Draws with this program from now on. The setters need it to be in use.
    void use() const;

    void set(const char* uniform, float value) const;
    void set(const char* uniform, const glm::vec2& value) const;
    void set(const char* uniform, const glm::vec3& value) const;
    void set(const char* uniform, const glm::mat4& value) const;

private:
    int locate(const char* uniform) const;

    GpuObject program_;
};

}  // namespace zelk::platform
