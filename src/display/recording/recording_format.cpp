/*
 * Derives what a recording needs before and during encoding: the checked format of the file, an
 * unused path for it, and sound at twice the captured rate. The format promises that doubled rate,
 * so each block of sound must go through doubleSampleRate before it is added to the file.
 */
#include "display/recording/recording_format.hpp"

#include <cmath>
#include <stdexcept>

#include "platform/system/files.hpp"
#include "platform/system/local_time.hpp"

namespace zelk {
namespace {

using platform::SoundFrame;

constexpr int kVideoBitRate = 2'500'000;
constexpr int kSoundBitRate = 192'000;
constexpr int kLongestSide = 8192;

// How much of the frame the picture takes, whatever its own shape.
constexpr double kMonoWidthShare = 0.79;
constexpr double kStereoHeightShare = 0.72;

/// Even, since colour is kept for squares of four pixels.
int barFor(int length, double pictureShare) {
    // The rest is shared by two bars, and halved again before rounding so that doubling gives an
    // even number: 1920 at 0.79 gives 100.8, rounded to 101, so 202 a side.
    return 2 * static_cast<int>(std::lround(length * (1 - pictureShare) / 4));
}

int16_t mean(int16_t a, int16_t b) {
    return static_cast<int16_t>(a / 2 + b / 2);
}

}  // namespace

glm::ivec2 roundedSize(glm::ivec2 size) {
    // Integer division drops the remainder: 1023 x 767 becomes 1020 x 766, and a width below 4
    // becomes 0, which recordingFormat rejects.
    return {size.x / 4 * 4, size.y / 2 * 2};
}

platform::Mp4File::Format recordingFormat(const RecordingRequest& request, const RecordingSource& source) {
    const glm::ivec2 size = roundedSize(request.outputSize);
    if (size.x < 1 || size.y < 1 || size.x > kLongestSide || size.y > kLongestSide) {
        throw std::invalid_argument("the size must be from 4 x 2 to 8192 x 8192");
    }
    if (request.divider < 1) throw std::invalid_argument("the divider must be 1 or more");

    // The rate is a fraction, so 60 frames per second with a divider of 2 gives exactly 30.
    return {.width = size.x,
            .height = size.y,
            .rateNumerator = source.framesPerSecond,
            .rateDenominator = request.divider,
            .videoBitRate = kVideoBitRate,
            .sampleRate = 2 * kCapturedSampleRate,
            .soundBitRate = kSoundBitRate,
            .sideBySide = source.stereo,
            .sideBar = source.stereo ? 0 : barFor(size.x, kMonoWidthShare),
            .topBar = source.stereo ? barFor(size.y, kStereoHeightShare) : 0};
}

std::string recordingPath(const RecordingRequest& request, std::time_t time) {
    const std::tm local = platform::localTime(time);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "-%Y%m%d-%H%M%S", &local);
    const std::string stem = platform::joinPath(request.directory, request.prefix + stamp);

    std::string path = stem + ".mp4";
    std::error_code ignored;  // creating the file will tell
    for (int number = 2; std::filesystem::exists(platform::toPath(path), ignored); ++number) {
        path = stem + '-' + std::to_string(number) + ".mp4";
    }
    return path;
}

std::vector<SoundFrame> doubleSampleRate(std::span<const SoundFrame> frames, SoundFrame& last) {
    std::vector<SoundFrame> doubled;
    doubled.reserve(2 * frames.size());
    for (const SoundFrame& frame : frames) {
        // After a last value of 0, the samples 100 and 200 become 50, 100, 150, 200. Each block
        // ends on its own last frame, so the next continues without a gap.
        doubled.push_back({mean(frame.left, last.left), mean(frame.right, last.right)});
        doubled.push_back(last = frame);
    }
    return doubled;
}

}  // namespace zelk
