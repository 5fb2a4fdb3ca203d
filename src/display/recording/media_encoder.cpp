/*
 * Takes pictures and sound from their producers through lent buffers and encodes them in order on
 * a separate thread. A producer locks a buffer, fills it and unlocks it, which queues a job; the
 * thread writes the job and puts the buffer back into its pool. Queueing also advances the video
 * and audio times, from which pictures are refused or repeated. One mutex guards the queue, pools,
 * times and running flag, and one condition variable announces their changes.
 */
#include "display/recording/media_encoder.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <utility>

namespace zelk {
namespace {

using platform::Mp4File;
using platform::SoundFrame;

/// Pictures reach the encoder later than their sound, by the time that they wait to be shown.
constexpr int kUsualLagInSamples = kCapturedSampleRate / 10;

void EncodeVideoBuffer(VideoEncoderBuffer& buffer, Mp4File& file) {
    const glm::ivec2 size = buffer.size();
    for (int eye = 0; eye < buffer.eyes(); ++eye) file.draw(eye, {buffer.pixels(eye).data(), size.x, size.y, size.x});
}

void EncodeAudioBuffer(const AudioEncoderBuffer& buffer, Mp4File& file) {
    static std::atomic<SoundFrame> lastOfProcess;  // a new recording goes on from the one before
    SoundFrame last = lastOfProcess;
    file.addSound(doubleSampleRate(buffer.frames(), last));
    lastOfProcess = last;
}

}  // namespace

void VideoEncoderBuffer::SetBuffer(glm::ivec2 size) {
    constexpr size_t kOverread = 16;  // the scaler reads whole vectors of pixels
    size_ = size;
    // The eyes lie one after the other, and the spare pixels follow the last one.
    pixels_.resize(eyes_ * eyeSize() + kOverread);
}

void AudioEncoderBuffer::SetBuffer(std::span<const uint8_t> bytes) {
    static_assert(std::endian::native == std::endian::little);
    frames_.resize(bytes.size() / sizeof(SoundFrame));
    // An empty vector may have a null data pointer, which memcpy must not be given even for no
    // bytes.
    if (!frames_.empty()) std::memcpy(frames_.data(), bytes.data(), frames_.size() * sizeof(SoundFrame));
}

template <typename Buffer>
void MediaEncoder::Pool<Buffer>::fill(const Buffer& model) {
    // `all` keeps a second reference to each buffer, by which owns recognises it while it is lent
    // out.
    for (int i = 0; i < kBufferCount; ++i) free.push_back(all.emplace_back(std::make_shared<Buffer>(model)));
}

template <typename Buffer>
std::shared_ptr<Buffer> MediaEncoder::Pool<Buffer>::take() {
    if (free.empty()) return nullptr;
    auto oldest = std::move(free.front());
    free.pop_front();
    return oldest;
}

template <typename Buffer>
bool MediaEncoder::Pool<Buffer>::owns(const std::shared_ptr<Buffer>& buffer) const {
    return std::ranges::find(all, buffer) != all.end();
}

// ---- Starting and stopping ------------------------------------------------------------------------------------------

bool MediaEncoder::StartEncoding(const RecordingRequest& request, const RecordingSource& source) {
    const std::lock_guard control(controlMutex_);
    // Only the source is compared, so a request with another directory, output size or divider
    // changes nothing while such a recording runs.
    if (IsRunning() && roundedSize(source.size) == roundedSize(source_.size) && source.stereo == source_.stereo) {
        return false;
    }
    // This throws for an unusable request before the running recording is touched.
    const Mp4File::Format format = recordingFormat(request, source);
    finishRecording();
    auto file = std::make_unique<Mp4File>(recordingPath(request, std::time(nullptr)), format);

    // Held until running_ is set. Otherwise the new thread could find no jobs and no recording in
    // nextJob, and finish the file at once.
    const std::lock_guard lock(mutex_);
    thread_ = std::thread(&MediaEncoder::EncodeThread, this, std::move(file));
    source_ = source;
    videoBuffers_.fill(VideoEncoderBuffer(source.stereo ? 2 : 1));
    audioBuffers_.fill({});
    // With 60 frames per second and a divider of 2, a period is 44100 and a sample 60, so one
    // video frame lasts 735 samples, or 1/30 second.
    period_ = int64_t{request.divider} * kCapturedSampleRate;
    sampleTime_ = source.framesPerSecond;
    videoFrames_ = audioTime_ = 0;
    running_ = true;
    return true;
}

void MediaEncoder::StopEncoding() {
    const std::lock_guard control(controlMutex_);
    finishRecording();
}

void MediaEncoder::finishRecording() {
    // A thread that ended by a failure is still joinable, so it too is joined and cleaned up here.
    if (!thread_.joinable()) return;
    std::unique_lock lock(mutex_);
    // The video lasts to the end of the sound, and is never empty.
    if (std::exchange(running_, false)) queue({nullptr, framesMissingTo(std::max<int64_t>(audioTime_, 1)), nullptr});
    // The thread needs this mutex to take the remaining jobs and return their buffers, so joining
    // with it held would never end.
    lock.unlock();
    thread_.join();

    lock.lock();
    jobs_.clear();
    // With the pools empty, owns turns away a buffer that comes back late from this recording.
    videoBuffers_ = {};
    audioBuffers_ = {};
}

bool MediaEncoder::IsRunning() const {
    const std::lock_guard lock(mutex_);
    return running_;
}

std::optional<std::string> MediaEncoder::takeFailure() {
    const std::lock_guard lock(mutex_);
    return std::exchange(failure_, std::nullopt);
}

// ---- The producers' side --------------------------------------------------------------------------------------------

MediaEncoder::VideoBuffer MediaEncoder::LockVideoEncoderBuffer() {
    std::unique_lock lock(mutex_);
    // Equal times pass, so the first picture is accepted before there is any sound.
    if (videoTime() > audioTime_) return nullptr;
    changed_.wait(lock, [this] { return !running_ || !videoBuffers_.free.empty(); });
    return running_ ? videoBuffers_.take() : nullptr;
}

void MediaEncoder::UnlockVideoEncoderBuffer(VideoBuffer buffer, int periods) {
    const std::lock_guard lock(mutex_);
    // A null buffer or one from an earlier recording is not in the pool and is dropped.
    if (running_ && videoBuffers_.owns(buffer)) queue({std::move(buffer), periods, nullptr});
}

MediaEncoder::AudioBuffer MediaEncoder::LockAudioEncoderBuffer() {
    const std::lock_guard lock(mutex_);
    return running_ ? audioBuffers_.take() : nullptr;
}

void MediaEncoder::UnlockAudioEncoderBuffer(AudioBuffer buffer) {
    const std::lock_guard lock(mutex_);
    if (!running_ || !audioBuffers_.owns(buffer)) return;
    // The lag allowed is 2205 samples. At 60 frames per second and a divider of 2 that is 132300,
    // or three periods; with the sound at 220500 and no video yet, 88200 is missing and two frames
    // are repeated. They go ahead of this block, whose own length is not counted yet.
    const int64_t repeats = framesMissingTo(audioTime_ - kUsualLagInSamples * sampleTime_);
    audioTime_ += std::ssize(buffer->frames()) * sampleTime_;
    queue({nullptr, repeats, std::move(buffer)});
}

int64_t MediaEncoder::framesMissingTo(int64_t soundTime) const {
    // Rounds up, so that the video reaches the sound's time or passes it by less than one period.
    return soundTime > videoTime() ? (soundTime - videoTime() + period_ - 1) / period_ : 0;
}

void MediaEncoder::queue(Job job) {
    videoFrames_ += job.frames;
    jobs_.push_back(std::move(job));
    // Producers waiting for a buffer and the thread waiting for a job share this condition, so
    // waking just one could wake the wrong one.
    changed_.notify_all();
}

// ---- The encoder's thread -------------------------------------------------------------------------------------------

void MediaEncoder::EncodeThread(std::unique_ptr<Mp4File> file) {
    try {
        while (std::optional<Job> job = nextJob()) {
            if (job->picture) EncodeVideoBuffer(*job->picture, *file);
            for (int64_t i = 0; i < job->frames; ++i) file->addFrame();
            if (job->sound) EncodeAudioBuffer(*job->sound, *file);
            giveBack(std::move(*job));
        }
        // Still inside the try, so a failure to finish also leads to salvage.
        file->finish();
    } catch (const std::exception& error) {
        std::string reason = error.what();
        try {
            file->salvage();
        } catch (const std::exception& further) {
            reason += std::string("; then ") + further.what();
        }
        fail(reason);
    }
}

std::optional<MediaEncoder::Job> MediaEncoder::nextJob() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !running_ || !jobs_.empty(); });
    // The end of the recording alone does not stop the thread; jobs already queued are handed out
    // first.
    if (jobs_.empty()) return std::nullopt;
    Job oldest = std::move(jobs_.front());
    jobs_.pop_front();
    return oldest;
}

void MediaEncoder::giveBack(Job job) {
    const std::lock_guard lock(mutex_);
    if (job.picture) videoBuffers_.free.push_back(std::move(job.picture));
    if (job.sound) audioBuffers_.free.push_back(std::move(job.sound));
    changed_.notify_all();
}

void MediaEncoder::fail(const std::string& reason) {
    const std::lock_guard lock(mutex_);
    // This releases a producer waiting for a picture buffer, which then gets null. The thread
    // cannot join itself, so finishRecording does that later.
    running_ = false;
    failure_ = reason;
    changed_.notify_all();
}

}  // namespace zelk
