#pragma once

#include <cstdint>
#include <memory>

#include "platform/sound/sound_output.hpp"
#include "zelk/runtime.hpp"

namespace zelk {

/// Collects a computer's samples into blocks of 100 ms for the sound device, and holds the emulation thread back
/// while the device has no room for the next. The machine lock guards all of its state.
class AudioPlayer final : public ZelkRuntime::IAudioSampleCallback, ZelkRuntime::NonCopyable {
public:
    /// Becomes the sample callback of the computer `source`.
    AudioPlayer(uint64_t source, int sampleRate);
    ~AudioPlayer();

    bool open();
    void close();

    /// Takes the value of an AudioCaptureHandle, or 0.
    void setAudioCapture(uint64_t handle);

    /// True while fewer than two blocks are queued.
    bool addSample(uint16_t left, uint16_t right) override;

    /// The player keeps the rate it was made with.
    void setSampleRate(int) override {}

private:
    struct Stream;

    void replaceDevice(std::unique_ptr<platform::SoundOutput> device, std::shared_ptr<Stream> stream);
    bool handOverBlock();

    const uint64_t source_;
    const int sampleRate_;
    uint64_t captureHandle_ = 0;
    std::shared_ptr<Stream> stream_;  // null while closed
    std::unique_ptr<platform::SoundOutput> device_;
};

}  // namespace zelk
