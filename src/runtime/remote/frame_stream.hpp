#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "runtime/remote/protocol.hpp"

namespace zelk {

/// Appends the run-length code of colour indices, or with `delta` of their differences, to a message.
void encodeFrame(Message& output, std::span<const uint8_t> values, bool delta);

/// Turns the video chip's lines into frame messages. It decides which frames are sent, and encodes each once for
/// all clients.
class FrameStream {
public:
    /// For the first client: the time, the frame numbers and the pace begin anew.
    void restart();

    void addLine(int line, std::span<const uint8_t> row);

    /// Whether the frame that has just ended is to be sent: every second one at most, and fewer while a client lags.
    bool takeTurn();
    /// How many frame messages the slowest client is behind.
    void setLag(uint32_t lag);

    /// The message for the frame that has just ended; null for one too large to send.
    const Message* encode(int width, int height);

    void requestKeyFrame() { keyFrameRequested_ = true; }
    /// The number that the next message gets.
    uint32_t frameNumber() const { return frameNumber_; }

private:
    std::vector<uint8_t> current_;
    std::vector<uint8_t> previous_;
    Message message_{MessageType::Frame};

    std::chrono::steady_clock::time_point start_;
    uint32_t frameNumber_ = 0;
    bool keyFrameRequested_ = true;
    bool seenFromTop_ = false;
    bool skipNext_ = false;
    float pacingStep_ = 1;
    float pacing_ = 0;
};

}  // namespace zelk
