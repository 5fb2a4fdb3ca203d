#pragma once

#include "display/debugger/trace_hand_over.hpp"
#include "display/frame_pool.hpp"
#include "display/view_mode.hpp"
#include "zelk/runtime.hpp"

namespace zelk {

/// Takes the machine's frames on the emulation thread and keeps them for the window thread.
class FrameHandOver final : public ZelkRuntime::IFrameSink {
public:
    FrameHandOver() { setViewMode(ViewModes::None); }

    /// Only the kind of frame that the view shows is taken. A producer that waits with the other kind goes on.
    void setViewMode(ViewModes mode);

    void FrameEnd(int width, int lines, int stride, const uint8_t* planes) override;
    void FrameEnd(int width, int lines, const uint32_t* pixels) override;

    /// What to draw in this turn of the window's loop.
    Frames takeFrames(bool withLayers);

    TraceHandOver& traces() { return traces_; }

    // These two tell how the machine gets on, whatever the view. They need the machine lock.
    uint64_t framesEnded() const { return framesEnded_; }
    bool framesFlow() const;

private:
    using Clock = std::chrono::steady_clock;

    template <typename Buffer>
    void handOver(FramePool<Buffer>& pool, int width, int height, const std::function<void(Buffer&)>& fill);

    TraceHandOver traces_;
    ScreenTextureManager pictures_;
    LayerTextureManager layers_;
    uint64_t framesEnded_ = 0;
    Clock::time_point lastSignOfLife_;
    bool producerWaits_ = false;
};

}  // namespace zelk
