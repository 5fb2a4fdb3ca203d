#include "runtime/frame_buffer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "framework/palette.hpp"
#include "zelk/flat.h"

namespace zelk {

namespace {

/// Makes first..last a range inside 0..size that is not empty.
void clampRange(int& first, int& last, int size) {
    first = std::clamp(first, 0, size - 1);
    last = std::clamp(last, first + 1, size);
}

uint8_t average(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a + b + 1) >> 1);
}

}  // namespace

FrameBuffer::Row FrameBuffer::addLine(int line, std::span<const uint8_t> colours) {
    if (line < crop_.firstLine || line >= crop_.lastLine) return {};
    const int shownLine = line - crop_.firstLine;
    uint32_t* row = rowAt(shownLine * rowsPerLine() + lineOffset_);

    colours = colours.subspan(std::min<size_t>(crop_.firstX, colours.size()));
    colours = colours.first(std::min<size_t>(destWidth_, colours.size()));
    std::ranges::transform(colours, row, [](uint8_t colour) { return kPalette[colour % kPalette.size()]; });

    if (crop_.scanLineEffect) fadeLine(destWidth_, rowAt(shownLine * 2 + (lineOffset_ ^ 1)), row);
    return {shownLine, {row, static_cast<size_t>(destWidth_)}};
}

Crop FrameBuffer::wholeFrame(int frameWidth, int frameHeight) const {
    return {.lastLine = frameHeight, .lastX = frameWidth, .scanLineEffect = crop_.scanLineEffect};
}

void FrameBuffer::setCrop(int frameWidth, int frameHeight, const Crop& crop, bool wanted) {
    destWidth_ = frameWidth;
    destHeight_ = frameHeight * rowsPerLine();
    // Without the effect there are no pairs, and an offset left over would push the last line out of the picture.
    lineOffset_ = crop_.scanLineEffect && crop.scanLineEffect ? lineOffset_ ^ 1 : 0;

    crop_ = crop;
    clampRange(crop_.firstX, crop_.lastX, frameWidth);
    clampRange(crop_.firstLine, crop_.lastLine, frameHeight);
    if (wanted) {
        destWidth_ = crop_.lastX - crop_.firstX;
        destHeight_ = (crop_.lastLine - crop_.firstLine) * rowsPerLine();
    }

    if (frameWidth != allocWidth_ || frameHeight != allocHeight_) {
        pixels_.assign(static_cast<size_t>(frameWidth) * frameHeight * 2, kPalette[0]);
        allocWidth_ = frameWidth;
        allocHeight_ = frameHeight;
    }
}

}  // namespace zelk

void fadeLine(int width, uint32_t* destination, const uint32_t* source) {
    if (!destination || !source) return;

    // A group is one vector of bytes, which the compiler blends with two instructions.
    constexpr int kGroup = 4;
    using Bytes = std::array<uint8_t, kGroup * sizeof(uint32_t)>;
    constexpr uint32_t kShade = 0xFF0F0F0F;
    constexpr auto kShades = std::bit_cast<Bytes>(std::array{kShade, kShade, kShade, kShade});

    for (int x = 0; width - x >= kGroup; x += kGroup) {
        Bytes old;
        Bytes fresh;
        std::memcpy(&old, destination + x, sizeof old);
        std::memcpy(&fresh, source + x, sizeof fresh);
        for (size_t i = 0; i < old.size(); ++i) old[i] = zelk::average(zelk::average(old[i], kShades[i]), fresh[i]);
        std::memcpy(destination + x, &old, sizeof old);
    }
}
