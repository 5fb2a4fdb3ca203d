#pragma once

#include "display/recording/media_encoder.hpp"
#include "host/audio/audio_capture.hpp"

namespace zelk {

class RenderWindow;

/// Feeds the encoder with what a window shows and what the audio player plays. It may outlive the window's renderer.
class WindowRecorder final : public IAudioCapture {
public:
    /// What a renderer of a PAL or NTSC machine has to record. The caller holds the render lock.
    static RecordingSource sourceOf(const RenderWindow& renderer, bool ntsc);

    /// Throws what says why it cannot start. This and the next two wait for the encoder's thread, so the caller holds
    /// neither the machine lock nor the render lock.
    void StartEncoding(const RecordingRequest& request, const RecordingSource& source);
    void StopEncoding() { encoder_.StopEncoding(); }

    /// Stops for good.
    void close();

    bool IsEncoding() const { return encoder_.IsRunning(); }
    std::optional<std::string> takeFailure() { return encoder_.takeFailure(); }

    /// Follows each presented frame that is fresh, on the window's thread. Waits while the encoder is behind.
    void captureFrame(const RenderWindow& renderer);

    void captureAudio(const uint8_t* data, uint32_t bytes) override;
    uint64_t audioCaptureHandle() const { return handle_.value(); }

private:
    int periodsDue(int machineFrames);

    MediaEncoder encoder_;

    std::mutex startMutex_;
    bool closed_ = false;

    std::mutex countMutex_;
    int64_t divider_ = 1;
    int64_t machineFrames_ = 0;  ///< Since the last whole period.

    AudioCaptureHandle handle_{*this};
};

}  // namespace zelk
