#pragma once

#include <array>
#include <cstdint>

#include "framework/state_archive.hpp"

namespace zelk::vic {

inline constexpr int kSprites = 8;
inline constexpr int kRegisters = 64;
inline constexpr uint8_t kColourMask = 0x0F;

/// Below SpriteXHigh each sprite has a pair: X, Y.
enum class Register : uint8_t {
    SpriteXHigh = 0x10,
    Control1,
    RasterLine,
    LightPenX,
    LightPenY,
    SpriteEnable,
    Control2,
    SpriteExpandY,
    MemoryPointers,
    InterruptRequest,
    InterruptEnable,
    SpritePriority,
    SpriteMultiColor,
    SpriteExpandX,
    SpriteCollisions,
    BackgroundCollisions,
    BorderColor,
    Background0,
    Background1,
    Background2,
    Background3,
    SpriteMultiColor0,
    SpriteMultiColor1,
    Sprite0Color,
    Sprite7Color = Sprite0Color + kSprites - 1,
};

// The bits of Control1 and Control2.
inline constexpr uint8_t kScrollMask = 0x07;
inline constexpr uint8_t kLines25 = 0x08;
inline constexpr uint8_t kDisplayEnable = 0x10;
inline constexpr uint8_t kBitmapMode = 0x20;
inline constexpr uint8_t kExtendedColorMode = 0x40;
inline constexpr uint8_t kRasterBit8 = 0x80;
inline constexpr uint8_t kColumns40 = 0x08;
inline constexpr uint8_t kMultiColorMode = 0x10;
inline constexpr uint8_t kControl2Unused = 0xC0;

using BackgroundColors = std::array<uint8_t, 4>;

/// What has been written to the registers, with the values that a reset gives. The decoded bits are fields of their
/// own, because a reset sets them to a usable picture while it clears the registers that they come from.
struct Registers {
    uint8_t control1 = 0;
    bool displayEnabled = true;
    bool lines25 = true;
    bool extendedColorMode = false;
    bool bitmapMode = false;
    uint8_t yScroll = 3;

    uint8_t control2 = kControl2Unused;
    bool multiColorMode = false;
    bool columns40 = true;
    uint8_t xScroll = 0;

    uint8_t memoryPointers = 0x15;
    int compareLine = 0;

    uint8_t borderColor = 14;
    BackgroundColors backgroundColors = {6, 0, 0, 0};

    uint8_t spriteXHigh = 0;
    uint8_t spriteEnable = 0;
    uint8_t spriteExpandX = 0;
    uint8_t spriteExpandY = 0;
    uint8_t spritePriority = 0;
    uint8_t spriteMultiColor = 0;
    std::array<uint8_t, 2> spriteSharedColors{};

    /// What a reset leaves alone.
    struct Kept {
        uint8_t compareLineLow = 0;
        uint8_t lastYScroll = 0;
        std::array<uint8_t, kSprites> spriteX{};
        std::array<uint8_t, kSprites> spriteY{};
    } kept;

    void reset() { *this = {.kept = kept}; }
    void describeState(StateArchive& state);
};

/// The debugger's text for the register at an offset from the chip's first address. Mirrors have none of their own.
const char* describeRegister(uint32_t offset, bool forWrite);

}  // namespace zelk::vic
