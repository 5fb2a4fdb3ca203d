/*
 * Keeps a vertex buffer, an index buffer and the vertex array that ties them together. The
 * constructor records the layout once; `upload` then replaces the contents of both buffers and
 * `draw` issues as many indices as the last upload brought. Both bind the vertex array themselves,
 * so they rely on no earlier binding.
 */
#include "platform/graphics/geometry.hpp"

#include <epoxy/gl.h>

namespace zelk::platform {
namespace {

GpuObject makeBuffer(GLenum target) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(target, name);
    return {name, [](GLuint old) { glDeleteBuffers(1, &old); }};
}

}  // namespace

Geometry::Geometry(size_t vertexSize, std::initializer_list<VertexAttribute> attributes) {
    GLuint name = 0;
    glGenVertexArrays(1, &name);
    layout_ = {name, [](GLuint old) { glDeleteVertexArrays(1, &old); }};
    // The vertex array must be bound before the buffers are made: it records the index buffer's
    // binding and the attributes set below.
    glBindVertexArray(name);
    vertices_ = makeBuffer(GL_ARRAY_BUFFER);
    indices_ = makeBuffer(GL_ELEMENT_ARRAY_BUFFER);

    GLuint location = 0;
    for (const VertexAttribute& attribute : attributes) {
        const bool isByte = attribute.type == VertexAttribute::Type::UnitByte;
        glEnableVertexAttribArray(location);
        // Each attribute also remembers the vertex buffer bound at this moment. `isByte` serves a
        // second time as the "normalized" argument, which turns a byte of 255 into 1.0.
        glVertexAttribPointer(location++, attribute.components, isByte ? GL_UNSIGNED_BYTE : GL_FLOAT, isByte,
                              static_cast<GLsizei>(vertexSize), reinterpret_cast<const void*>(attribute.offset));
    }
}

void Geometry::upload(std::span<const std::byte> vertices, std::span<const uint32_t> indices) {
    // This brings the index buffer back with it. The vertex buffer's binding is not part of a
    // vertex array, hence the separate bind.
    glBindVertexArray(layout_.name());
    glBindBuffer(GL_ARRAY_BUFFER, vertices_.name());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size()), vertices.data(), GL_DYNAMIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size_bytes()), indices.data(),
                 GL_DYNAMIC_DRAW);
    indexCount_ = indices.size();
}

void Geometry::draw() const {
    glBindVertexArray(layout_.name());
    // The null pointer is an offset of 0 into the bound index buffer. Before the first upload the
    // count is 0 and nothing is drawn.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount_), GL_UNSIGNED_INT, nullptr);
}

}  // namespace zelk::platform
