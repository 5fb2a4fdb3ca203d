/*
 * Uploads the picture that was filled in memory and draws it as two triangles; clear must come
 * first, since it makes the texture that flush updates.
 */
#include "display/debugger/pixel_canvas.hpp"

#include "display/shaders.hpp"
#include "platform/graphics/draw_state.hpp"

namespace zelk {

PixelCanvas::PixelCanvas() : program_(loadProgram("picture")), wholeTarget_(sizeof(glm::vec2), {{0, 2}}) {
    constexpr uint32_t kTriangles[] = {0, 1, 2, 0, 2, 3};
    wholeTarget_.assign(std::vector<glm::vec2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}, kTriangles);
}

void PixelCanvas::clear(int width, int height) {
    if (width != width_ || height != height_) {
        texture_.emplace(platform::PixelFormat::Rgba, width, height, platform::Filter::Nearest);
    }
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * height, brushes::kBlack);
}

Brush PixelCanvas::blend(Brush over, Brush under) {
    for (const auto channel : {&Brush::red, &Brush::green, &Brush::blue}) {
        // Half the divisor is added to round to nearest: 200 with alpha 100 over 50 sums to 27750,
        // or 108.8, and gives 109. The alpha of the lower pixel stays.
        const int sum = over.*channel * over.alpha + under.*channel * (kOpaque - over.alpha);
        under.*channel = static_cast<uint8_t>((sum + kOpaque / 2) / kOpaque);
    }
    return under;
}

void PixelCanvas::flush() {
    platform::setDrawState({});
    program_.use();
    texture_->update(0, 0, width_, height_, pixels_.data());
    wholeTarget_.draw();
}

}  // namespace zelk
