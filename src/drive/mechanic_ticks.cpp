// The read and write electronics, at 16 MHz.

#include <algorithm>

#include "drive/mechanic.hpp"

namespace zelk {
namespace {

/// Ten 1 bits in a row, which the group code never makes.
constexpr uint32_t kSyncBits = 0x3FF;

}  // namespace

void DiscDriveMechanic1541G::runTicks() {
    do {
        settle();
        --owedTicks_;
        if (headMode_ == HeadMode::Read) {
            readTick();
        } else {
            writeTick();
        }
        quietTicks_ = countQuietTicks();
    } while (owedTicks_ > quietTicks_);
}

/// Makes up for the quiet ticks that are owed. The next tick is then stepped in full, so whatever
/// countQuietTicks() went by may be changed.
void DiscDriveMechanic1541G::settle() {
    const int ticks = std::min(owedTicks_, quietTicks_);
    owedTicks_ -= ticks;
    quietTicks_ = 0;
    if (headMode_ == HeadMode::Read) head_.bitTime -= ticks;
    bitClock_.skip(ticks, [this] {
        if (bitClock_.takeQbChange()) ud2Input_ = bitClock_.inFirstCell();
    });
}

/// A tick is quiet when it sends no signal, shifts no bit, logs nothing and does not look at the disc.
int DiscDriveMechanic1541G::countQuietTicks() const {
    if (trace().isOn(Module::Global, TraceLevel::Debug)) return 0;
    if (headMode_ == HeadMode::Write) return bitClock_.ticksBeforeQbChanges();
    return std::min(head_.bitTime, byteReady_ ? bitClock_.ticksBeforeQbChanges() : bitClock_.ticksBeforeQbRises());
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
    } else if (byteReady_ && bitCount_ != kBitsPerByte) {
        ZELK_DEBUG(trace(), Module::Global, "%s Byte Clear", trackName().c_str());
        byteReady_ = false;
        notifyOutput("Byte Ready (Clear)", kByteReady, 0, 1);
    }
}

inline void DiscDriveMechanic1541G::shiftBitIn() {
    ud2_ = ud2_ << 1 | ud2Input_;
    bitCount_ = bitCount_ % kBitsPerByte + 1;
    lastReadByte_ = static_cast<uint8_t>(ud2_);
    ZELK_DEBUG(trace(), Module::Global, "UF4.QB() Bit[%s] -> UE3[%d] UD2[0x%03X]", ud2Input_ ? "1" : "0", bitCount_,
               ud2_ & kSyncBits);

    setReadingSync((ud2_ & kSyncBits) == kSyncBits);
    if (readingSync_) bitCount_ = 0;
    if (bitCount_ == kBitsPerByte && byteReadyEnabled_ && !byteReady_) {
        ZELK_VERBOSE(trace(), Module::Global, "Track[%s] Byte Ready 0x%02X", trackName().c_str(), lastReadByte_);
        byteReady_ = true;
        notifyOutput("Byte Ready (Read)", kByteReady, 1, 1);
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
    notifyOutput("Byte Invalid (Write)", kByteReady, 0, 1);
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
        notifyOutput("Byte Ready (Write)", kByteReady, 1, 1);
        ZELK_VERBOSE(trace(), Module::Global, "Track[%s] Position[%d:%d] Byte Ready (Write) (0x%02X)",
                     trackName().c_str(), head_.byte, head_.bit, writeByte_);
    }
    writeByte_ = nextWriteByte_;
    ZELK_VERBOSE(trace(), Module::Global, "Track[%s] Position[%d:%d] Set next write byte[0x%02X]", trackName().c_str(),
                 head_.byte, head_.bit, writeByte_);
}

}  // namespace zelk
