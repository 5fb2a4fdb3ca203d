#pragma once

#include <array>
#include <cstdint>

#include "runtime/remote/protocol.hpp"

namespace zelk {

/// Bytes that wait to be sent. When it overflows, the oldest are lost.
class RingBuffer {
public:
    static constexpr size_t kSize = 6000;

    void put(uint8_t byte) {
        data_[write_] = byte;
        if (++write_ == kSize) write_ = 0;
    }

    /// Moves the bytes to a message, oldest first, and gives their number.
    size_t read(Message& out);

private:
    std::array<uint8_t, kSize> data_{};
    size_t write_ = 0;
    size_t read_ = 0;
};

/// The coarse sound that clients get: the high byte of every third left sample, and nothing during a silence.
class SoundStream {
public:
    void addSample(uint16_t left);
    void setSampleRate(int rate) { sampleRate_ = rate; }

    /// What has come since the last call; null when there is nothing to send. A silence is sent once, as muted.
    const Message* takeMessage();
    bool isMuted() const { return repeats_ == kSilentSamples; }

private:
    static constexpr int kSamplesPerByte = 3;
    static constexpr int kSilentSamples = RingBuffer::kSize;

    RingBuffer ring_;
    Message message_{MessageType::Sound};
    int sampleRate_ = 18000;
    int divider_ = 0;
    uint16_t lastSample_ = 0;
    int repeats_ = 0;
    bool muteAnnounced_ = false;
};

}  // namespace zelk
