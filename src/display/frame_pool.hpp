#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace zelk {

/// One frame on its way to the window: `Planes` pictures of one size, with packed rows and the top row first.
template <typename Pixel, int Planes>
class FrameBuffer {
public:
    FrameBuffer(int width, int height) : width_(width), height_(height), pixels_(planeSize() * Planes) {}

    int width() const { return width_; }
    int height() const { return height_; }

    std::span<Pixel> GetData(int plane = 0) { return std::span(pixels_).subspan(plane * planeSize(), planeSize()); }
    std::span<const Pixel> GetData(int plane = 0) const {
        return std::span(pixels_).subspan(plane * planeSize(), planeSize());
    }

    /// Counts the frames that a pool has queued, from 1, so that a view can tell whether it has seen this one.
    uint64_t frameNumber = 0;

private:
    size_t planeSize() const { return static_cast<size_t>(width_) * height_; }

    int width_;
    int height_;
    std::vector<Pixel> pixels_;
};

/// Carries frames from the emulation thread to the window thread. Five buffers go round: free, being filled, ready,
/// being drawn. The producer's wait for a free one is what paces the emulation to the display.
template <typename Buffer>
class FramePool {
public:
    using BufferRef = std::shared_ptr<Buffer>;

    static constexpr int kBufferCount = 5;
    static constexpr std::chrono::milliseconds kLongestWait{3000};

    /// Whether a frame of this size would be dropped only for want of a free buffer.
    bool isFull(int width, int height) const {
        const std::lock_guard lock(mutex_);
        return mustWait() && width == width_ && height == height_;
    }

    /// Returns when a buffer is free, the pool is suspended, the time is up, or `giveUp`, which is asked every few
    /// milliseconds, says so.
    void waitForFreeBuffer(const std::function<bool()>& giveUp) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + kLongestWait;
        std::unique_lock lock(mutex_);
        while (mustWait() && Clock::now() < deadline && !giveUp()) freed_.wait_for(lock, std::chrono::milliseconds(5));
    }

    /// The buffer to fill, or null when the frame must be dropped. A new size drops the frame and has the window
    /// thread rebuild the pool.
    BufferRef LockFillBuffer(int width, int height) {
        const std::lock_guard lock(mutex_);
        if (suspended_ || rebuildPending_) return nullptr;
        if (width != width_ || height != height_) {
            width_ = width;
            height_ = height;
            rebuildPending_ = true;
            return nullptr;
        }
        if (free_.empty()) return nullptr;
        return fillBuffer_ = takeOldest(free_);
    }

    /// Queues the filled buffer, unless the pool has been rebuilt since it was handed out.
    void UnlockFillBuffer(const BufferRef& buffer) {
        const std::lock_guard lock(mutex_);
        if (buffer && buffer == fillBuffer_) {
            buffer->frameNumber = ++framesQueued_;
            ready_.push_front(buffer);
        }
        fillBuffer_ = nullptr;
    }

    /// The oldest frame that is ready, which sets `newFrame`; else the one given last time; null before the first
    /// frame of a size.
    BufferRef GetRenderBuffer(bool& newFrame) {
        const std::lock_guard lock(mutex_);
        if (rebuildPending_) {
            rebuildBuffers();
        } else if (!ready_.empty()) {
            if (renderBuffer_) free_.push_front(renderBuffer_);
            renderBuffer_ = takeOldest(ready_);
            newFrame = true;
            freed_.notify_all();
        }
        return renderBuffer_;
    }

    /// A suspended pool takes no frames and keeps no producer waiting.
    void setSuspended(bool suspended) {
        const std::lock_guard lock(mutex_);
        suspended_ = suspended;
        freed_.notify_all();
    }

private:
    static BufferRef takeOldest(std::deque<BufferRef>& buffers) {
        BufferRef oldest = std::move(buffers.back());
        buffers.pop_back();
        return oldest;
    }

    bool mustWait() const { return free_.empty() && !rebuildPending_ && !suspended_; }

    void rebuildBuffers() {
        rebuildPending_ = false;
        free_.clear();
        ready_.clear();
        fillBuffer_ = renderBuffer_ = nullptr;
        for (int i = 0; i < kBufferCount; ++i) free_.push_back(std::make_shared<Buffer>(width_, height_));
        freed_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::deque<BufferRef> free_;
    std::deque<BufferRef> ready_;
    BufferRef fillBuffer_;
    BufferRef renderBuffer_;
    uint64_t framesQueued_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool rebuildPending_ = false;
    bool suspended_ = false;
};

constexpr int kLayerCount = 4;
constexpr int kLayerWidth = 400;
constexpr int kLayerHeight = 250;

/// The colour index that stands for nothing in a layer.
constexpr uint8_t kNoLayerPixel = 16;

/// A picture of 0xAARRGGBB pixels.
using ScreenTextureBuffer = FrameBuffer<uint32_t, 1>;
using ScreenTextureManager = FramePool<ScreenTextureBuffer>;

/// The colour indices of the four layers, back to front.
using LayerTextureBuffer = FrameBuffer<uint8_t, kLayerCount>;
using LayerTextureManager = FramePool<LayerTextureBuffer>;

struct TraceSnapshot;

/// What the pools hold for one turn of the window's loop. Either may be null.
struct Frames {
    std::shared_ptr<const ScreenTextureBuffer> picture;
    std::shared_ptr<const LayerTextureBuffer> layers;
    bool isNew = false;
    const TraceSnapshot* trace = nullptr;  ///< Only in the debugger view.
};

}  // namespace zelk
