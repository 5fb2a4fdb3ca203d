#include "host/audio/audio_capture.hpp"

#include <map>
#include <mutex>

namespace zelk {

namespace {

struct Targets {
    std::mutex mutex;  // held during a delivery
    std::map<uint64_t, IAudioCapture*> byNumber;
    uint64_t lastNumber = 0;
};

// Never destroyed, since a front end may keep its recorder in a static object that is older.
Targets& targets() {
    static Targets& all = *new Targets;
    return all;
}

}  // namespace

AudioCaptureHandle::AudioCaptureHandle(IAudioCapture& target) {
    const std::lock_guard lock(targets().mutex);
    value_ = ++targets().lastNumber;
    targets().byNumber.emplace(value_, &target);
}

AudioCaptureHandle::~AudioCaptureHandle() {
    const std::lock_guard lock(targets().mutex);
    targets().byNumber.erase(value_);
}

void AudioCaptureHandle::deliver(uint64_t value, std::span<const uint8_t> block) {
    const std::lock_guard lock(targets().mutex);
    if (const auto found = targets().byNumber.find(value); found != targets().byNumber.end()) {
        found->second->captureAudio(block.data(), static_cast<uint32_t>(block.size()));
    }
}

}  // namespace zelk
