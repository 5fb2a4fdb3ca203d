#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "framework/memory.hpp"
#include "vic/events.hpp"
#include "vic/registers.hpp"

namespace zelk::vic {

/// A sprite's pixel is a colour index with this bit, or else transparent.
inline constexpr uint8_t kOpaque = 0x80;

/// One sprite: its DMA and counters, the three bytes of its current line, and the shifter that makes pixels of them.
class Sprite final : public IPersistentState {
public:
    static constexpr int kLineBytes = 3;

    Sprite(int index, TraceContext* trace) : trace_(*trace), index_(index) { reset(); }

    void reset();
    void describeState(StateArchive& state) override;

    /// Sprites read the RAM itself, so they never see the character ROM.
    void setMemory(NativeMemory* ram);
    void setBases(uint16_t bank, uint16_t screen);

    /// Its bit in the registers that hold one for each sprite.
    uint8_t bit() const { return 1 << index_; }

    void setX(uint8_t low, bool bit8);
    void setY(uint8_t y);
    void setXExpand(bool on);
    void setMultiColor(bool on);
    bool isMultiColor() const { return multiColor_; }
    void setColor(uint8_t colour) { hiresColor_ = pairColors_[kOwnColorPair] = colour | kOpaque; }
    uint8_t getColor() const { return hiresColor_ & kColourMask; }
    /// `index` is 0 or 1.
    void setSharedColor(int index, uint8_t colour) { pairColors_[1 + 2 * index] = colour | kOpaque; }

    /// Its bit of the Y expansion register was written as 0. Gives whether that may crunch the sprite.
    bool clearYExpand();
    void forgetYExpandCleared() { yExpandCleared_ = false; }
    void toggleYExpand() { yExpandFlipFlop_ = !yExpandFlipFlop_; }

    bool hasDma() const { return dma_; }
    void checkDmaStart(int line);
    /// Moves on to the next line of data, unless this one is to be shown again, and ends the DMA after the last.
    /// Without DMA, with MC at MCBASE and no crunch to log, the move would change nothing, so it is left out.
    void advanceBase(int line) {
        if (yExpandFlipFlop_ && (dma_ || yExpandCleared_ || mc_ != mcBase_)) moveBase(line);
    }

    bool isVisible() const { return visible_; }
    /// What isVisible becomes at startLine.
    bool willBeVisible(int line) const { return dma_ && (visible_ || y_ == line); }
    void startLine(int line) {
        mc_ = mcBase_;
        visible_ = willBeVisible(line);
    }

    /// Gives whether that stayed inside the chip, which it does unless the data moves and the log may hear of it.
    /// The read through the memory leaves in a call of its own, so that the plain way keeps nothing for after it.
    bool fetchPointer() {
        const auto address = static_cast<uint32_t>(pointerAddress_);
        if (address >= plainCells_.size()) [[unlikely]] {
            return fetchPointerThrough();
        }
        return takePointer(plainCells_[address]);
    }
    /// `hidden` where it is known not to show.
    void fetchData(int byte, bool hidden = false) {
        if (!hidden && visible_) readData(byte);
        if (byte == kLineBytes - 1) hasData_ = true;
    }

    /// Whether its shifter runs at any of the `count` pixels from X coordinate `x` on.
    bool touches(int x, int count) const { return visible_ && hasData_ && (shifting_ || (x_ >= x && x_ < x + count)); }
    void logStartAt(int x) const;

    /// Runs the shifter over pixels that it touches, and calls `plot(offset, colour)` for the opaque ones.
    template <class Plot>
    void shift(int x, int count, Plot plot) {
        const int start = x_ - x;
        for (int offset = shifting_ ? 0 : start; offset < count && hasData_; ++offset) {
            if (offset == start) startShifter();
            const uint8_t pixel = multiColor_ ? nextMultiColorPixel() : nextHiresPixel();
            if (pixel & kOpaque) plot(offset, pixel & kColourMask);
        }
    }

private:
    static constexpr int kOwnColorPair = 2;
    static constexpr int kBlockSize = 64;
    static constexpr int kLastByte = 63;
    static constexpr int kNoDataBase = 0x10000;

    TraceLog* stateLog() override { return &trace_; }
    /// The same as the memory's read(), straight from the cells where that is all it would do.
    uint8_t read(uint32_t address) const {
        if (address < plainCells_.size()) return plainCells_[address];
        return ram_ ? ram_->read(address) : kUnmappedByte;
    }
    bool fetchPointerThrough();
    bool takePointer(uint8_t pointer) {
        dataBase_ = bank_ + pointer * kBlockSize;
        if (dataBase_ != lastDataBase_) [[unlikely]] {
            return logNewDataBase();
        }
        record(trace_, Event::SpritePointerAccess, dataBase_);
        return true;
    }
    bool logNewDataBase();
    void moveBase(int line);
    void readData(int byte);

    void startShifter() {
        shifting_ = true;
        byte_ = 0;
        startByte(multiColor_ ? 2 : 1);
    }

    void startByte(int bits) {
        shift_ = 8 - bits;
        mask_ = 0xFF << shift_ & 0xFF;
    }

    /// A change of mode under way leaves the mask as wide as it was, and can take it past the end of the byte.
    int currentBits() const { return shift_ < 0 ? 0 : (data_[byte_] & mask_) >> shift_; }

    void advance(int bits) {
        shift_ -= bits;
        mask_ >>= bits;
        if (mask_ != 0) return;
        startByte(bits);
        if (++byte_ == kLineBytes) {
            byte_ = 0;
            shifting_ = hasData_ = false;
        }
    }

    /// Of every two calls the first gives true.
    static bool toggle(bool& flipFlop) { return flipFlop = !flipFlop; }
    bool repeatsForExpansion() { return xExpand_ && toggle(xExpandFlipFlop_); }

    uint8_t nextHiresPixel() {
        const uint8_t pixel = currentBits() == 1 ? hiresColor_ : 0;
        if (!repeatsForExpansion()) advance(1);
        return pixel;
    }

    uint8_t nextMultiColorPixel() {
        const uint8_t pixel = pairColors_[currentBits() & 3];
        if (!repeatsForExpansion() && !toggle(multiColorFlipFlop_)) advance(2);
        return pixel;
    }

    TraceContext& trace_;
    NativeMemory* ram_ = nullptr;
    // A plain memory from address 0 keeps its cells for life and reads nothing but them.
    std::span<const uint8_t> plainCells_;
    int index_;

    int x_ = 0;
    int y_ = 0;
    bool xExpand_ = false;
    bool multiColor_ = false;
    uint8_t hiresColor_ = 0;
    std::array<uint8_t, 4> pairColors_{};

    bool dma_ = false;
    bool visible_ = false;
    bool yExpandFlipFlop_ = false;
    bool yExpandCleared_ = false;
    int mc_ = 0;      // the next byte of the sprite's block
    int mcBase_ = 0;  // its value at the start of a line

    int bank_ = 0;
    int pointerAddress_ = 0;
    int dataBase_ = 0;
    int lastDataBase_ = kNoDataBase;

    std::array<uint8_t, kLineBytes> data_{};
    bool hasData_ = false;
    bool shifting_ = false;
    bool xExpandFlipFlop_ = false;
    bool multiColorFlipFlop_ = false;
    int byte_ = 0;
    int mask_ = 0;
    int shift_ = 0;
};

}  // namespace zelk::vic
