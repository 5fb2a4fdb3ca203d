/*
 * Collects raster lines into one picture and turns chosen pictures into run-length coded messages.
 * Lines are stored as they come; at the end of a frame takeTurn tells whether it is due, and
 * encode builds its message. That carries either the colours or their differences from the last
 * picture encoded, so frames skipped in between do not matter. restart must come first, since it
 * gives the line buffer its size.
 */
#include "runtime/remote/frame_stream.hpp"

#include <algorithm>
#include <functional>

#include "framework/palette.hpp"

namespace zelk {

namespace {

constexpr size_t kLargestFrame = 200000;
// The largest length that fits fourteen bits once 2 is taken off: 16383 + 2.
constexpr size_t kLongestRun = 16385;

/// Appends bits, the most significant first.
class BitWriter {
public:
    explicit BitWriter(Message& output) : output_(output) {}

    void writeBits(size_t value, int count) {
        bits_ = bits_ << count | (value & ((1U << count) - 1));
        for (held_ += count; held_ >= 8; held_ -= 8) output_.u8(bits_ >> (held_ - 8));
    }

    /// Adds a last byte even when no bit is left for it.
    void finish() { writeBits(0, 8 - held_); }

private:
    Message& output_;
    uint64_t bits_ = 0;
    int held_ = 0;
};

// Writes two bits of kind, then the length less 2: a run of 9 is kind 1 and 7 in three bits, 258
// is kind 3 and 256 in fourteen. A run of 1 has no count bits, so its wrapped subtraction leaves
// no trace.
void writeRunLength(BitWriter& writer, size_t length) {
    constexpr int kCountBits[] = {0, 3, 8, 14};
    const int kind = length == 1 ? 0 : length <= 9 ? 1 : length <= 257 ? 2 : 3;
    writer.writeBits(kind, 2);
    writer.writeBits(length - 2, kCountBits[kind]);
}

}  // namespace

void encodeFrame(Message& output, std::span<const uint8_t> values, bool delta) {
    if (values.empty()) return;
    BitWriter writer(output);
    while (!values.empty()) {
        const auto candidates = values.first(std::min(values.size(), kLongestRun));
        const uint8_t value = values.front();
        const size_t length =
            std::ranges::find_if(candidates, [value](uint8_t other) { return other != value; }) - candidates.begin();
        writeRunLength(writer, length);
        writer.writeBits(value, delta ? 5 : 4);
        values = values.subspan(length);
    }
    writer.finish();
}

void FrameStream::restart() {
    current_.resize(kLargestFrame);
    start_ = std::chrono::steady_clock::now();
    frameNumber_ = 0;
    pacingStep_ = 1;
    seenFromTop_ = false;
}

void FrameStream::addLine(int line, std::span<const uint8_t> row) {
    if (line < 0 || line >= kPlaneLines || (line + 1) * row.size() > current_.size()) return;
    std::ranges::copy(row, &current_[line * row.size()]);
    if (line == 0) seenFromTop_ = true;
}

bool FrameStream::takeTurn() {
    // Of the frame during which the first client came, the upper part was never seen.
    if (!seenFromTop_) return false;
    skipNext_ = !skipNext_;
    if (!skipNext_) return false;
    // Only every second frame gets here. With a step of 0.5 the sum reaches 1 at every second of
    // these, so one frame in four is sent.
    pacing_ += pacingStep_;
    if (pacing_ < 1) return false;
    pacing_ -= 1;
    return true;
}

void FrameStream::setLag(uint32_t lag) {
    constexpr std::array kStepByLag = {1.0F, 1.0F, 0.6666F, 0.5F, 0.3333F, 0.25F, 0.2F};
    pacingStep_ = kStepByLag[std::min<size_t>(lag, kStepByLag.size() - 1)];
}

const Message* FrameStream::encode(int width, int height) {
    const size_t pixels = static_cast<size_t>(width) * height;
    if (pixels > current_.size()) return nullptr;
    const std::span frame(current_.data(), pixels);

    // After a change of the video standard there is nothing to take a difference from.
    const bool key = keyFrameRequested_ || previous_.size() != pixels;
    keyFrameRequested_ = false;
    const auto age = std::chrono::floor<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    message_.restart(MessageType::Frame).u8(key).u16(width).u16(height).u32(pixels).u64(age.count());
    message_.u32(frameNumber_++);

    if (key) {
        encodeFrame(message_, frame, false);
    } else {
        // previous_ serves as scratch space until the picture replaces it below. Differences wrap:
        // 3 after 5 gives 254, whose low five bits are 30.
        std::ranges::transform(frame, previous_, previous_.begin(), std::minus<uint8_t>());
        encodeFrame(message_, previous_, true);
    }
    previous_.assign(frame.begin(), frame.end());
    return &message_;
}

}  // namespace zelk
