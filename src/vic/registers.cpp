/*
 * Gives the register block two views for the outside: describeState passes the fields of Registers
 * to a state archive under string keys, and describeRegister turns an offset into text for the
 * debugger. The first works on the members, the second on a constant table with the offset as its
 * index, so they share no data and need no order of calls.
 */
#include "vic/registers.hpp"

#include <iterator>

#include "framework/string.hpp"

namespace zelk::vic {

namespace {

struct Description {
    const char* text;
    const char* writeText = nullptr;  // where it differs
};

// The position is the register's offset, so the order must follow the chip: the eight X and Y
// pairs fill 0x00 to 0x0F, and Bordercolor lands at 0x20 as in Register::BorderColor. An entry put
// in or left out would shift the texts of all that follow.
constexpr Description kDescriptions[] = {
    {"Sprite 0 X-Position"},
    {"Sprite 0 Y-Position"},
    {"Sprite 1 X-Position"},
    {"Sprite 1 Y-Position"},
    {"Sprite 2 X-Position"},
    {"Sprite 2 Y-Position"},
    {"Sprite 3 X-Position"},
    {"Sprite 3 Y-Position"},
    {"Sprite 4 X-Position"},
    {"Sprite 4 Y-Position"},
    {"Sprite 5 X-Position"},
    {"Sprite 5 Y-Position"},
    {"Sprite 6 X-Position"},
    {"Sprite 6 Y-Position"},
    {"Sprite 7 X-Position"},
    {"Sprite 7 Y-Position"},
    {"Sprite 0-7 X-Position Bit 8"},
    {"Control $11 [7?RasterlineBit8 6?ExtendedColor 5?Bitmap:Text 4?ScreenOn:ScreenOff 3?25Lines:24Lines] "
     "2..0?YOffset"},
    {"Current Rasterline", "Rasterline for IRQ"},
    {"Lightpen X-Position", "Lightpen X-Position (ReadOnly)"},
    {"Lightpen Y-Position", "Lightpen Y-Position (ReadOnly)"},
    {"Sprite 0-7 Visibility"},
    {"Control $16 [4?MultiColor 3?40Col:38Col] 2..0?XOffset]"},
    {"Sprite 0-7 Double Hight"},
    {"Memory [7..4?Screen 3..1?Char 3?Bitmap]"},
    {"IRQ Request [7?Interrupted 3?Lightpen 2?SS-Collision 1?SH-Collision 0?Rasterline]",
     "IRQ Reset [7?Interrupted 3?Lightpen 2?SS-Collision 1?SH-Collision 0?Rasterline]"},
    {"IRQ Enable [3?Lightpen 2?SS-Collision 1?SH-Collision 0?Rasterline]"},
    {"Sprite 0-7 Priority"},
    {"Sprite 0-7 Multicolor"},
    {"Sprite 0-7 Double Width"},
    {"Sprite-Sprite Collision Mask", "Sprite-Sprite Collision Mask (ReadOnly)"},
    {"Sprite-Background Collision Mask", "Sprite-Background Collision Mask (ReadOnly)"},
    {"Bordercolor"},
    {"Backgroundcolor"},
    {"Backgroundcolor 1 for Extended Color Mode"},
    {"Backgroundcolor 2 for Extended Color Mode"},
    {"Backgroundcolor 3 for Extended Color Mode"},
    {"Sprite Multicolor 1"},
    {"Sprite Multicolor 2"},
    {"Sprite 0 Color"},
    {"Sprite 1 Color"},
    {"Sprite 2 Color"},
    {"Sprite 3 Color"},
    {"Sprite 4 Color"},
    {"Sprite 5 Color"},
    {"Sprite 6 Color"},
    {"Sprite 7 Color"},
    {"C128 Keyboardpins"},
    {"C128 [1?Testmode 0?2Mhz:1Mhz]"},
};

/// The keys are `name` with each index after it.
void describeNumbered(StateArchive& state, const char* name, std::span<uint8_t> values, StateArchive::Range range) {
    for (size_t i = 0; i < values.size(); ++i) state.field(formatText("%s%zu", name, i).c_str(), values[i], range);
}

}  // namespace

// Raw registers and their decoded bits are both described, since one does not give the other back:
// after a reset control1 is 0 while yScroll is 3 and lines25 is true.
void Registers::describeState(StateArchive& state) {
    constexpr StateArchive::Range kColour = {0, kColourMask};
    constexpr StateArchive::Range kScroll = {0, kScrollMask};
    constexpr StateArchive::Range kByte = {0, 0xFF};
    // The shift binds before the OR: 0x80 << 1 is 0x100, and with 0xFF that makes 511, more than
    // the 312 lines of kPal.
    constexpr StateArchive::Range kCompareLine = {0, kRasterBit8 << 1 | 0xFF};  // the ninth bit comes from $D011

    state.field("ControlRegister11", control1);
    state.field("DisplayEnabled", displayEnabled);
    state.field("Lines25", lines25);
    state.field("ExtendedColorMode", extendedColorMode);
    state.field("BitmapMode", bitmapMode);
    state.field("FirstLineOffset", yScroll, kScroll);
    state.field("FirstLineOffsetLast", kept.lastYScroll, kScroll);

    state.field("ControlRegister16", control2);
    state.field("MultiColorMode", multiColorMode);
    state.field("Columns40", columns40);
    state.field("FirstColumnOffset", xScroll, kScroll);

    state.field("ControlRegister18", memoryPointers);
    // A reset clears compareLine but keeps this low byte, so the two can differ and each needs its
    // own field.
    state.field("ControlRegister12", kept.compareLineLow);
    state.field("RasterLineInterruptRegister", compareLine, kCompareLine);
    state.field("ColorBorder", borderColor, kColour);
    describeNumbered(state, "ColorBackground", backgroundColors, kColour);

    describeNumbered(state, "SpritePositionX", kept.spriteX, kByte);
    describeNumbered(state, "SpritePositionY", kept.spriteY, kByte);
    state.field("ControlRegister10", spriteXHigh);
    state.field("SpriteVisibleMask", spriteEnable);
    state.field("ControlRegister1D", spriteExpandX);
    state.field("ControlRegister17", spriteExpandY);
    state.field("SpritePriorityMask", spritePriority);
    state.field("SpritesMultiColor", spriteMultiColor);
    describeNumbered(state, "SpriteMultiColor", spriteSharedColors, kColour);
}

const char* describeRegister(uint32_t offset, bool forWrite) {
    // The offset is unsigned, so one comparison is enough: 0x30 is the last entry, and 0x31 or a
    // mirror at 0x40 gets the fallback text.
    if (offset >= std::size(kDescriptions)) return "Unknown Register";
    const Description& description = kDescriptions[offset];
    // Offset 0x12 gives "Rasterline for IRQ" for a write and "Current Rasterline" for a read,
    // while 0x20 has one text for both.
    return forWrite && description.writeText ? description.writeText : description.text;
}

}  // namespace zelk::vic
