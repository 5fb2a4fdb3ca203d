/*
 * Hands a window's finished pictures and the played audio to the encoder. A start resets the count
 * of machine frames, and each captured frame adds to it. A picture goes out only once a whole
 * period is due and the encoder lends a buffer.
 */
#include "display/recording/window_recorder.hpp"

#include <stdexcept>

#include "display/render_window.hpp"

namespace zelk {

RecordingSource WindowRecorder::sourceOf(const RenderWindow& renderer, bool ntsc) {
    const platform::RenderTarget& picture = renderer.picture(RenderEye::Left);
    return {{picture.width(), picture.height()}, renderer.IsStereoEnabled(), ntsc ? 60 : 50};
}

void WindowRecorder::StartEncoding(const RecordingRequest& request, const RecordingSource& source) {
    const std::lock_guard start(startMutex_);
    if (closed_) throw std::runtime_error("the window has closed");
    if (!encoder_.StartEncoding(request, source)) return;

    const std::lock_guard lock(countMutex_);
    divider_ = request.divider;
    machineFrames_ = 0;
}

void WindowRecorder::close() {
    const std::lock_guard start(startMutex_);
    // Set under the lock that StartEncoding holds throughout, so a start that had to wait for this
    // one throws instead of running the encoder again.
    closed_ = true;
    encoder_.StopEncoding();
}

int WindowRecorder::periodsDue(int machineFrames) {
    const std::lock_guard lock(countMutex_);
    // The remainder carries over, so no frame is lost to rounding. With a divider of 3 and steps
    // of 2, the count reaches 2, 4 and 3, which gives 0, 1 and 1 periods and leaves 2, 1 and 0.
    machineFrames_ += machineFrames;
    const int64_t periods = machineFrames_ / divider_;
    machineFrames_ %= divider_;
    return static_cast<int>(periods);
}

void WindowRecorder::captureFrame(const RenderWindow& renderer) {
    // The layer views get only every other frame, so each of theirs stands for two.
    const int periods = periodsDue(renderer.getShow3D() ? 2 : 1);
    const auto buffer = periods > 0 ? encoder_.LockVideoEncoderBuffer() : nullptr;
    if (!buffer) return;

    for (int eye = 0; eye < buffer->eyes(); ++eye) {
        const platform::RenderTarget& picture = renderer.picture(static_cast<RenderEye>(eye));
        buffer->SetBuffer({picture.width(), picture.height()});
        picture.readPixels(buffer->pixels(eye));
    }
    encoder_.UnlockVideoEncoderBuffer(buffer, periods);
}

void WindowRecorder::captureAudio(const uint8_t* data, uint32_t bytes) {
    if (const auto buffer = encoder_.LockAudioEncoderBuffer()) {
        buffer->SetBuffer({data, bytes});
        encoder_.UnlockAudioEncoderBuffer(buffer);
    }
}

}  // namespace zelk
