#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "display/recording/recording_format.hpp"

namespace zelk {

/// One picture of the window on its way to the encoder.
class VideoEncoderBuffer {
public:
    explicit VideoEncoderBuffer(int eyes) : eyes_(eyes) {}

    /// Gives the picture a size of its own. Its pixels are then to be filled in.
    void SetBuffer(glm::ivec2 size);

    /// ARGB pixels, the top row first.
    std::span<uint32_t> pixels(int eye) { return std::span(pixels_).subspan(eye * eyeSize(), eyeSize()); }

    int eyes() const { return eyes_; }
    glm::ivec2 size() const { return size_; }

private:
    size_t eyeSize() const { return static_cast<size_t>(size_.x) * size_.y; }

    int eyes_;
    glm::ivec2 size_{0};
    std::vector<uint32_t> pixels_;
};

/// One block of the audio player on its way to the encoder.
class AudioEncoderBuffer {
public:
    /// Copies the whole frames among these bytes.
    void SetBuffer(std::span<const uint8_t> bytes);

    std::span<const platform::SoundFrame> frames() const { return frames_; }

private:
    std::vector<platform::SoundFrame> frames_;
};

/// Writes an MP4 file on a thread of its own, from four picture buffers and four sound buffers that go round.
///
/// The sound is the clock. A picture is refused while the video is ahead of it, and the last picture is repeated when
/// the video has fallen far behind. Both lengths count what has been handed over, since all of that is encoded.
///
/// Every member may be called from any thread. Neither they nor the encoder's thread ever call the machine.
class MediaEncoder {
public:
    static constexpr int kBufferCount = 4;

    using VideoBuffer = std::shared_ptr<VideoEncoderBuffer>;
    using AudioBuffer = std::shared_ptr<AudioEncoderBuffer>;

    ~MediaEncoder() { StopEncoding(); }

    /// Leaves a recording of a source of the same size alone, and gives false then; any other is finished first.
    /// Throws what says why it cannot start.
    bool StartEncoding(const RecordingRequest& request, const RecordingSource& source);

    /// Returns when all that was handed over is in the file, and the file is complete.
    void StopEncoding();

    bool IsRunning() const;

    /// Why a recording has ended by itself or could not be completed. Each reason is given once.
    std::optional<std::string> takeFailure();

    /// Waits while all buffers are out. Null without a recording, and while the video is ahead of the sound.
    VideoBuffer LockVideoEncoderBuffer();

    /// The picture lasts that many periods of the recording's rate.
    void UnlockVideoEncoderBuffer(VideoBuffer buffer, int periods);

    /// Never waits. Null without a recording, and while all buffers are out.
    AudioBuffer LockAudioEncoderBuffer();
    void UnlockAudioEncoderBuffer(AudioBuffer buffer);

private:
    /// The buffers of one recording. One that is out when the recording ends lives on with whoever holds it.
    template <typename Buffer>
    struct Pool {
        std::vector<std::shared_ptr<Buffer>> all;
        std::deque<std::shared_ptr<Buffer>> free;

        void fill(const Buffer& model);
        std::shared_ptr<Buffer> take();
        bool owns(const std::shared_ptr<Buffer>& buffer) const;
    };

    /// A new picture, if any; then so many frames of the picture there is; then a block of sound, if any.
    struct Job {
        VideoBuffer picture;
        int64_t frames = 0;
        AudioBuffer sound;
    };

    void finishRecording();
    void queue(Job job);
    int64_t framesMissingTo(int64_t soundTime) const;
    int64_t videoTime() const { return videoFrames_ * period_; }

    void EncodeThread(std::unique_ptr<platform::Mp4File> file);
    std::optional<Job> nextJob();
    void giveBack(Job job);
    void fail(const std::string& reason);

    std::mutex controlMutex_;  ///< Held throughout starting and stopping, and taken before `mutex_`.
    std::thread thread_;
    RecordingSource source_{};

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool running_ = false;
    std::optional<std::string> failure_;
    Pool<VideoEncoderBuffer> videoBuffers_;
    Pool<AudioEncoderBuffer> audioBuffers_;
    std::deque<Job> jobs_;

    // Times are in captured samples multiplied by the source's frame rate, so that both streams count exactly.
    int64_t period_ = 1;
    int64_t sampleTime_ = 1;
    int64_t videoFrames_ = 0;
    int64_t audioTime_ = 0;
};

}  // namespace zelk
