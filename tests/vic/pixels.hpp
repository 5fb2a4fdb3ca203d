#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "framework/palette.hpp"

namespace zelk::test {

/// The column of a plane that shows an X coordinate below 396.
constexpr int columnOf(int x) {
    return x + 103;
}

/// Part of a line of a plane, a hexadecimal digit for each colour and a dot where a layer has no pixel.
inline std::string pixelText(std::span<const uint8_t> plane, int line, int column, int count) {
    std::string text;
    for (const uint8_t pixel : plane.subspan(line * kPlaneStride + column, count)) text += "0123456789abcdef."[pixel];
    return text;
}

}  // namespace zelk::test
