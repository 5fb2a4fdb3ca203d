#include "runtime/remote/sound_stream.hpp"

#include <utility>

namespace zelk {

size_t RingBuffer::read(Message& out) {
    const size_t count = (write_ + kSize - read_) % kSize;
    for (; read_ != write_; read_ = (read_ + 1) % kSize) out.u8(data_[read_]);
    return count;
}

void SoundStream::addSample(uint16_t left) {
    if (left != lastSample_) {
        lastSample_ = left;
        repeats_ = 0;
        muteAnnounced_ = false;
    } else if (!isMuted()) {
        ++repeats_;
    }
    if (++divider_ == kSamplesPerByte) {
        divider_ = 0;
        ring_.put(left >> 8);
    }
}

const Message* SoundStream::takeMessage() {
    message_.restart(MessageType::Sound).u8(isMuted()).u32(sampleRate_ / kSamplesPerByte);
    if (ring_.read(message_) == 0 || (isMuted() && std::exchange(muteAnnounced_, true))) return nullptr;
    return &message_;
}

}  // namespace zelk
