/*
 * Builds a GLSL program from two shader texts with a common header, and sets its uniforms by name.
 * The constructor compiles both stages, links them and throws the driver's log as a ShaderError if
 * a step fails. Afterwards `use` has to come before the setters, because glUniform writes to
 * whichever program is current, while the location is looked up in this one.
 */
#include "platform/graphics/program.hpp"

#include <epoxy/gl.h>

#include <array>

namespace zelk::platform {
namespace {

using Log = std::array<char, 2048>;

GpuObject compile(GLenum stage, std::string_view header, std::string_view body) {
    GpuObject shader(glCreateShader(stage), [](GLuint old) { glDeleteShader(old); });
    const GLchar* texts[] = {header.data(), body.data()};
    // A string_view need not end in a zero byte, so the lengths are passed explicitly.
    const GLint lengths[] = {static_cast<GLint>(header.size()), static_cast<GLint>(body.size())};
    glShaderSource(shader.name(), 2, texts, lengths);
    glCompileShader(shader.name());

    GLint compiled = GL_FALSE;
    glGetShaderiv(shader.name(), GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        // A log longer than 2047 characters is cut to fit with its closing zero. The zeroed array
        // yields an empty message if the driver writes nothing.
        Log log{};
        glGetShaderInfoLog(shader.name(), log.size(), nullptr, log.data());
        throw ShaderError(log.data());
    }
    return shader;
}

}  // namespace

Program::Program(std::string_view header, std::string_view vertexShader, std::string_view fragmentShader)
    : program_(glCreateProgram(), [](GLuint old) { glDeleteProgram(old); }) {
    // Both shader objects go at the end of the constructor. While attached they are only marked
    // for deletion, and the driver frees them along with the program. After a throw, `program_` is
    // already a finished member and is released too.
    const GpuObject vertex = compile(GL_VERTEX_SHADER, header, vertexShader);
    const GpuObject fragment = compile(GL_FRAGMENT_SHADER, header, fragmentShader);
    glAttachShader(program_.name(), vertex.name());
    glAttachShader(program_.name(), fragment.name());
    glLinkProgram(program_.name());

    GLint linked = GL_FALSE;
    glGetProgramiv(program_.name(), GL_LINK_STATUS, &linked);
    if (!linked) {
        Log log{};
        glGetProgramInfoLog(program_.name(), log.size(), nullptr, log.data());
        throw ShaderError(log.data());
    }
}

void Program::use() const {
    glUseProgram(program_.name());
}

int Program::locate(const char* uniform) const {
    // The name is looked up at each call. For a uniform that does not exist or that the linker
    // dropped as unused the result is -1, which glUniform silently ignores.
    return glGetUniformLocation(program_.name(), uniform);
}

void Program::set(const char* uniform, float value) const {
    glUniform1f(locate(uniform), value);
}

void Program::set(const char* uniform, const glm::vec2& value) const {
    glUniform2f(locate(uniform), value.x, value.y);
}

void Program::set(const char* uniform, const glm::vec3& value) const {
    glUniform3f(locate(uniform), value.x, value.y, value.z);
}

void Program::set(const char* uniform, const glm::mat4& value) const {
    // GL_FALSE means no transposing: glm stores its matrices column by column, as OpenGL expects,
    // in 16 floats from this address on.
    glUniformMatrix4fv(locate(uniform), 1, GL_FALSE, &value[0][0]);
}

}  // namespace zelk::platform
