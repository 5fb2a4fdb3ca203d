/*
 * Takes a sprite through its lines of data, from the DMA's start to its end, and feeds the shifter
 * in the header. checkDmaStart sets mcBase_ to 0, startLine copies it to mc_, and readData fills
 * data_ while it counts mc_ up; moveBase then carries mc_ back to mcBase_. The pointer must be
 * fetched before the data, because it sets the dataBase_ that the data addresses are built on.
 */
#include "vic/sprite.hpp"

#include "vic/events.hpp"
#include "vic/raster.hpp"

namespace zelk::vic {

namespace {

constexpr int kPointersOffset = 0x3F8;  // from the start of the screen
constexpr int kResetScreen = 0x0400;

}  // namespace

void Sprite::reset() {
    dma_ = visible_ = yExpandCleared_ = hasData_ = shifting_ = false;
    xExpandFlipFlop_ = yExpandFlipFlop_ = multiColorFlipFlop_ = false;
    multiColor_ = xExpand_ = false;
    mc_ = mcBase_ = byte_ = mask_ = x_ = bank_ = dataBase_ = 0;
    setY(0);
    lastDataBase_ = kNoDataBase;
    pointerAddress_ = kResetScreen + kPointersOffset + index_;
    pairColors_ = {0, kOpaque, kOpaque, kOpaque};
}

void Sprite::setMemory(NativeMemory* ram) {
    ram_ = ram;
    // The cells are indexed by address, so they serve directly only if the memory starts at 0.
    // Otherwise the span is empty and reads go through ram_.
    const bool plain = ram && ram->readsPlainly() && ram->getStart() == 0;
    plainCells_ = plain ? std::span<const uint8_t>(ram->cells()) : std::span<const uint8_t>();
}

void Sprite::setBases(uint16_t bank, uint16_t screen) {
    bank_ = bank;
    pointerAddress_ = screen + kPointersOffset + index_;
    ZELK_VERBOSE(trace_, Module::Sprite, "Sprite[%d] Pointer[0x%04x]", index_, pointerAddress_);
}

void Sprite::setX(uint8_t low, bool bit8) {
    const int x = low | bit8 << 8;
    if (std::exchange(x_, x) != x) ZELK_VERBOSE(trace_, Module::Sprite, "Sprite[%d] X[%d]", index_, x);
}

void Sprite::setY(uint8_t y) {
    if (std::exchange(y_, y) != y) ZELK_VERBOSE(trace_, Module::Sprite, "Sprite[%d] Y[%d]", index_, y);
}

void Sprite::setXExpand(bool on) {
    if (std::exchange(xExpand_, on) == on) return;
    // The next toggle then gives true, so the first pixel after the switch is repeated. Writing
    // the same value again returns earlier and leaves a pair under way alone.
    if (on) xExpandFlipFlop_ = false;
    ZELK_VERBOSE(trace_, Module::Sprite, "Sprite[%d] X-Expand[%s]", index_, on ? "YES" : "NO");
}

void Sprite::setMultiColor(bool on) {
    if (std::exchange(multiColor_, on) == on) return;
    if (on) multiColorFlipFlop_ = false;
    ZELK_VERBOSE(trace_, Module::Sprite, "Sprite[%d] Multi[%s]", index_, on ? "YES" : "NO");
}

bool Sprite::clearYExpand() {
    // With the flip-flop already true nothing changes. Otherwise the next moveBase mixes the
    // counters, unless forgetYExpandCleared comes first.
    if (std::exchange(yExpandFlipFlop_, true)) return false;
    yExpandCleared_ = true;
    return true;
}

void Sprite::checkDmaStart(int line) {
    // A running DMA is left alone, or a second match of Y would start the sprite over from its
    // first byte.
    if (dma_ || y_ != line) return;
    ZELK_VERBOSE(trace_, Module::Sprite, "Sprite[%d] DMA ON", index_);
    record(trace_, Event::SpriteDmaOn);
    dma_ = true;
    mcBase_ = 0;
    yExpandFlipFlop_ = true;
}

void Sprite::moveBase(int line) {
    if (yExpandCleared_) {
        // The old and the new value are both on the counter's lines: odd bits come out ANDed, even bits ORed.
        constexpr int kOddBits = 0x2A;
        constexpr int kEvenBits = 0x15;
        ZELK_VERBOSE(trace_, Module::Vic, "Rasterline[%d]: Sprite[%d] crunched", line, index_);
        // With mcBase_ 3 and mc_ 6 the odd bits give 2 and the even bits 5, so the base becomes 7
        // instead of 6. Steps of 3 from there miss 63, and the DMA runs on past the end of the
        // block.
        mcBase_ = (mc_ & mcBase_ & kOddBits) | ((mc_ | mcBase_) & kEvenBits);
    } else {
        mcBase_ = mc_;
    }
    // 63 means that 21 lines of three bytes are used up. The sprite stays visible until the next
    // startLine, which looks at dma_.
    if (mcBase_ == kLastByte && dma_) {
        ZELK_VERBOSE(trace_, Module::Sprite, "Sprite[%d] DMA OFF", index_);
        record(trace_, Event::SpriteDmaOff);
        dma_ = false;
    }
}

[[gnu::noinline]] bool Sprite::fetchPointerThrough() {
    return takePointer(read(pointerAddress_));
}

/// The rest of fetchPointer where the data has moved.
[[gnu::noinline]] bool Sprite::logNewDataBase() {
    ZELK_VERBOSE(trace_, Module::Sprite, "Sprite[%d] DataPtr[0x%04X] Bitmap[0x%04X -> 0x%04X]", index_, pointerAddress_,
                 lastDataBase_, dataBase_);
    lastDataBase_ = dataBase_;
    record(trace_, Event::SpritePointerAccess, dataBase_);
    return false;
}

void Sprite::readData(int byte) {
    const uint32_t address = dataBase_ + mc_;
    record(trace_, Event::SpriteDataAccess, address);
    data_[byte] = read(address);
    // The wrap keeps the address inside the 64-byte block, even when a crunched counter runs over
    // its end.
    mc_ = (mc_ + 1) % kBlockSize;
}

void Sprite::logStartAt(int x) const {
    if (visible_ && hasData_ && x == x_) ZELK_VERBOSE(trace_, Module::Sprite, "Sprite[%d] reached X[%d]", index_, x);
}

void Sprite::describeState(StateArchive& state) {
    constexpr StateArchive::Range kAddress = {0, 0xFFFF};
    constexpr StateArchive::Bits kColour = {kOpaque | kColourMask};
    state.field("MonochromColor", hiresColor_, kColour);
    for (size_t pair = 0; pair < pairColors_.size(); ++pair) {
        state.field(formatText("MultiColor%zu", pair).c_str(), pairColors_[pair], kColour);
    }
    // -1 comes from a switch from multicolour to hires inside a byte: the two-bit mask 0x03 at
    // shift 0 becomes 0x01 at shift -1 before it runs out.
    state.field("CurrentBitmapMaskShift", shift_, {-1, 7});
    state.field("xExpandFlipFlop", xExpandFlipFlop_);
    state.field("yExpandFlipFlop", yExpandFlipFlop_);
    state.field("MultiColorFlipFlop", multiColorFlipFlop_);
    state.field("MultiColor", multiColor_);
    state.field("ProcessThisLine", shifting_);
    state.field("xExpand", xExpand_);
    state.field("xPosition", x_, {0, kMaxX});
    state.field("yPosition", y_, {0, 0xFF});
    state.field("HasData", hasData_);
    for (size_t byte = 0; byte < data_.size(); ++byte) {
        state.field(formatText("SpriteLine%zu", byte).c_str(), data_[byte]);
    }
    state.field("CurrentByte", byte_, {0, kLineBytes - 1});
    state.field("CurrentBitmapMask", mask_, {0, 0xFF});
    state.field("VICBankAddress", bank_, kAddress);
    state.field("SpriteDataPointerAddress", pointerAddress_, kAddress);
    state.field("SpriteDataBaseAddress", dataBase_, kAddress);
    // The range takes in kNoDataBase, which reset sets so that the next pointer fetch logs its
    // address.
    state.field("LastSpriteDataBaseAddress", lastDataBase_, {0, kNoDataBase});
    state.field("MC", mc_, {0, kLastByte});
    state.field("MCBase", mcBase_, {0, kLastByte});
    state.field("DMA", dma_);
    state.field("YExpandClearedIn15", yExpandCleared_);
    state.field("Visible", visible_);
}

}  // namespace zelk::vic
