#pragma once

#include <cstdint>
#include <span>

namespace zelk {

/// Receives every full block of sound that the audio player sends to the device.
class IAudioCapture {
public:
    /// Frames of two 16-bit little-endian samples, left first, valid during the call. It comes on the emulation
    /// thread, which holds the machine lock.
    virtual void captureAudio(const uint8_t* data, uint32_t bytes) = 0;

    virtual ~IAudioCapture() = default;
};

/// The number by which a front end hands a capture target to the audio player. A number is never used twice, and
/// one that has outlived this object leads nowhere.
///
/// Make it the target's last member, so that it goes first. The destructor waits for a call in progress, so it must
/// not run under a lock that `captureAudio` takes.
class AudioCaptureHandle {
public:
    explicit AudioCaptureHandle(IAudioCapture& target);
    ~AudioCaptureHandle();
    AudioCaptureHandle(const AudioCaptureHandle&) = delete;
    AudioCaptureHandle& operator=(const AudioCaptureHandle&) = delete;

    /// Never 0.
    uint64_t value() const { return value_; }

    /// Passes a block to the target with that number, if there is one.
    static void deliver(uint64_t value, std::span<const uint8_t> block);

private:
    uint64_t value_;
};

}  // namespace zelk
