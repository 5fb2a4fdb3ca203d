#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "support/support.hpp"

// Recordings are read back with the ffprobe and ffmpeg programs.
namespace zelk::test {

/// A line for each stream, with the named entries in ffprobe's order, separated by commas.
inline std::string probeStreams(const std::string& file, const std::string& entries) {
    return outputOf("ffprobe -v error -of csv=p=0 -show_entries stream=" + entries + " '" + file + "'");
}

/// All pictures as ARGB pixels, the top row first.
inline std::string decodePictures(const std::string& file) {
    return outputOf("ffmpeg -nostdin -v error -xerror -i '" + file + "' -map 0:v -f rawvideo -pix_fmt bgra -");
}

/// All sound as 16-bit little-endian samples.
inline std::string decodeSound(const std::string& file) {
    return outputOf("ffmpeg -nostdin -v error -xerror -i '" + file + "' -map 0:a -f s16le -");
}

inline std::vector<std::string> recordingsIn(const TempDir& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().extension() == ".mp4") files.push_back(entry.path());
    }
    return files;
}

/// In seconds: the video's, then the sound's.
inline std::vector<double> lengthsOf(const std::string& file) {
    std::istringstream lines(probeStreams(file, "duration"));
    std::vector<double> lengths;
    for (std::string line; lines >> line;) lengths.push_back(std::stod(line));
    return lengths;
}

}  // namespace zelk::test
