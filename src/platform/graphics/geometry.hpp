#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/graphics/gpu_object.hpp"

namespace zelk::platform {

/// One member of a vertex.
struct VertexAttribute {
    enum class Type {
        Float,
        UnitByte,  ///< A byte that the shader reads as 0 to 1.
    };

    size_t offset;
    int components;
    Type type = Type::Float;
};

/// A list of triangles on the GPU.
class Geometry {
public:
    /// The attributes get the shader locations 0, 1, 2 and so on.
    Geometry(size_t vertexSize, std::initializer_list<VertexAttribute> attributes);

    /// Replaces the triangles. Each three indices make one.
    template <typename Vertex>
    void assign(const std::vector<Vertex>& vertices, std::span<const uint32_t> indices) {
        upload(std::as_bytes(std::span(vertices)), indices);
    }

    void draw() const;

private:
    void upload(std::span<const std::byte> vertices, std::span<const uint32_t> indices);

    GpuObject layout_;
    GpuObject vertices_;
    GpuObject indices_;
    size_t indexCount_ = 0;
};

}  // namespace zelk::platform
