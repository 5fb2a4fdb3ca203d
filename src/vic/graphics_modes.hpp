#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "vic/delay_line.hpp"

namespace zelk::vic {

/// The number is made of three register bits: bitmap 1, extended colour 2, multicolour 4.
enum class GraphicsMode : uint8_t {
    Text,
    Bitmap,
    ExtendedText,
    InvalidBitmap,
    MultiColorText,
    MultiColorBitmap,
    InvalidText,
    InvalidMultiColorBitmap,
};

constexpr GraphicsMode selectedMode(const Registers& registers) {
    return static_cast<GraphicsMode>(registers.bitmapMode | registers.extendedColorMode << 1 |
                                     registers.multiColorMode << 2);
}

/// The extended colour bit holds address lines 9 and 10 low.
inline constexpr uint16_t kExtendedColorAddressMask = 0xF9FF;
inline constexpr uint8_t kExtendedColorCodeMask = 0x3F;

/// How a mode fetches.
struct ModeFetches {
    const char* name;
    bool bitmap;
    bool readsColourRam;
    uint8_t codeMask;
    uint16_t addressMask;
};

inline constexpr std::array<ModeFetches, 8> kModeFetches = {{
    {"Text", false, true, 0xFF, 0xFFFF},
    {"Bitmap", true, false, 0xFF, 0xFFFF},
    {"Text Extended Color", false, true, 0xFF, 0xFFFF},  // its codes are cut as the matrix is read
    {"Invalid (Bitmap Extended Color)", true, false, 0xFF, kExtendedColorAddressMask},
    {"Text Multi Color", false, true, 0xFF, 0xFFFF},
    {"Bitmap Multi Color", true, true, 0xFF, 0xFFFF},
    {"Invalid (Text Multi+Extended Color)", false, true, kExtendedColorCodeMask, kExtendedColorAddressMask},
    {"Invalid (Bitmap Multi+Extended Color)", true, true, 0xFF, kExtendedColorAddressMask},
}};

constexpr const ModeFetches& fetchesOf(GraphicsMode mode) {
    return kModeFetches[static_cast<size_t>(mode)];
}

/// What the video matrix and the colour RAM hold for a column.
struct MatrixCell {
    uint8_t video = 0;
    uint8_t colour = 0;
};

namespace painting {

/// For every byte, $FF in the pixels of its set bits.
inline constexpr auto kBitMasks = [] {
    std::array<EightPixels, 256> masks{};
    for (size_t byte = 0; byte < masks.size(); ++byte) {
        std::array<uint8_t, 8> pixels{};
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (byte << i & 0x80) ? 0xFF : 0;
        masks[byte] = std::bit_cast<EightPixels>(pixels);
    }
    return masks;
}();

constexpr EightPixels repeat(uint8_t pixel) {
    return pixel * EightPixels{0x0101010101010101};
}

constexpr EightPixels choose(uint8_t bits, EightPixels clear, EightPixels set) {
    return clear ^ ((clear ^ set) & kBitMasks[bits]);
}

/// choose() of two repeated pixels, where the difference of the two repeats is the repeated difference.
constexpr EightPixels hires(uint8_t data, uint8_t clear, uint8_t set) {
    return repeat(clear) ^ (repeat(clear ^ (set | kForeground)) & kBitMasks[data]);
}

/// Each pair of bits is two pixels wide. Pairs 10 and 11 are foreground.
constexpr EightPixels pairs(uint8_t data, uint8_t pair00, uint8_t pair01, uint8_t pair10, uint8_t pair11) {
    constexpr uint8_t kLowBits = 0x55;
    const uint8_t low = (data & kLowBits) * 3;
    const uint8_t high = (data >> 1 & kLowBits) * 3;
    return choose(high, choose(low, repeat(pair00), repeat(pair01)),
                  choose(low, repeat(pair10 | kForeground), repeat(pair11 | kForeground)));
}

constexpr uint8_t background(int index) {
    return kFromRegister | index;
}

/// hires() of the text mode in two steps: the repeated difference of a cell's colours, and the pixels of a byte.
constexpr EightPixels textColours(uint8_t colour) {
    return repeat(background(0) ^ ((colour & kColourMask) | kForeground));
}
constexpr EightPixels text(uint8_t data, EightPixels colours) {
    return repeat(background(0)) ^ (colours & kBitMasks[data]);
}

}  // namespace painting

/// The pixels that a mode makes of a byte of graphics data.
constexpr EightPixels paint(GraphicsMode mode, uint8_t data, MatrixCell cell) {
    using namespace painting;
    constexpr uint8_t kBlack = 0;
    constexpr uint8_t kMultiColorCell = 0x08;
    const uint8_t colour = cell.colour & kColourMask;
    const uint8_t high = cell.video >> 4;
    const uint8_t low = cell.video & kColourMask;

    switch (mode) {
        case GraphicsMode::Text: return text(data, textColours(colour));
        case GraphicsMode::Bitmap: return hires(data, low, high);
        case GraphicsMode::ExtendedText: return hires(data, background(cell.colour >> 6), colour);
        case GraphicsMode::MultiColorText:
            if (!(colour & kMultiColorCell)) return hires(data, background(0), colour);
            return pairs(data, background(0), background(1), background(2), colour & ~kMultiColorCell);
        case GraphicsMode::MultiColorBitmap: return pairs(data, background(0), high, low, colour);
        case GraphicsMode::InvalidMultiColorBitmap: return pairs(data, kBlack, kBlack, kBlack, kBlack);
        case GraphicsMode::InvalidBitmap:
        case GraphicsMode::InvalidText: break;
    }
    return hires(data, kBlack, kBlack);
}

}  // namespace zelk::vic
