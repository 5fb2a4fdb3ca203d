#include "display/frame_hand_over.hpp"

#include <algorithm>

namespace zelk {
namespace {

/// The planes are this far apart however many lines a frame has.
constexpr size_t kPlaneSize = 520 * 312;

// Where the layers' part of a plane begins.
constexpr int kFirstLayerLine = 31;
constexpr int kFirstLayerColumn = 86;

/// Several periods of the clock. A machine that ends no frame for so long stands, or as good as.
constexpr std::chrono::milliseconds kLongestPause{500};

}  // namespace

template <typename Buffer>
void FrameHandOver::handOver(FramePool<Buffer>& pool, int width, int height, const std::function<void(Buffer&)>& fill) {
    if (pool.isFull(width, height)) {
        producerWaits_ = true;
        {
            const ZelkRuntime::MachineRelease release;
            pool.waitForFreeBuffer(ZelkRuntime::MachineRelease::cancelled);
        }
        producerWaits_ = false;
        lastSignOfLife_ = Clock::now();
    }
    if (const auto buffer = pool.LockFillBuffer(width, height)) {
        fill(*buffer);
        pool.UnlockFillBuffer(buffer);
    }
}

bool FrameHandOver::framesFlow() const {
    return producerWaits_ || Clock::now() - lastSignOfLife_ < kLongestPause;
}

void FrameHandOver::setViewMode(ViewModes mode) {
    pictures_.setSuspended(mode == ViewModes::None || showsLayers(mode));
    layers_.setSuspended(!showsLayers(mode));
}

void FrameHandOver::FrameEnd(int width, int lines, int stride, const uint8_t* planes) {
    lastSignOfLife_ = Clock::now();
    if (++framesEnded_ % 2 != 0) return;  // the layers get every other frame

    // An NTSC frame ends before the layers do, and its planes hold nothing of use below its last line.
    const int rows = std::clamp(lines - kFirstLayerLine, 0, kLayerHeight);
    handOver<LayerTextureBuffer>(layers_, kLayerWidth, kLayerHeight, [&](LayerTextureBuffer& buffer) {
        for (int layer = 0; layer < kLayerCount; ++layer) {
            const uint8_t* source = planes + layer * kPlaneSize + kFirstLayerLine * stride + kFirstLayerColumn;
            for (int row = 0; row < rows; ++row) {
                std::copy_n(source + row * stride, std::min(width, kLayerWidth),
                            buffer.GetData(layer).begin() + row * kLayerWidth);
            }
            std::ranges::fill(buffer.GetData(layer).subspan(rows * kLayerWidth), kNoLayerPixel);
        }
    });
}

void FrameHandOver::FrameEnd(int width, int lines, const uint32_t* pixels) {
    traces_.UpdateDiagnostics();
    if (width <= 0 || lines <= 0) return;
    handOver<ScreenTextureBuffer>(pictures_, width, lines, [&](ScreenTextureBuffer& buffer) {
        std::copy_n(pixels, buffer.GetData().size(), buffer.GetData().begin());
    });
}

Frames FrameHandOver::takeFrames(bool withLayers) {
    Frames frames;
    if (withLayers) frames.layers = layers_.GetRenderBuffer(frames.isNew);
    frames.picture = pictures_.GetRenderBuffer(frames.isNew);
    frames.trace = traces_.take();
    return frames;
}

}  // namespace zelk
