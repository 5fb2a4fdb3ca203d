/*
 * Pictures and sound from different threads are written to one AVI file under a mutex. Operations
 * on the file run through `attempt`, which turns a media error into a result and latches the
 * failure, so that later pictures and sound are refused. Finishing the file clears the latch, and
 * both a new recording and a closing begin with that.
 */
#include "host/avi/avi_writer.hpp"

#include <algorithm>

namespace zelk {

namespace {

constexpr int kPicturePeriod = 20;  // milliseconds
constexpr int kSampleRate = 22050;
constexpr uint32_t kSoundFrameBytes = 4;
constexpr int kLongestSide = 8191;  // all that MPEG-4 can describe

AviResult resultOf(const platform::MediaError& error) {
    switch (error.cause()) {
        case platform::MediaError::Cause::Codec: return AviResult::NoCompressor;
        case platform::MediaError::Cause::Create: return AviResult::CannotCreate;
        case platform::MediaError::Cause::Write: break;
    }
    return AviResult::CannotWrite;
}

}  // namespace

AVIWriter::~AVIWriter() {
    // The capture handle still exists here. A block delivered after this finds no file and is
    // refused.
    closeAvi();
}

template <class Operation>
AviResult AVIWriter::attempt(Operation operation) {
    try {
        operation();
        return AviResult::Ok;
    } catch (const platform::MediaError& error) {
        failed_ = error.cause() != platform::MediaError::Cause::Create;  // then there is no recording to fail
        return resultOf(error);
    }
}

AviResult AVIWriter::createAvi(std::string_view fileName, int width, int height, bool doubleWidth, bool compress) {
    const std::lock_guard lock(mutex_);
    // If the previous file cannot be finished, no new one is begun. The latch is cleared all the
    // same, so another call can go ahead.
    if (const AviResult result = finishFile(); result != AviResult::Ok) return result;

    const int repeat = doubleWidth ? 2 : 1;
    // Dividing the limit avoids an overflow in the doubling: 8191 / 2 = 4095, and 4095 * 2 = 8190
    // still fits.
    if (width < 1 || width > kLongestSide / repeat || height < 1 || height > kLongestSide) {
        // Makes `addFrame` refuse, where without a file it would report success.
        failed_ = true;
        return AviResult::BadParameter;
    }
    width_ = width;
    height_ = height;
    doubleWidth_ = doubleWidth;
    return attempt([&] {
        const platform::AviFile::Format format{width * repeat, height, kPicturePeriod, kSampleRate, compress};
        file_ = std::make_unique<platform::AviFile>(fileName, format);
        frameBuffer_.resize(static_cast<size_t>(format.width) * format.height);
    });
}

AviResult AVIWriter::addFrame(const uint32_t* pixels, int width, int height) {
    const std::lock_guard lock(mutex_);
    if (failed_) return AviResult::Refused;
    if (!file_) return AviResult::Ok;
    if (!pixels) return AviResult::BadParameter;
    if (width != width_ || height != height_) return AviResult::BadFormat;
    fillFrameBuffer(pixels);
    return attempt([&] { file_->addPicture(frameBuffer_); });
}

AviResult AVIWriter::addAviAudio(const uint8_t* data, uint32_t bytes) {
    if (!data || bytes == 0) return AviResult::BadParameter;
    const std::lock_guard lock(mutex_);
    if (failed_ || !file_) return AviResult::Refused;
    if (bytes < kSoundFrameBytes) return AviResult::Ok;
    // Of 10 bytes, 8 are passed on.
    return attempt([&] { file_->addSound({data, bytes - bytes % kSoundFrameBytes}); });
}

AviResult AVIWriter::closeAvi() {
    const std::lock_guard lock(mutex_);
    // Must be read before `finishFile`, which resets both and reports Ok for a failure that is
    // already known.
    const bool incomplete = failed_ && file_;
    const AviResult result = finishFile();
    return incomplete ? AviResult::CannotWrite : result;
}

/// Reports only a failure that is news.
AviResult AVIWriter::finishFile() {
    const bool failedBefore = failed_;
    const AviResult result = file_ ? attempt([&] { file_->finish(); }) : AviResult::Ok;
    file_.reset();
    // Assigning a new vector frees the memory, which `clear` would keep.
    frameBuffer_ = std::vector<uint32_t>();
    failed_ = false;
    return failedBefore ? AviResult::Ok : result;
}

// Writes the bottom row first, and with double width turns A B C into A A B B C C. The buffer has
// room for exactly this, as `addFrame` has checked the size.
void AVIWriter::fillFrameBuffer(const uint32_t* pixels) {
    auto target = frameBuffer_.begin();
    for (int y = height_ - 1; y >= 0; --y) {
        const std::span row(pixels + static_cast<size_t>(y) * width_, width_);
        if (doubleWidth_) {
            for (const uint32_t pixel : row) target = std::fill_n(target, 2, pixel);
        } else {
            target = std::ranges::copy(row, target).out;
        }
    }
}

}  // namespace zelk
