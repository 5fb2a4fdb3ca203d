#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

// Recordings are read back with the ffprobe and ffmpeg programs.
namespace zelk::test {

/// The standard output of a shell command. Throws when it fails.
inline std::string outputOf(const std::string& command) {
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[4096];
    while (const size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, count);
    if (pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
    return output;
}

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

}  // namespace zelk::test
