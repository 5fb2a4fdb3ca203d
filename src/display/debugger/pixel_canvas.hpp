#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "display/overlay_canvas.hpp"
#include "platform/graphics/texture.hpp"

namespace zelk {

/// Fills rectangles in memory, and hands the GPU one picture. For rectangles of a few pixels that is many times quicker
/// than drawing triangles without a graphics card. As there, a rectangle covers the pixels whose centres lie in it.
class PixelCanvas {
public:
    PixelCanvas();

    /// Starts a black picture.
    void clear(int width, int height);

    void fillRectangle(const Rect& rect, Brush brush) {
        const int left = firstPixelFrom(rect.left, width_);
        const int right = firstPixelFrom(rect.right, width_);
        const int bottom = firstPixelFrom(rect.bottom, height_);
        for (int y = firstPixelFrom(rect.top, height_); y < bottom; ++y) {
            Brush* const row = &pixels_[static_cast<size_t>(y) * width_];
            for (int x = left; x < right; ++x) row[x] = brush.alpha == kOpaque ? brush : blend(brush, row[x]);
        }
    }

    /// Covers the bound target with the picture.
    void flush();

private:
    static constexpr int kOpaque = 255;

    static int firstPixelFrom(float edge, int limit) {
        return static_cast<int>(std::clamp(edge + 0.499f, 0.0f, static_cast<float>(limit)));
    }
    static Brush blend(Brush over, Brush under);

    int width_ = 0;
    int height_ = 0;
    std::vector<Brush> pixels_;
    platform::Program program_;
    platform::Geometry wholeTarget_;
    std::optional<platform::Texture> texture_;
};

}  // namespace zelk
