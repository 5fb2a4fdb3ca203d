#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

namespace zelk {

/// The blocks of sound between the emulation thread and the device.
///
/// Playing starts once two blocks are queued. Whenever the device plays the last one, it stays silent until there
/// are two again, since one long gap is easier on the ear than many short ones.
class SoundQueue {
public:
    static constexpr size_t kBlocks = 4;

    explicit SoundQueue(size_t blockSize);

    /// Pauses or restarts the playing as the pre-roll demands. Cheap enough for every sample.
    void followPreRoll() { paused_.store(preRoll_.load(std::memory_order_relaxed) > 0, std::memory_order_relaxed); }

    /// Queues a whole block, unless all are taken.
    bool push(std::span<const uint8_t> block);

    size_t queued() const { return queued_.load(std::memory_order_relaxed); }

    /// Waits until a block is free. Gives up when `cancelled` says so, which it asks every few milliseconds, when
    /// the queue is closed, and when the device no longer asks for sound.
    void waitForRoom(const std::function<bool()>& cancelled);

    void close();

    /// For the device: the next bytes to play, or silence.
    void play(std::span<uint8_t> output);

private:
    static constexpr int kPreRollBlocks = 2;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<std::vector<uint8_t>, kBlocks> blocks_;
    size_t playing_ = 0;   // the oldest block
    size_t position_ = 0;  // within it
    int idleSteps_ = 0;    // waited since the device last asked
    bool closed_ = false;

    std::atomic<size_t> queued_ = 0;
    std::atomic<int> preRoll_ = kPreRollBlocks;
    std::atomic<bool> paused_ = true;
};

}  // namespace zelk
