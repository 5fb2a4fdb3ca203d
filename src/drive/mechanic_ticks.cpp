// The read and write electronics, at 16 MHz.

#include <algorithm>
#include <bit>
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
            // Leaps are planned only in read mode, from a rise of QB to another, and any change of the head mode or
            // the density gives them up.
            leap();
            planLeapFromRise();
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
    if (headMode_ == HeadMode::Read && bitClock_.isAtRise()) planLeapFromRise();
}

/// planLeap() where QB has just risen in read mode, as it has where a leap ends.
inline void DiscDriveMechanic1541G::planLeapFromRise() {
    if (trace().isOn(Module::Global, TraceLevel::Debug)) return;

    const int halfCell = bitClock_.halfCellTicks();
    // Out of SYNC the count goes up by one a bit, and the leap ends with the bit that fills a byte. In SYNC it stays 0.
    const int most = readingSync_ ? Leap::kMaxBits : kBitsPerByte - (bitCount_ & (kBitsPerByte - 1));
    if (!planRegularLeap(halfCell, most)) planLeapCellByCell(halfCell, most);
}

/// Cell by cell, as the head comes to them.
void DiscDriveMechanic1541G::planLeapCellByCell(int halfCell, int most) {
    const bool syncBefore = readingSync_;
    DiscTrack::CellReader reader(track(), head_);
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
    leap_.ticks = ticks;
    leap_.bits = bits;
    // The bits of the leap are the last that went into the shift register, which holds them all.
    static_assert(Leap::kMaxBits < 32);
    leap_.values = ud2 & ((1u << bits) - 1);
    leap_.regularPhase = 0;
    leap_.head = head;
    leap_.bitClock = bitClock;
    dueTicks_ = due > 0 ? due : ticks;
}

/// The common case of planLeap(), worked out for all bits at once. Where the cells are one tick wider than the
/// clock's own (their zone is the density), and the next cell begins more than half a cell after a rise but soon
/// enough that the leap's bits cannot push it beyond the next, the head reads just one cell between two rises: a flux
/// change puts the next rise half a cell after it, and the next cell half a cell and a tick after that; a cell
/// without one leaves the rise a clock's cell on and the next cell a tick later. Each bit is then its cell, unless
/// UF4 wraps after four cells without a flux change, where this gives up and the bits are looked at one by one.
/// It plans the very leap that planLeap() would, so what must bring the mechanism up to date stays as it is.
inline bool DiscDriveMechanic1541G::planRegularLeap(int halfCell, int most) {
    const int cellTicks = 2 * halfCell;
    const int phase = head_.bitTime + 1;  // to the next cell, from halfCell + 1 to cellTicks + 1 - Leap::kMaxBits
    if (static_cast<unsigned>(phase - halfCell - 1) > static_cast<unsigned>(halfCell - Leap::kMaxBits)) return false;
    static_assert(kSpeedZones[0].cellTicks == 64 && kSpeedZones[1].cellTicks == 60 && kSpeedZones[2].cellTicks == 56 &&
                  kSpeedZones[3].cellTicks == 52);  // 4 * (16 - zone), as the density's
    const DiscTrack& disc = track();
    uint32_t cells = 0;
    if (!disc.followingBits(head_, bitClock_.density(), cells)) return false;

    // The leap ends with the bit that changes SYNC: in SYNC the first 0, else the first that makes ten 1 bits.
    int bits = most;
    if (readingSync_) {
        bits = std::min(bits, std::countl_one(cells) + 1);
    } else {
        static_assert(Leap::kMaxBits == 16);
        const uint32_t seen = ud2_ << 16 | cells >> 16;  // the bit of the leap's i-th cell at 15 - i
        const uint32_t two = seen & seen >> 1;
        const uint32_t four = two & two >> 2;
        if (const uint32_t syncs = four & four >> 4 & two >> 8 & 0xFFFF)
            bits = std::min(bits, 17 - static_cast<int>(std::bit_width(syncs)));
    }
    // Cells without a flux change, with those before the leap above them: four in a row make UF4 wrap.
    const int quiet = bitClock_.quietCells();
    const uint32_t still = ~(cells >> quiet);  // the leap's i-th cell at 31 - quiet - i
    if ((still & still >> 1 & still >> 2 & still >> 3) >> (32 - quiet - bits) != 0) return false;

    const uint32_t values = cells >> (32 - bits);
    // The rise after the last flux change is half a cell after it; the bits after it each take a clock's cell.
    int ticks = cellTicks * bits;
    int quietAfter = quiet + bits;
    int phaseAfter = phase + bits;
    if (values != 0) {
        const int last = bits - 1 - std::countr_zero(values);
        ticks = phase + halfCell + cellTicks * (bits - 1) + last;
        quietAfter = bits - 1 - last;
        phaseAfter = halfCell + 1 + quietAfter;
    }
    // Byte ready ends where QB falls, half a cell after a rise: the first of the leap when that bit filled the byte.
    // No flux change comes as early as that here, so none hides the edge.
    int due = ticks;
    if (byteReady_ && bitCount_ != kBitsPerByte) {
        due = halfCell;
    } else if (byteReady_ && bits > 1) {
        due = (values >> (bits - 1) ? phase + halfCell : cellTicks) + halfCell;
    }

    HeadPosition& head = leap_.head;
    head = head_;
    const auto passed = static_cast<unsigned>(head_.bit + bits);
    head.byte += passed / kBitsPerByte;
    head.bit = static_cast<int>(passed % kBitsPerByte);
    if (head.byte >= disc.size()) head.byte -= disc.size();
    head.bitTime = phaseAfter - 1;
    leap_.bitClock = bitClock_;
    leap_.bitClock.leapToRiseAfter(values != 0, quietAfter);
    leap_.ticks = ticks;
    leap_.bits = bits;
    leap_.values = values;
    leap_.regularPhase = phase;
    dueTicks_ = due;
    return true;
}

inline void DiscDriveMechanic1541G::leap() {
    owedTicks_ -= std::exchange(leap_.ticks, 0);
    dueTicks_ = 1;
    head_ = leap_.head;
    bitClock_ = leap_.bitClock;
    if (const int passed = leap_.bits - 1; passed > 0) {
        ud2_ = ud2_ << passed | leap_.values >> 1;
        // What shiftBitIn made of all bits but the last: SYNC stayed as it was.
        bitCount_ = readingSync_ ? 0 : (bitCount_ & (kBitsPerByte - 1)) + passed;
        lastReadByte_ = static_cast<uint8_t>(ud2_);
    }
    ud2Input_ = leap_.values & 1;
    shiftBitIn();
}

/// The bits of the leap whose rise has come are in the shift register, without waiting for its end.
uint8_t DiscDriveMechanic1541G::lastReadByteInLeap() const {
    const int owed = owedTicks_ + (isTurning() ? kTicksPerCycle * (plannedCycles_ - quietCycles_) : 0);
    int passed = 0;
    if (const int halfCell = leap_.bitClock.halfCellTicks(); leap_.regularPhase > 0) {
        // As planRegularLeap() worked them out.
        for (int rise = 0, phase = leap_.regularPhase; passed < leap_.bits - 1; ++passed) {
            const bool flux = leap_.values >> (leap_.bits - 1 - passed) & 1;
            rise += flux ? phase + halfCell : 2 * halfCell;
            if (rise > owed) break;
            phase = flux ? halfCell + 1 : phase + 1;
        }
    } else {
        while (passed < leap_.bits - 1 && leap_.rises[passed] <= owed) ++passed;
    }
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
