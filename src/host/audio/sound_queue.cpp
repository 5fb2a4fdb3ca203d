/*
 * A ring of four blocks: the emulation thread copies blocks in behind the oldest, and the device's
 * thread drains them from there. The mutex guards the ring.
 */
#include "host/audio/sound_queue.hpp"

#include <algorithm>
#include <chrono>

namespace zelk {

namespace {

using namespace std::chrono_literals;

constexpr auto kWaitStep = 5ms;
// 1 s in steps of 5 ms makes 200.
constexpr int kStepsUntilDead = 1s / kWaitStep;

}  // namespace

SoundQueue::SoundQueue(size_t blockSize) {
    blocks_.fill(std::vector<uint8_t>(blockSize));
}

bool SoundQueue::push(std::span<const uint8_t> block) {
    const std::lock_guard lock(mutex_);
    if (queued_ == kBlocks) return false;
    // With `playing_` 3 and two blocks queued, the next goes to (3 + 2) % 4 = 1. It must have the
    // full block size, since `play` reads whole blocks.
    std::ranges::copy(block, blocks_[(playing_ + queued_) % kBlocks].begin());
    ++queued_;
    if (preRoll_ > 0) --preRoll_;
    return true;
}

void SoundQueue::waitForRoom(const std::function<bool()>& cancelled) {
    std::unique_lock lock(mutex_);
    while (queued_ == kBlocks && !closed_ && idleSteps_ < kStepsUntilDead && !cancelled()) {
        // Timeouts add up across calls until `play` resets them, so once the device counts as
        // dead, later waits return at once.
        if (changed_.wait_for(lock, kWaitStep) == std::cv_status::timeout) ++idleSteps_;
    }
}

void SoundQueue::close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

void SoundQueue::play(std::span<uint8_t> output) {
    const std::lock_guard lock(mutex_);
    idleSteps_ = 0;
    while (!output.empty() && queued_ > 0 && !paused_) {
        const std::span rest = std::span(blocks_[playing_]).subspan(position_);
        const size_t count = std::min(rest.size(), output.size());
        std::ranges::copy(rest.first(count), output.begin());
        output = output.subspan(count);
        position_ += count;
        // The output is full, and `position_` marks where the next call resumes.
        if (count < rest.size()) break;

        position_ = 0;
        playing_ = (playing_ + 1) % kBlocks;
        if (--queued_ == 0) preRoll_ = kPreRollBlocks;
        changed_.notify_all();
    }
    std::ranges::fill(output, 0);
}

}  // namespace zelk
