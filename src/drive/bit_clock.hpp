#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "framework/state_archive.hpp"

namespace zelk {

/// The counter chain that makes bit cells of the 16 MHz clock. The density timer divides by 16 less the density and
/// clocks the 4-bit counter UF4, whose output QB rises and falls once in every cell.
class BitClock {
public:
    /// It takes effect when the timer is next reloaded.
    void setDensity(uint8_t density) { timerStart_ = density; }
    /// The one that the timer was last reloaded with, or will be.
    uint8_t density() const { return static_cast<uint8_t>(timerStart_); }

    /// Gives whether UF4 counted.
    bool tick() {
        if (++timer_ < kTimerEnd) return false;
        timer_ = timerStart_;
        count();
        return true;
    }

    /// Lets up to `limit` ticks pass in which UF4 does not count, and gives their number.
    int skipIdleTicks(int limit) {
        const int ticks = std::min(limit, kTimerEnd - 1 - timer_);
        timer_ += ticks;
        return ticks;
    }

    /// A flux change starts a cell, which is how the clock follows the disc.
    void restart() {
        setCounter(0);
        overflow_ = false;
        timer_ = timerStart_;
    }

    /// Whether QB has changed since this was last asked.
    bool takeQbChange() { return std::exchange(changedQb_, false); }
    bool qb() const { return counter_ & kQb; }

    /// Only the first cell after a flux change, or after UF4 has wrapped, decodes as 1.
    bool inFirstCell() const { return counter_ < kCountsPerCell; }
    bool isWeakBit() const { return overflow_ && inFirstCell() && qb(); }

    /// QB falls so many ticks after it rose, and rises so many after it fell or a flux change came.
    int halfCellTicks() const { return kCountsPerCell / 2 * (kTimerEnd - timerStart_); }
    bool isAtRise() const { return timer_ == timerStart_ && (counter_ & (kCountsPerCell - 1)) == kQb; }
    /// From one rise of QB to the next, with or without a flux change between them.
    void leapToNextRise(bool flux) {
        const int counted = flux ? kQb : counter_ + kCountsPerCell;
        overflow_ = (overflow_ && !flux) || counted > kCounterMask;
        counter_ = counted & kCounterMask;
        previous_ = counter_ - 1;
    }

    /// At a rise: the cells read since the last flux change, or since UF4 wrapped, which is 0 to 3.
    int quietCells() const { return static_cast<unsigned>(counter_) / kCountsPerCell; }
    /// leapToNextRise() over rises in which UF4 does not wrap, `quietAfter` of them since the last flux change.
    void leapToRiseAfter(bool anyFlux, int quietAfter) {
        overflow_ = overflow_ && !anyFlux;
        counter_ = kQb + kCountsPerCell * quietAfter;
        previous_ = counter_ - 1;
    }

    void describeState(StateArchive& state) {
        state.child("DensityTimer", [this](StateArchive& timer) {
            timer.field("Counter", timer_, {0, kTimerEnd - 1});
            timer.field("StartCounter", timerStart_, {0, 3});
        });
        state.child("UF4", [this](StateArchive& uf4) {
            uf4.field("Overflow", overflow_);
            uf4.field("ChangedQB", changedQb_);
            uf4.field("Counter", counter_, {0, kCounterMask});
            uf4.field("CounterLast", previous_, {0, 255});
        });
    }

private:
    static constexpr int kTimerEnd = 16;
    static constexpr int kCounterMask = 15;
    static constexpr int kCountsPerCell = 4;
    static constexpr int kQb = 2;

    void count() {
        overflow_ |= counter_ == kCounterMask;
        setCounter((counter_ + 1) & kCounterMask);
    }

    void setCounter(int value) {
        previous_ = std::exchange(counter_, value);
        changedQb_ = (previous_ ^ counter_) & kQb;
    }

    int timer_ = 0;
    int timerStart_ = 0;
    int counter_ = 0;
    int previous_ = 0;
    bool overflow_ = false;
    bool changedQb_ = false;
};

}  // namespace zelk
