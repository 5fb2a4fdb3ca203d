#pragma once

#include <glm/ext/vector_uint4_sized.hpp>

#include "display/layers/pixel_grid.hpp"

namespace zelk {

struct VoxelVertex {
    glm::vec3 position;
    glm::u8vec4 colour;
};

/// Three indices make a triangle, which is clockwise from outside.
struct Triangles {
    std::vector<VoxelVertex> vertices;
    std::vector<uint32_t> indices;
};

/// The faces of a layer that can be seen. Like faces that adjoin are merged, so a plain area costs next to nothing.
struct LayerMesh {
    Triangles blocks;
    /// Over the empty pixels of the selection. Translucent, and so to be drawn after the blocks.
    Triangles veil;

    /// Replaces the faces. `pixels` are the layer's colour indices, with the top row first.
    void build(std::span<const uint8_t> pixels, const LayerLayout& layout, const LayerLook& look);
};

}  // namespace zelk
