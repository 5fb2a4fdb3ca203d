#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "platform/media/media_error.hpp"
#include "platform/media/picture_view.hpp"

namespace zelk::platform {

struct SoundFrame {
    int16_t left;
    int16_t right;
};

/// An MP4 file being written, with H.264 Main video and AAC stereo sound. Failures throw `MediaError`.
class Mp4File {
public:
    struct Format {
        int width;  ///< Even, as is the height. In a side-by-side file, a multiple of 4.
        int height;
        int rateNumerator;  ///< Pictures a second.
        int rateDenominator;
        int videoBitRate;
        int sampleRate;
        int soundBitRate;

        /// The left half of the frame is for the left eye, and the right half for the right one.
        bool sideBySide;

        /// The even widths of the black bars on either side of an eye's picture, and above and below it.
        int sideBar;
        int topBar;
    };

    /// Fails rather than replace a file. None is made until the format has proved possible.
    Mp4File(std::string_view path, const Format& format);
    ~Mp4File();

    /// Stretches a picture over the part of the frame that belongs to eye 0 or 1. The frame starts black.
    void draw(int eye, const PictureView& picture);

    /// Appends the frame as it stands, for one period of the rate.
    void addFrame();

    void addSound(std::span<const SoundFrame> frames);

    /// Without this the file has no index, and no player opens it. Nothing can be added afterwards.
    void finish();

    /// In place of `finish` after a failure. On a full disc the last moments are given up to make room for the index.
    void salvage();

private:
    class Streams;

    std::unique_ptr<Streams> streams_;
};

}  // namespace zelk::platform
