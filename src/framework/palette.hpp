#pragma once

#include <array>
#include <cstdint>

namespace zelk {

/// The sixteen colours as 0xAARRGGBB.
inline constexpr std::array<uint32_t, 16> kPalette = {
    0xFF000000, 0xFFFFFFFF, 0xFF880000, 0xFFAAFFEE, 0xFFCC44CC, 0xFF00CC55, 0xFF0000AA, 0xFFEEEE77,
    0xFFDD8855, 0xFF664400, 0xFFFF7777, 0xFF333333, 0xFF777777, 0xFFAAFF66, 0xFF0088FF, 0xFFBBBBBB,
};

/// A frame plane holds one colour index a pixel, and has this shape in both video standards.
inline constexpr int kPlaneStride = 520;
inline constexpr int kPlaneLines = 312;

}  // namespace zelk
