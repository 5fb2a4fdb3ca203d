#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/media/media_error.hpp"

namespace zelk::platform {

/// An AVI file being written: pictures and, if any comes, 16-bit stereo sound. Failures throw `MediaError`.
class AviFile {
public:
    struct Format {
        int width;
        int height;
        int picturePeriod;  ///< in milliseconds
        int sampleRate;
        bool compress;  ///< MPEG-4 tagged XVID in place of 32-bit RGB
    };

    /// Replaces a file of that name, but only once the format has proved possible.
    AviFile(std::string_view path, const Format& format);
    ~AviFile();

    /// ARGB pixels, the bottom row first.
    void addPicture(std::span<const uint32_t> pixels);

    /// Whole frames of two little-endian samples.
    void addSound(std::span<const uint8_t> frames);

    /// Without this the file has no index and no length. Nothing can be added afterwards.
    void finish();

private:
    class Streams;

    std::unique_ptr<Streams> streams_;
};

}  // namespace zelk::platform
