#pragma once

#include "platform/graphics/gpu_object.hpp"

namespace zelk::platform {

/// The bytes of one texel, in memory order.
enum class PixelFormat { Rgba, Bgra, Red };

enum class Filter {
    Nearest,
    Linear,
    Mipmapped,  ///< Linear, over seven levels that follow every update.
};

/// A picture for shaders to sample. Coordinate (0, 0) is the first texel given; beyond 0 to 1 it is mirrored.
class Texture {
public:
    /// Rows are packed. Without `pixels` the content is undefined until it is updated.
    Texture(PixelFormat format, int width, int height, Filter filter, const void* pixels = nullptr);

    int width() const { return width_; }
    int height() const { return height_; }

    void update(int x, int y, int width, int height, const void* pixels);

    /// Makes this the texture that shaders sample.
    void bind() const;

private:
    GpuObject texture_;
    PixelFormat format_;
    Filter filter_;
    int width_;
    int height_;
};

}  // namespace zelk::platform
