#pragma once

#include <cstdint>
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <span>
#include <vector>

#include "display/layers/transform_group.hpp"

namespace zelk {

/// The edge of an unscaled block, in units of the scene.
constexpr float s_vicPixelSize = 0.005f;

/// Where the blocks of one group stand in the scene.
///
/// Points are given on the layer's grid, where pixel (c, r) reaches from (c, r) to (c + 1, r + 1). Rows and columns
/// stay straight under any scale, so a run of blocks is exactly the shape between its corners.
class Surface {
public:
    explicit Surface(const LayerTransformGroup& group);

    /// The point of the scene that lies `depth` blocks behind the front face.
    glm::vec3 at(glm::vec2 point, float depth = 0) const {
        return origin_ + axes_ * glm::vec3(stretched(point), depth);
    }

    /// From the front face to the back, in blocks.
    float thickness() const { return thickness_; }

private:
    /// In blocks from the centre pixel.
    glm::vec2 stretched(glm::vec2 point) const {
        const glm::vec2 offset = point - centrePixel_;
        return offset * (centreScale_ + scaleStep_ * glm::vec2(offset.y, offset.x));
    }

    glm::vec2 centrePixel_;
    glm::vec2 centreScale_;
    glm::vec2 scaleStep_;  ///< Of the width for each row, and of the height for each column.
    float thickness_;
    glm::vec3 origin_;
    glm::mat3 axes_;
};

/// The place of every block of a layer: a few surfaces, and for each pixel the one that it belongs to. Neighbours hang
/// together exactly when they belong to the same surface.
class LayerLayout {
public:
    using SurfaceId = uint16_t;

    /// Starts afresh, with the whole layer on one surface.
    void buildCubeVertices(const LayerTransformGroup& wholeLayer);

    /// Places the group of that index and gives it all pixels of its rectangle. The groups before it have been placed.
    void transformGroup(int index, const LayerTransformGroup& group);

    const Surface& surface(SurfaceId id) const { return surfaces_[id]; }

    /// Row 0 is the bottom one.
    std::span<const SurfaceId> surfacesOfRow(int row) const {
        return std::span(owners_).subspan(static_cast<size_t>(row) * kLayerWidth, kLayerWidth);
    }

    /// Grows with every change.
    uint64_t revision() const { return revision_; }

private:
    std::vector<Surface> surfaces_;
    std::vector<SurfaceId> owners_;
    uint64_t revision_ = 0;
};

}  // namespace zelk
