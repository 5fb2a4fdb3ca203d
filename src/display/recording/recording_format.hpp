#pragma once

#include <ctime>
#include <glm/vec2.hpp>
#include <span>
#include <string>
#include <vector>

#include "platform/media/mp4_file.hpp"

namespace zelk {

/// What the audio player's blocks are taken to have, whatever its own rate.
constexpr int kCapturedSampleRate = 22050;

/// What a front end asks for.
struct RecordingRequest {
    std::string directory;
    std::string prefix;
    glm::ivec2 outputSize;
    int divider;  ///< One in this many of the machine's frames is recorded.
};

/// What there is to record.
struct RecordingSource {
    glm::ivec2 size;
    bool stereo;
    int framesPerSecond;
};

/// The width rounded down to a multiple of 4, and the height to one of 2.
glm::ivec2 roundedSize(glm::ivec2 size);

/// Throws std::invalid_argument for a size or a divider that cannot be recorded.
platform::Mp4File::Format recordingFormat(const RecordingRequest& request, const RecordingSource& source);

/// PREFIX-DATE-TIME.mp4 in local time. Where that is taken, -2, -3 and so on come before the ending.
std::string recordingPath(const RecordingRequest& request, std::time_t time);

/// Puts the mean of each frame and the one before it between the two. `last` carries over from block to block.
std::vector<platform::SoundFrame> doubleSampleRate(std::span<const platform::SoundFrame> frames,
                                                   platform::SoundFrame& last);

}  // namespace zelk
