// The chip as the processor sees it.

#include "vic/vic2.hpp"

namespace zelk {

using namespace vic;

namespace {

// Set in each value stored for the memory pointers, so a written 0x14 reads back as 0x15.
constexpr uint8_t kMemoryPointersUnused = 0x01;

// Turns a register into an index within its group, so Background0 to Background2 gives 2. This
// needs the registers of a group to have consecutive values.
constexpr int distance(Register from, Register to) {
    return static_cast<int>(to) - static_cast<int>(from);
}

constexpr bool isSpriteColor(Register which) {
    return which >= Register::Sprite0Color && which <= Register::Sprite7Color;
}

}  // namespace

const char* VIC2::getAddressDescription(uint32_t address, bool forWrite) const {
    return describeRegister(address - getStart(), forWrite);
}

// The index is already folded into the register range by registerAt. Only the interrupt requests
// and the collisions depend on pixels that may still wait to be drawn, so only they catch up
// first.
uint8_t VIC2::readRegister(int index) {
    const auto which = static_cast<Register>(index);
    switch (which) {
        case Register::SpriteXHigh: return registers_.spriteXHigh;
        case Register::Control1: return (registers_.control1 & ~kRasterBit8) | (raster_.line >> 1 & kRasterBit8);
        case Register::RasterLine: return static_cast<uint8_t>(raster_.line);
        case Register::LightPenX:
        case Register::LightPenY: return cell(getStart() + index);
        case Register::SpriteEnable: return registers_.spriteEnable;
        case Register::Control2: return registers_.control2;
        case Register::SpriteExpandY: return registers_.spriteExpandY;
        case Register::MemoryPointers: return registers_.memoryPointers;
        // A waiting pixel may hold a collision that requests an interrupt, so drawing comes before
        // the read.
        case Register::InterruptRequest: catchUp(); return interrupts_.readRequests();
        case Register::InterruptEnable: return interrupts_.readEnabled();
        case Register::SpritePriority: return registers_.spritePriority;
        case Register::SpriteMultiColor: return registers_.spriteMultiColor;
        case Register::SpriteExpandX: return registers_.spriteExpandX;
        case Register::SpriteCollisions: return readCollisions(&Collisions::sprite);
        case Register::BackgroundCollisions: return readCollisions(&Collisions::background);
        case Register::BorderColor: return registers_.borderColor;
        case Register::Background0:
        case Register::Background1:
        case Register::Background2:
        case Register::Background3: return registers_.backgroundColors[distance(Register::Background0, which)];
        case Register::SpriteMultiColor0: return registers_.spriteSharedColors[0];
        case Register::SpriteMultiColor1: return registers_.spriteSharedColors[1];
        default: break;
    }
    // Below SpriteXHigh the positions alternate, X at even and Y at odd indices: index 5 is the Y
    // of sprite 2.
    if (which < Register::SpriteXHigh)
        return (index % 2 ? registers_.kept.spriteY : registers_.kept.spriteX)[index / 2];
    return isSpriteColor(which) ? sprites_[distance(Register::Sprite0Color, which)].getColor() : kUnmappedByte;
}

// A read empties the set, so later collisions start from nothing, but a peek leaves it as it is.
// Catching up first counts the pixels up to now in this read instead of the next.
uint8_t VIC2::readCollisions(uint8_t Collisions::*set) {
    catchUp();
    uint8_t& collided = output_.collisions().*set;
    return trace().isPeeking() ? collided : std::exchange(collided, 0);
}

void VIC2::write(uint32_t address, uint8_t value) {
    const int index = registerAt(address);
    if (hasCell(getStart() + index)) cell(getStart() + index) = value;
    // The half-cycles that have passed must be drawn with the old register values, so this comes
    // before the write takes effect.
    catchUp();
    writeRegister(index, value);
}

// The order of the tests matters: positions lie below SpriteXHigh and colours from BorderColor up,
// so the switch sees only what lies between.
void VIC2::writeRegister(int index, uint8_t value) {
    const auto which = static_cast<Register>(index);
    if (which < Register::SpriteXHigh) return writeSpritePosition(index, value);
    if (which >= Register::BorderColor) return writeColor(which, value);

    switch (which) {
        case Register::Control1: return writeControl1(value);
        case Register::Control2: return writeControl2(value);
        case Register::RasterLine:
            registers_.kept.compareLineLow = value;
            // Writing the same value again changes no line and so makes no new comparison.
            if (updateCompareLine()) {
                record(trace(), Event::CompareLineChanged, registers_.compareLine);
                compareRasterLine();
            }
            ZELK_INFO(trace(), Module::Vic, "IRQ-Rasterline[%d]", registers_.compareLine);
            return;
        case Register::MemoryPointers:
            registers_.memoryPointers = value | kMemoryPointersUnused;
            return updateMemoryBases();
        // Attention makes the half-cycle end in finishHalfCycle. There a collision that has not
        // been read requests its interrupt again, and after a change of the enabled interrupts it
        // is decided anew whether pixels may wait.
        case Register::InterruptRequest: askAttention(); return interrupts_.acknowledge(value);
        case Register::InterruptEnable: askAttention(); return interrupts_.enable(value);
        default: return writeSpriteBits(which, value);
    }
}

void VIC2::writeSpritePosition(int index, uint8_t value) {
    const int sprite = index / 2;
    if (index % 2) {
        registers_.kept.spriteY[sprite] = value;
        sprites_[sprite].setY(value);
    } else {
        registers_.kept.spriteX[sprite] = value;
        updateSpriteX(sprite);
    }
}

// Both the low byte and the shared high bits lead here, so the sprite gets its whole X whichever
// of them was written. That is why the low byte is kept apart.
void VIC2::updateSpriteX(int index) {
    Sprite& sprite = sprites_[index];
    sprite.setX(registers_.kept.spriteX[index], registers_.spriteXHigh & sprite.bit());
}

/// The registers with a bit for each sprite.
void VIC2::writeSpriteBits(Register which, uint8_t value) {
    switch (which) {
        case Register::SpriteXHigh:
            registers_.spriteXHigh = value;
            // One write can change the high bit of several sprites, so each gets its X again.
            for (int index = 0; index < kSprites; ++index) updateSpriteX(index);
            break;
        case Register::SpriteEnable:
            // Only stored here. The sprite unit looks at it when it checks for DMA starts, so
            // clearing a bit does not by itself end a DMA that runs.
            registers_.spriteEnable = value;
            ZELK_INFO(trace(), Module::Vic, "Set Sprites Visibility[%02x]", value);
            break;
        case Register::SpritePriority:
            registers_.spritePriority = value;
            ZELK_INFO(trace(), Module::Vic, "Set Sprites Priority[%02x]", value);
            break;
        case Register::SpriteMultiColor:
            // The sprites do not hear of this yet. They keep the old mode until latchMultiColor,
            // and multiColorChanges compares this register with what was latched.
            registers_.spriteMultiColor = value;
            ZELK_INFO(trace(), Module::Vic, "Set Sprites Multicolor[%02x]", value);
            break;
        case Register::SpriteExpandX:
            registers_.spriteExpandX = value;
            for (Sprite& sprite : sprites_) sprite.setXExpand(value & sprite.bit());
            ZELK_INFO(trace(), Module::Vic, "Set Sprites XExpand[%02x]", value);
            break;
        case Register::SpriteExpandY: writeSpriteExpandY(value); break;
        default: break;  // the light pen and the collisions cannot be written
    }
}

void VIC2::writeSpriteExpandY(uint8_t value) {
    // Sets the flag for any write, even one that clears nothing. It makes the next base move and
    // the next forgetYExpandCleared visit the sprites even if the unit is idle.
    sprites_.clearingYExpand();
    for (int index = 0; index < kSprites; ++index) {
        Sprite& sprite = sprites_[index];
        // Goes by the new value alone, whether or not the bit was set before: 0xFE reaches just
        // sprite 0.
        if (!(value & sprite.bit()) && sprite.clearYExpand()) {
            ZELK_VERBOSE(trace(), Module::Vic,
                         "Rasterline[%d] Cycle[%d]: Sprite[%d] YExpand cleared in cycle 15 (sprite crunch)",
                         raster_.line, raster_.cycle(), index);
        }
    }
    registers_.spriteExpandY = value;
    ZELK_VERBOSE(trace(), Module::Vic, "Set Sprites YExpand[%02x]", value);
}

// Only the masked colour is stored, while the log shows the byte as written. Each upper bound
// below relies on the branches before it having taken the lower registers, and a register past the
// sprite colours changes nothing.
void VIC2::writeColor(Register which, uint8_t value) {
    const uint8_t colour = value & kColourMask;
    if (which == Register::BorderColor) {
        registers_.borderColor = colour;
        ZELK_VERBOSE(trace(), Module::Vic, "Set Bordercolor[%d]", value);
    } else if (which == Register::Background0) {
        registers_.backgroundColors[0] = colour;
        ZELK_VERBOSE(trace(), Module::Vic, "Set Backgroundcolor[%d]", value);
    } else if (which <= Register::Background3) {
        const int index = distance(Register::Background0, which);
        registers_.backgroundColors[index] = colour;
        ZELK_VERBOSE(trace(), Module::Vic, "Set Backgroundcolor %d[%d]", index, value);
    } else if (which <= Register::SpriteMultiColor1) {
        const int index = distance(Register::SpriteMultiColor0, which);
        registers_.spriteSharedColors[index] = colour;
        // Each sprite has its own copy of the shared colours, and the one in the registers serves
        // reads.
        for (Sprite& sprite : sprites_) sprite.setSharedColor(index, colour);
        ZELK_VERBOSE(trace(), Module::Vic, "Set Sprites Multicolor %d [%02x]", index + 1, value);
    } else if (isSpriteColor(which)) {
        const int index = distance(Register::Sprite0Color, which);
        // A sprite's own colour is kept in the sprite alone, where readRegister fetches it.
        sprites_[index].setColor(colour);
        ZELK_VERBOSE(trace(), Module::Vic, "Set Sprite %d Color [%02x]", index, value);
    }
}

/// Switching the display off leaves the border alone: it closes at the bottom line, and then does not open again.
void VIC2::writeControl1(uint8_t value) {
    // Taken before the register changes, so that the end can record an event only for a real
    // switch of the display.
    const bool wasEnabled = registers_.displayEnabled;
    registers_.control1 = value;
    registers_.extendedColorMode = value & kExtendedColorMode;
    registers_.bitmapMode = value & kBitmapMode;
    registers_.displayEnabled = value & kDisplayEnable;
    registers_.lines25 = value & kLines25;
    registers_.kept.lastYScroll = registers_.yScroll = value & kScrollMask;
    // Needs control1 stored already, as it takes the top bit of the compare line from there.
    const bool compareLineChanged = updateCompareLine();
    border_.lines = registers_.lines25 ? Border::kLines25 : Border::kLines24;

    graphics_.updateGraphicsMode();
    // The display enable is latched before the bad line condition is evaluated, because a frame
    // without that latch has no bad line. The other way round, a write that enables the display in
    // the deciding line would count too late for that line.
    latchDisplayEnable();
    if (compareLineChanged) compareRasterLine();
    evaluateBadLine();

    ZELK_VERBOSE(trace(), Module::Vic,
                 "Screen-On[%s] Lines[%d] Line-Offset[%d] Bitmap-Mode[%s] ExtColor-Mode[%s] IRQ-Rasterline[%d]",
                 registers_.displayEnabled ? "Yes" : "No", registers_.lines25 ? 25 : 24, registers_.yScroll,
                 registers_.bitmapMode ? "Yes" : "No", registers_.extendedColorMode ? "Y" : "N",
                 registers_.compareLine);
    if (compareLineChanged) record(trace(), Event::CompareLineChanged, registers_.compareLine);
    if (registers_.displayEnabled != wasEnabled) {
        record(trace(), wasEnabled ? Event::DisplayDisabled : Event::DisplayEnabled);
    }
}

void VIC2::writeControl2(uint8_t value) {
    registers_.control2 = value | kControl2Unused;
    registers_.multiColorMode = value & kMultiColorMode;
    registers_.columns40 = value & kColumns40;
    registers_.xScroll = value & kScrollMask;
    border_.columns = registers_.columns40 ? Border::kColumns40 : Border::kColumns38;
    // The graphics unit gets no value here but holds a reference to the registers, so the mode
    // bits have to be stored before.
    graphics_.updateGraphicsMode();
    ZELK_VERBOSE(trace(), Module::Vic, "Columns[%d] Column-Offset[%d] BitmapMode[%s] MultiColorMode[%s]",
                 registers_.columns40 ? 40 : 38, registers_.xScroll, registers_.bitmapMode ? "Y" : "N",
                 registers_.multiColorMode ? "Y" : "N");
}

/// Gives whether it changed.
bool VIC2::updateCompareLine() {
    // With the top bit of control1 set and a low byte of 0x2C, this gives 0x100 | 0x2C = 300.
    const int line = (registers_.control1 & kRasterBit8) << 1 | registers_.kept.compareLineLow;
    return std::exchange(registers_.compareLine, line) != line;
}

}  // namespace zelk
