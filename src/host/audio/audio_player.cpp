/*
 * Frames of two samples gather in a byte block, which goes, once full, to the capture target and
 * then into the sound queue, from which the device's thread plays. If that fills the queue, the
 * emulation thread lets go of the machine lock and waits for a free block. Opening makes a fresh
 * stream and device, and both are replaced together under the machine lock.
 */
#include "host/audio/audio_player.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "host/audio/audio_capture.hpp"
#include "host/audio/sound_queue.hpp"

namespace zelk {

using platform::SoundOutput;
using ZelkRuntime::MachineGuard;
using ZelkRuntime::MachineRelease;

namespace {

constexpr int kBlocksPerSecond = 10;
constexpr size_t kFrameBytes = 4;

}  // namespace

/// What exists from an opening to a closing. The device's thread and a waiting emulation thread share in it.
struct AudioPlayer::Stream {
    explicit Stream(size_t blockSize) : queue(blockSize), block(blockSize) {}

    void append(uint16_t sample) {
        block[filled++] = static_cast<uint8_t>(sample);
        block[filled++] = static_cast<uint8_t>(sample >> 8);
    }

    bool isRunningLow() const { return queue.queued() < 2; }

    SoundQueue queue;
    std::vector<uint8_t> block;
    size_t filled = 0;
    bool refusing = false;
};

AudioPlayer::AudioPlayer(uint64_t source, int sampleRate) : source_(source), sampleRate_(sampleRate) {
    setAudioSampleCallback(source_, this);
}

AudioPlayer::~AudioPlayer() {
    close();
    // By now the stream is gone, so a sample that arrives before the withdrawal is turned away by
    // `addSample`.
    ZelkRuntime::withdrawSampleCallback(source_, this);
}

bool AudioPlayer::open() {
    replaceDevice(nullptr, nullptr);

    // A rate of 44100, if within the limits, gives 4410 frames or 17640 bytes. The device itself
    // gets the rate unclamped.
    const int blockFrames =
        std::clamp(sampleRate_, SoundOutput::kLowestRate, SoundOutput::kHighestRate) / kBlocksPerSecond;
    auto stream = std::make_shared<Stream>(blockFrames * kFrameBytes);
    // The callback shares ownership of the stream, so the queue lives as long as the device can
    // ask for sound.
    auto device =
        std::make_unique<SoundOutput>(sampleRate_, [stream](std::span<uint8_t> output) { stream->queue.play(output); });
    if (device->error() != SoundOutput::Error::None) {
        std::printf("waveOutOpen: %d\n", static_cast<int>(device->error()));
        return false;
    }
    replaceDevice(std::move(device), std::move(stream));
    return true;
}

void AudioPlayer::close() {
    setAudioCapture(0);
    replaceDevice(nullptr, nullptr);
}

// The old device is closed on return, outside the lock, since that joins its thread.
void AudioPlayer::replaceDevice(std::unique_ptr<SoundOutput> device, std::shared_ptr<Stream> stream) {
    const MachineGuard guard;
    // Wakes an emulation thread that waits in `handOverBlock`. It holds its own reference to the
    // old stream, so the swap alone would not end its wait.
    if (stream_) stream_->queue.close();
    stream_.swap(stream);
    device_.swap(device);
}

void AudioPlayer::setAudioCapture(uint64_t handle) {
    const MachineGuard guard;
    captureHandle_ = handle;
}

bool AudioPlayer::addSample(uint16_t left, uint16_t right) {
    if (!stream_) return false;
    stream_->queue.followPreRoll();
    stream_->append(left);
    stream_->append(right);
    // A block is a whole number of frames, so the second append can fill it exactly but never
    // overrun it.
    return stream_->filled < stream_->block.size() ? stream_->isRunningLow() : handOverBlock();
}

bool AudioPlayer::handOverBlock() {
    const std::shared_ptr<Stream> stream = stream_;  // the player may be closed, or gone, after the wait
    // Delivered before the push, so a recording also gets the blocks that the queue refuses.
    if (captureHandle_ != 0) AudioCaptureHandle::deliver(captureHandle_, stream->block);

    const bool refused = !stream->queue.push(stream->block);
    // Reported once per run of refusals, not for each block.
    if (refused && !stream->refusing) std::fputs("waveOutWrite failed !!!\n", stderr);
    stream->refusing = refused;
    stream->filled = 0;

    if (stream->queue.queued() == SoundQueue::kBlocks) {
        const MachineRelease release;
        stream->queue.waitForRoom(MachineRelease::cancelled);
    }
    return stream->isRunningLow();
}

}  // namespace zelk
