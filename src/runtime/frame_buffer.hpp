#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace zelk {

/// What a receiver wants to see of the frames. The last line and column are exclusive.
struct Crop {
    int firstLine = 0;
    int lastLine = 0;
    int firstX = 0;
    int lastX = 0;
    bool scanLineEffect = false;

    bool operator==(const Crop&) const = default;
};

/// One computer's picture as a front end gets it: raster lines turned into ARGB, cropped and perhaps doubled.
class FrameBuffer {
public:
    /// A row of the picture, and which raster line of the crop it shows.
    struct Row {
        int line = 0;
        std::span<const uint32_t> pixels;
    };

    /// Converts a raster line. The row is empty when the line is not shown, as all are before the first setCrop.
    Row addLine(int line, std::span<const uint8_t> colours);

    /// What the receiver is offered at the end of a frame.
    Crop wholeFrame(int frameWidth, int frameHeight) const;
    /// Takes its answer, which places the next frame's lines. Unless it is `wanted`, the picture keeps the frame's
    /// size.
    void setCrop(int frameWidth, int frameHeight, const Crop& crop, bool wanted);

    int width() const { return destWidth_; }
    int height() const { return destHeight_; }
    const uint32_t* pixels() const { return pixels_.data(); }
    /// The first pixel of the first row that is written.
    uint32_t backColour() const { return pixels_[static_cast<size_t>(lineOffset_) * destWidth_]; }

private:
    int rowsPerLine() const { return crop_.scanLineEffect ? 2 : 1; }
    uint32_t* rowAt(int row) { return pixels_.data() + row * destWidth_; }
    std::span<uint8_t> shownColours(int shownLine, size_t count) {
        return {&shownColours_[static_cast<size_t>(shownLine) * allocWidth_], count};
    }
    /// Converts a shown line that has changed, or that has the scan line effect.
    [[gnu::noinline]] void writeRow(int shownLine, std::span<const uint8_t> colours);

    Crop crop_;
    int lineOffset_ = 0;  ///< the row of each pair that takes the fresh line
    int destWidth_ = 0;
    int destHeight_ = 0;
    int allocWidth_ = 0;
    int allocHeight_ = 0;
    std::vector<uint32_t> pixels_;
    // The colours that the row of each shown line holds, allocWidth_ a line, and how many plus 1, or 0 where that is
    // not known. A line that comes again with the same colours leaves its row as it is.
    std::vector<uint8_t> shownColours_;
    std::vector<uint16_t> shownCounts_;
};

}  // namespace zelk
