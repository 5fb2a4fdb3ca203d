/*
 * Builds a curved grid once, keeps the latest picture in a texture and draws the one with the
 * other. The vertex function serves both the mesh and the test of whether the edges lie outside
 * the view, so the two agree on the shape.
 */
#include "display/curved_screen.hpp"

#include <glm/geometric.hpp>

#include "display/shaders.hpp"

namespace zelk {
namespace {

using platform::Filter;
using platform::PixelFormat;

struct SimpleVertex {
    glm::vec3 position;
    glm::vec2 texCoord;
};

constexpr uint32_t kColumns = 41;
constexpr uint32_t kRows = 31;
constexpr glm::vec3 kBottomLeft{-0.3894f, -0.295f, -0.18f};
constexpr glm::vec2 kSize{0.7788f, 0.59f};
constexpr uint32_t kBlack = 0xFF000000;

/// The mesh bulges like a picture tube.
SimpleVertex vertexAt(uint32_t column, uint32_t row) {
    const glm::vec2 share = glm::vec2(column, row) / glm::vec2(kColumns, kRows);
    // The squared distance from the centre: 0 in the middle and 0.5 at share (0, 0), where the
    // point is drawn in by 3 percent and its z rises by 0.02.
    const float r = glm::dot(share - 0.5f, share - 0.5f);
    const glm::vec2 flat = glm::vec2(kBottomLeft) + share * kSize;
    return {{flat * (1 - 0.06f * r), kBottomLeft.z + 0.04f * r}, {share.x, 1 - share.y}};
}

}  // namespace

CurvedScreen::CurvedScreen()
    : program_(loadProgram("screen")),
      mesh_(sizeof(SimpleVertex), {{offsetof(SimpleVertex, position), 3}, {offsetof(SimpleVertex, texCoord), 2}}),
      texture_(PixelFormat::Bgra, 1, 1, Filter::Linear, &kBlack) {
    createScreenMesh();
}

void CurvedScreen::createScreenMesh() {
    std::vector<SimpleVertex> vertices;
    std::vector<uint32_t> indices;
    for (uint32_t row = 0; row < kRows; ++row) {
        for (uint32_t column = 0; column < kColumns; ++column) {
            vertices.push_back(vertexAt(column, row));
            // The first row and column have no neighbour below or to the left to form a cell with,
            // so they add only vertices.
            if (row == 0 || column == 0) continue;
            const uint32_t top = row * kColumns + column;
            const uint32_t bottom = top - kColumns;
            // Two triangles for each cell: at row 1, column 1, top is 42 and bottom is 1, giving
            // 0, 41, 1 and 1, 41, 42.
            indices.insert(indices.end(), {bottom - 1, top - 1, bottom, bottom, top - 1, top});
        }
    }
    mesh_.assign(vertices, indices);
}

void CurvedScreen::upload(const ScreenTextureBuffer& picture) {
    // The texture is replaced only when the size changes; otherwise its contents are overwritten
    // in place.
    if (picture.width() != texture_.width() || picture.height() != texture_.height()) {
        texture_ = {PixelFormat::Bgra, picture.width(), picture.height(), Filter::Linear};
    }
    texture_.update(0, 0, picture.width(), picture.height(), picture.GetData().data());
    frameNumber_ = picture.frameNumber;
}

uint64_t CurvedScreen::update(const ScreenTextureBuffer* picture) {
    if (picture && picture->frameNumber != frameNumber_) upload(*picture);
    return frameNumber_;
}

bool CurvedScreen::fillsView(const SceneTransform& transform) {
    const glm::mat4 toClipSpace = transform.toClipSpace() * transform.world();
    const auto liesBeyond = [&](uint32_t column, uint32_t row, glm::vec2 side) {
        const glm::vec4 point = toClipSpace * glm::vec4(vertexAt(column, row).position, 1);
        constexpr float kBulgeDepth = 0.02f;  // the middle must be in front of the viewer too
        // In clip space a point is off the left side when -x >= w. Without the test of w first, a
        // point behind the viewer, whose w is negative, could pass as well.
        return point.w > kBulgeDepth && glm::dot(glm::vec2(point), side) >= point.w;
    };
    for (uint32_t row = 0; row < kRows; ++row) {
        if (!liesBeyond(0, row, {-1, 0}) || !liesBeyond(kColumns - 1, row, {1, 0})) return false;
    }
    for (uint32_t column = 0; column < kColumns; ++column) {
        if (!liesBeyond(column, 0, {0, -1}) || !liesBeyond(column, kRows - 1, {0, 1})) return false;
    }
    return true;
}

void CurvedScreen::draw(const SceneTransform& transform) const {
    useInScene(program_, transform);
    texture_.bind();
    mesh_.draw();
}

}  // namespace zelk
