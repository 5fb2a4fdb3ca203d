#pragma once

#include <cstdint>
#include <span>

#include "platform/graphics/gpu_object.hpp"

namespace zelk::platform {

/// A picture to draw into.
class RenderTarget {
public:
    enum class Kind {
        Flat,
        Multisampled,  ///< Four samples a pixel, with depth.
    };

    /// Where the window shows a picture. Only a stereo window has a left and a right buffer.
    enum class BackBuffer { Mono, Left, Right };

    /// Throws GraphicsError.
    RenderTarget(int width, int height, Kind kind);

    int width() const { return width_; }
    int height() const { return height_; }

    /// Draws into the whole of this target from now on.
    void bind() const;

    /// Binds the target and makes it black and empty.
    void clear() const;

    /// Copies the picture into a flat target of the same size, averaging the samples of each pixel.
    void resolveInto(const RenderTarget& target) const;

    /// Stretches a flat target over a window of that size, where the next swap shows it.
    void copyToWindow(BackBuffer buffer, int width, int height) const;

    /// Reads a flat target into `width() * height()` pixels of 0xAARRGGBB, top row first.
    void readPixels(std::span<uint32_t> pixels) const;

private:
    GpuObject attach(unsigned attachment, unsigned format, int samples) const;
    void copyToBoundTarget(int width, int height) const;

    int width_;
    int height_;
    GpuObject colour_;
    GpuObject depth_;
    GpuObject framebuffer_;
};

}  // namespace zelk::platform
