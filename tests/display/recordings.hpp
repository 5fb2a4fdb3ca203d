/*
 * Turns a recorded file back into pictures and compares their colours with a tolerance, for tests
 * that record the window.
 */
#pragma once

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

#include "host/ffmpeg_tools.hpp"
#include "host/pitch.hpp"
#include "support/virtual_display.hpp"

// Reads MP4 files back.
namespace zelk::test {

inline std::vector<Image> picturesOf(const std::string& file, int width, int height) {
    const std::string bytes = decodePictures(file);
    const size_t pixels = static_cast<size_t>(width) * height;
    // Four bytes make a pixel. The division rounds down, so an incomplete picture at the end is
    // dropped.
    std::vector<Image> pictures(bytes.size() / (4 * pixels), {width, height, std::vector<uint32_t>(pixels)});
    for (size_t i = 0; i < pictures.size(); ++i)
        std::memcpy(pictures[i].pixels.data(), &bytes[4 * pixels * i], 4 * pixels);
    return pictures;
}

/// As near as a lossy codec gets.
MATCHER_P(IsColour, colour, "") {
    // Each of the three channels may be off by 8, so 0xF7F7F7 passes for white and 0xF6FFFF does
    // not. The top byte is ignored.
    return std::ranges::all_of(std::array{0, 8, 16}, [&](int shift) {
        return std::abs(static_cast<int>(arg >> shift & 0xFF) - static_cast<int>(colour >> shift & 0xFF)) <= 8;
    });
}

inline auto Colours(auto... colours) {
    // The number of colours has to match the number of pixels, in the same order.
    return testing::ElementsAre(IsColour(colours)...);
}

}  // namespace zelk::test
