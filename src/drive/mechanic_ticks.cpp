// The read and write electronics, at 16 MHz.

#include <algorithm>
#include <utility>

#include "drive/mechanic.hpp"

namespace zelk {
namespace {

/// Ten 1 bits in a row, which the group code never makes.
constexpr uint32_t kSyncBits = 0x3FF;

/// So long a disc that does not turn is left alone: nothing but a change of the motor or the head mode wakes it.
constexpr int32_t kStillCycles = 1 << 30;

}  // namespace

void DiscDriveMechanic1541G::runCycle() {
    if (!isTurning()) {
        quietCycles_ = plannedCycles_ = kStillCycles;
        return;
    }
    owedTicks_ += kTicksPerCycle * (std::exchange(plannedCycles_, 0) + 1);
    quietCycles_ = 0;
    if (owedTicks_ >= dueTicks_) {
        // The end of byte ready in the middle of a leap is the commonest stop but one, and takes none of the
        // planning's registers.
        if (leap_.ticks != dueTicks_ && leap_.ticks > 0) {
            endByteReadyInLeap();
            if (owedTicks_ >= dueTicks_) runTicks();
        } else {
            runTicks();
        }
    }
    // Nothing that is owed is due any more, so at least one tick is still to come before the next event.
    const auto ticksToCome = static_cast<uint32_t>(dueTicks_ - owedTicks_);
    const int cycles = static_cast<int>((ticksToCome + kTicksPerCycle - 1) / kTicksPerCycle);
    quietCycles_ = plannedCycles_ = cycles - 1;
}

/// The ticks of the cycles that have passed since the last one that was run are owed, and the next cycle is run.
void DiscDriveMechanic1541G::countQuietCycles() {
    if (isTurning()) owedTicks_ += kTicksPerCycle * (plannedCycles_ - quietCycles_);
    quietCycles_ = plannedCycles_ = 0;
}

void DiscDriveMechanic1541G::runTicks() {
    do {
        if (dueTicks_ == leap_.ticks) [[likely]] {
            leap();
            planLeap();
        } else if (leap_.ticks > 0) {
            endByteReadyInLeap();
        } else {
            step();
            planLeap();
        }
    } while (owedTicks_ >= dueTicks_);
}

/// A leap stops short of its end only where byte ready ends.
inline void DiscDriveMechanic1541G::endByteReadyInLeap() {
    dueTicks_ = leap_.ticks;
    clearByteReady();
}

/// Looks ahead from one rise of QB to the next, and on as long as the bits change nothing but the shift register.
/// The one signal that can fall between two rises is the end of byte ready, where the leap makes a stop.
inline void DiscDriveMechanic1541G::planLeap() {
    if (headMode_ != HeadMode::Read || !bitClock_.isAtRise() || trace().isOn(Module::Global, TraceLevel::Debug)) return;

    const DiscTrack& disc = track();
    const int halfCell = bitClock_.halfCellTicks();
    const bool syncBefore = readingSync_;
    // Out of SYNC the count goes up by one a bit, and the leap ends with the bit that fills a byte. In SYNC it stays 0.
    const int countBefore = bitCount_ & (kBitsPerByte - 1);
    const int most = syncBefore ? Leap::kMaxBits : kBitsPerByte - countBefore;
    DiscTrack::CellReader reader(disc, head_);
    HeadPosition& head = reader.head;
    BitClock bitClock = bitClock_;
    uint32_t ud2 = ud2_;
    bool ready = byteReady_;
    int ticks = 0;
    int due = 0;
    int bits = 0;
    while (true) {
        int rise = 2 * halfCell;
        int nextCell = head.bitTime + 1;
        bool flux = false;
        // No cell is as short as half of another, so the rise that follows a flux change ends the search.
        for (; nextCell <= rise; nextCell += head.bitTime + 1) {
            flux = reader.beginCell();
            rise = flux ? nextCell + halfCell : rise;
        }
        head.bitTime = nextCell - rise - 1;
        // A flux change makes QB fall early. In the very tick in which QB falls anyway, it hides that edge.
        if (ready && !(flux && rise == 2 * halfCell) && (bits > 0 || bitCount_ != kBitsPerByte)) [[unlikely]] {
            ready = false;
            due = ticks + std::min(halfCell, rise - halfCell);
        }
        ticks += rise;
        leap_.rises[bits++] = ticks;
        bitClock.leapToNextRise(flux);
        ud2 = ud2 << 1 | bitClock.inFirstCell();
        if (((ud2 & kSyncBits) == kSyncBits) != syncBefore || bits == most) break;
    }
    // What shiftBitIn made of all bits but the last.
    const int countBeforeLast = bits == 1 ? bitCount_ : syncBefore ? 0 : countBefore + bits - 1;
    leap_.ticks = ticks;
    leap_.bits = bits;
    // The bits of the leap are the last that went into the shift register, which holds them all.
    static_assert(Leap::kMaxBits < 32);
    leap_.values = ud2 & ((1u << bits) - 1);
    leap_.countBeforeLast = countBeforeLast;
    leap_.head = head;
    leap_.bitClock = bitClock;
    dueTicks_ = due > 0 ? due : ticks;
}

inline void DiscDriveMechanic1541G::leap() {
    owedTicks_ -= std::exchange(leap_.ticks, 0);
    dueTicks_ = 1;
    head_ = leap_.head;
    bitClock_ = leap_.bitClock;
    if (const int passed = leap_.bits - 1; passed > 0) {
        ud2_ = ud2_ << passed | leap_.values >> 1;
        bitCount_ = leap_.countBeforeLast;
        lastReadByte_ = static_cast<uint8_t>(ud2_);
    }
    ud2Input_ = leap_.values & 1;
    shiftBitIn();
}

/// The bits of the leap whose rise has come are in the shift register, without waiting for its end.
uint8_t DiscDriveMechanic1541G::lastReadByteInLeap() const {
    const int owed = owedTicks_ + (isTurning() ? kTicksPerCycle * (plannedCycles_ - quietCycles_) : 0);
    int passed = 0;
    while (passed < leap_.bits - 1 && leap_.rises[passed] <= owed) ++passed;
    if (passed == 0) return lastReadByte_;
    return static_cast<uint8_t>(ud2_ << passed | leap_.values >> (leap_.bits - passed));
}

/// Gives up a leap and steps the ticks that are owed. This comes before the counters are looked at, and before any
/// change of what the leap was planned on: the track, the density or the head mode.
void DiscDriveMechanic1541G::settle() {
    countQuietCycles();
    if (std::exchange(leap_.ticks, 0) == 0) return;
    dueTicks_ = 1;
    while (owedTicks_ > 0) step();
}

void DiscDriveMechanic1541G::step() {
    --owedTicks_;
    if (headMode_ == HeadMode::Read) {
        readTick();
    } else {
        owedTicks_ -= bitClock_.skipIdleTicks(owedTicks_);
        writeTick();
    }
}

inline void DiscDriveMechanic1541G::tickBitClock() {
    if (bitClock_.tick() && bitClock_.isWeakBit()) {
        ZELK_DEBUG(trace(), Module::Global, "Counter Overflow - Weak Bit possible");
    }
}

inline void DiscDriveMechanic1541G::readTick() {
    tickBitClock();
    if (track().readBit(head_)) bitClock_.restart();
    if (!bitClock_.takeQbChange()) return;

    ud2Input_ = bitClock_.inFirstCell();
    if (bitClock_.qb()) {
        shiftBitIn();
    } else if (mustClearByteReady()) {
        clearByteReady();
    }
}

void DiscDriveMechanic1541G::clearByteReady() {
    ZELK_DEBUG(trace(), Module::Global, "%s Byte Clear", trackName().c_str());
    byteReady_ = false;
    signalByteReady("Byte Ready (Clear)", false);
}

inline void DiscDriveMechanic1541G::shiftBitIn() {
    ud2_ = ud2_ << 1 | ud2Input_;
    bitCount_ = (bitCount_ & (kBitsPerByte - 1)) + 1;
    lastReadByte_ = static_cast<uint8_t>(ud2_);
    ZELK_DEBUG(trace(), Module::Global, "UF4.QB() Bit[%s] -> UE3[%d] UD2[0x%03X]", ud2Input_ ? "1" : "0", bitCount_,
               ud2_ & kSyncBits);

    setReadingSync((ud2_ & kSyncBits) == kSyncBits);
    if (readingSync_) bitCount_ = 0;
    if (bitCount_ == kBitsPerByte && byteReadyEnabled_ && !byteReady_) {
        ZELK_VERBOSE(trace(), Module::Global, "Track[%s] Byte Ready 0x%02X", trackName().c_str(), lastReadByte_);
        byteReady_ = true;
        signalByteReady("Byte Ready (Read)", true);
    }
}

inline void DiscDriveMechanic1541G::setReadingSync(bool sync) {
    if (sync == readingSync_) return;
    readingSync_ = sync;
    ZELK_VERBOSE(trace(), Module::Global, "Reading %s", sync ? "SYNC" : "DATA");
    notifyOutput("Sync Byte", kSync, !sync, 1);
}

void DiscDriveMechanic1541G::writeTick() {
    tickBitClock();
    if (!bitClock_.takeQbChange()) return;
    if (bitClock_.qb()) return shiftBitOut();
    ZELK_VERBOSE(trace(), Module::Global, "Track[%s] Position[%d:%d] Byte Invalid (Write)", trackName().c_str(),
                 head_.byte, head_.bit);
    signalByteReady("Byte Invalid (Write)", false);
}

void DiscDriveMechanic1541G::shiftBitOut() {
    // Reading leaves the count at 8 for a cell. Writing that starts then puts down a 0 and goes on to the next byte.
    const bool bit = writeByte_ & (0x80 >> bitCount_);
    if (writeProtected_) {
        track().advance(head_);
    } else {
        track().writeBit(head_, bit, density_);
        setDiscModified(true);
    }
    ZELK_DEBUG(trace(), Module::Global, "Track[%s] Write[$%02X:%d] Position[%d:%d]", trackName().c_str(), writeByte_,
               bitCount_, head_.byte, head_.bit);
    if (++bitCount_ < kBitsPerByte) return;

    bitCount_ = 0;
    if (byteReadyEnabled_) {
        signalByteReady("Byte Ready (Write)", true);
        ZELK_VERBOSE(trace(), Module::Global, "Track[%s] Position[%d:%d] Byte Ready (Write) (0x%02X)",
                     trackName().c_str(), head_.byte, head_.bit, writeByte_);
    }
    writeByte_ = nextWriteByte_;
    ZELK_VERBOSE(trace(), Module::Global, "Track[%s] Position[%d:%d] Set next write byte[0x%02X]", trackName().c_str(),
                 head_.byte, head_.bit, writeByte_);
}

}  // namespace zelk
