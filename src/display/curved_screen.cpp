#include "display/curved_screen.hpp"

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
            const glm::vec2 share = glm::vec2(column, row) / glm::vec2(kColumns, kRows);
            vertices.push_back({kBottomLeft + glm::vec3(share * kSize, 0), {share.x, 1 - share.y}});
            if (row == 0 || column == 0) continue;
            const uint32_t top = row * kColumns + column;
            const uint32_t bottom = top - kColumns;
            indices.insert(indices.end(), {bottom - 1, top - 1, bottom, bottom, top - 1, top});
        }
    }
    mesh_.assign(vertices, indices);
}

void CurvedScreen::upload(const ScreenTextureBuffer& picture) {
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

void CurvedScreen::draw(const SceneTransform& transform) const {
    useInScene(program_, transform);
    texture_.bind();
    mesh_.draw();
}

}  // namespace zelk
