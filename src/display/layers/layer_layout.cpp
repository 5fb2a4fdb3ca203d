/*
 * Works out where the blocks of a layer stand and which group each pixel belongs to. A `Surface`
 * boils a group's scales, rotation and shift down to a few factors, from which any point is
 * computed on demand. `LayerLayout` starts with surface 0 for the whole layer, then lets groups
 * claim their rectangles in turn, and a later claim overrides an earlier one.
 */
#include "display/layers/layer_layout.hpp"

#include <algorithm>
#include <glm/common.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

namespace zelk {
namespace {

/// The column and row, transposition included, that lie at the origin of the scene.
constexpr float kSceneCentre = 500;

glm::mat3 rotationOf(const LayerTransformGroup& group) {
    // Applied to a point from the last to the first.
    glm::mat4 turn(1);
    // The x rotation therefore acts first. With xRot and zRot at 90, (0, 1, 0) goes to (0, 0, 1);
    // the other way round it would go to (-1, 0, 0).
    turn = glm::rotate(turn, glm::radians(static_cast<float>(group.zRot)), {0, 0, 1});
    turn = glm::rotate(turn, glm::radians(static_cast<float>(group.yRot)), {0, 1, 0});
    return glm::rotate(turn, glm::radians(static_cast<float>(group.xRot)), {1, 0, 0});
}

}  // namespace

Surface::Surface(const LayerTransformGroup& group) : thickness_(static_cast<float>(group.zExpand)) {
    const PixelRect& rect = group.rect;
    const glm::ivec2 span(rect.right - rect.left, rect.top - rect.bottom);
    const glm::ivec2 half = span / 2;
    centrePixel_ = glm::ivec2(rect.left, rect.bottom) + half;

    const glm::vec2 firstScale(group.xScale1, group.yScale1);
    const glm::vec2 lastScale(group.xScale2, group.yScale2);
    // The width changes from row to row and the height from column to column, hence the crossed
    // spans. With xScale1 1, xScale2 2 and rows 0 to 4, the step is 0.25 and the centre scale 1.5.
    // A single row has span 0, which must not divide.
    scaleStep_ = (lastScale - firstScale) / glm::vec2(std::max(span.y, 1), std::max(span.x, 1));
    centreScale_ = firstScale + scaleStep_ * glm::vec2(half.y, half.x);

    // The group turns about the middle of its bounding box, which its four corners decide.
    glm::vec2 lowest = stretched({rect.left, rect.bottom});
    glm::vec2 highest = lowest;
    for (const int x : {rect.left, rect.right + 1}) {
        for (const int y : {rect.bottom, rect.top + 1}) {
            lowest = glm::min(lowest, stretched({x, y}));
            highest = glm::max(highest, stretched({x, y}));
        }
    }
    const glm::vec3 pivot = glm::vec3(lowest + highest, thickness_) / 2.0f;

    const glm::vec3 centre(centrePixel_ + glm::vec2(group.xTranspose, group.yTranspose) - kSceneCentre,
                           group.zTranspose);
    const glm::mat3 rotation = rotationOf(group);
    // Turning about the pivot leaves it in place; without rotation the two pivot terms cancel out.
    origin_ = (centre + pivot - rotation * pivot) * s_vicPixelSize;
    axes_ = rotation * s_vicPixelSize;
}

void LayerLayout::buildCubeVertices(const LayerTransformGroup& wholeLayer) {
    surfaces_.assign(1, Surface(wholeLayer));
    owners_.assign(size_t{kLayerWidth} * kLayerHeight, 0);
    ++revision_;
}

void LayerLayout::transformGroup(int index, const LayerTransformGroup& group) {
    const auto id = static_cast<SurfaceId>(index + 1);
    if (id < surfaces_.size()) {
        surfaces_[id] = Surface(group);
    } else {
        // Lands at `id` only if the groups before it are there.
        surfaces_.emplace_back(group);
    }

    const PixelRect& rect = group.rect;
    for (int row = rect.bottom; row <= rect.top; ++row) {
        const auto first = owners_.begin() + row * kLayerWidth;
        // Pixels of the group's former rectangle are not given back, so one that shrinks or moves
        // needs `buildCubeVertices` first.
        std::fill(first + rect.left, first + rect.right + 1, id);
    }
    ++revision_;
}

}  // namespace zelk
