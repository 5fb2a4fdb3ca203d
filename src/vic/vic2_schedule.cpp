// What the chip does in each half-cycle of a line, up to the pixels.

#include <algorithm>

#include "cpu/mos6502.hpp"
#include "vic/vic2.hpp"

namespace zelk {

using namespace vic;

namespace {

constexpr int kFirstBadLine = 0x30;
constexpr int kLastBadLine = 0xF7;

}  // namespace

/// Whether a duty's work stays inside the chip, so that nothing it does can ask for attention.
constexpr bool staysInside(Duty duty) {
    return duty == Duty::None || duty == Duty::ForgetYExpandCleared;
}

constexpr bool evaluatesBadLine(Duty duty) {
    return duty == Duty::StartLine || duty == Duty::StartFrame;
}

/// The duties after which the sprites may start or stop holding DMA or showing.
constexpr bool movesSprites(Duty duty) {
    return duty == Duty::AdvanceSprites || duty == Duty::StartSprites || duty == Duty::ToggleYExpansion ||
           duty == Duty::EndRow;
}

/// A slot is known when this is compiled, so each handler holds only its own work. Equal slots share one.
///
/// Attention is asked for only by the chip's own duties and by calls from outside, which may come wherever the chip
/// calls out: a line, the log, the trace, a watched bus. A plain handler whose work did none of that cannot have
/// been asked, so it only moves the raster on; the attentive handlers, and the last of a line, always look.
///
/// The handlers are chosen for the bad line condition and for the sprites, which change only where they are chosen
/// again; only the duties that change them look for themselves, and choose again. The bad line condition chooses for
/// itself where it changes. Of the sprites' duties all but the row's end change no more than the sprites' sets, and
/// the handler that runs was chosen for those sets as they were before, so they choose again only where the sprites
/// have stopped or started being idle.
template <Slot slot, int variant>
void VIC2::run(VIC2& chip) {
    constexpr bool kAttentiveOnly = variant & kAttentive;
    constexpr bool kEvaluates = evaluatesBadLine(slot.duty);
    constexpr bool kIdleSprites = (variant & kSpritesIdle) && !movesSprites(slot.duty);
    chip.perform<slot.duty>();
    if constexpr (slot.duty == Duty::EndRow) {
        chip.chooseHandlers();
    } else if constexpr (movesSprites(slot.duty)) {
        if (chip.spritesIdle() != ((variant & kSpritesIdle) != 0)) chip.chooseHandlers();
    }
    const bool badLine = kEvaluates ? chip.badLine_ : (variant & kBadLine) != 0;
    if constexpr (slot.claim != Claim::Unchanged) {
        // A change of BA calls out, and takes the rest of the slot with it, which keeps the usual way free of calls.
        const bool claimed = !(slot.claim == Claim::Sprites && kIdleSprites) && chip.claims<slot>(badLine);
        if (claimed != chip.busClaimed_) [[unlikely]] {
            return runChangingBA<slot>(chip, claimed);
        }
        chip.countUnchangedClaim(claimed);
    }
    constexpr bool kPlain = !kAttentiveOnly && staysInside(slot.duty);
    if constexpr (slot.access == Access::Matrix) {
        // Only a bad line reads the matrix, and then out of line, which keeps the usual way free of saved registers.
        if (badLine) return chip.readMatrix();
    } else if constexpr (slot.access == Access::Graphics && kPlain && (variant & kDeferred)) {
        // These handlers are chosen only while the accesses wait, which nothing in a plain half-cycle stops.
        if (chip.graphics_.busWatched()) [[unlikely]] {
            return chip.fetchWatchedFromNow();
        }
        ++chip.raster_.halfCycle;
        return;
    } else if constexpr (slot.access == Access::Graphics && kPlain && (variant & kIdleFetches)) {
        // These handlers are chosen only in the idle state while the plain accesses are chosen, both of which change
        // only where the handlers are chosen again.
        if (!chip.graphics_.idleFetch()) [[unlikely]] {
            return chip.graphics_.gAccessEndingHalfCycle();
        }
    } else if constexpr (slot.access == Access::Graphics && kPlain) {
        return chip.graphics_.gAccessEndingHalfCycle();
    } else if constexpr (slot.access == Access::SpriteData && kIdleSprites) {
        chip.fetchSpriteData<true>(slot.sprite, slot.byte);
    } else if (!chip.access<slot>()) {
        return chip.endHalfCycle();
    }
    if (!kPlain) return chip.endHalfCycle();
    ++chip.raster_.halfCycle;
}

[[gnu::noinline]] void VIC2::fetchWatchedFromNow() {
    stopDeferring();
    graphics_.gAccessEndingHalfCycle();
}

/// Every other way leaves in a call of its own, so that the quick one keeps nothing for after it.
[[gnu::noinline]] void VIC2::readMatrix() {
    if (claimedCycles_ >= kBusHandoverCycles && graphics_.quickCAccess()) [[likely]] {
        return endHalfCycle();
    }
    readMatrixSlowly();
}

[[gnu::noinline]] void VIC2::readMatrixSlowly() {
    cAccess();
    endHalfCycle();
}

template <Slot slot>
[[gnu::noinline]] void VIC2::runChangingBA(VIC2& chip, bool claimed) {
    chip.changeBA(claimed);
    chip.countClaimedCycle(claimed);
    chip.access<slot>();
    chip.endHalfCycle();
}

template <Slot slot>
inline bool VIC2::claims(bool badLine) const {
    if constexpr (slot.claim == Claim::BadLine) return badLine;
    return (sprites_.withDma() & slot.claimingSprites) != 0;
}

/// Gives whether the access stayed inside the chip.
template <Slot slot>
inline bool VIC2::access() {
    if constexpr (slot.access == Access::Matrix) {
        if (!badLine_) return true;
        cAccess();
        return false;
    }
    if constexpr (slot.access == Access::Graphics) return gAccess();
    if constexpr (slot.access == Access::SpritePointer) return sprites_[slot.sprite].fetchPointer();
    if constexpr (slot.access == Access::SpriteData) return fetchSpriteData<false>(slot.sprite, slot.byte);
    return true;
}

/// A g-access that waits stays inside the chip, until the bus is watched.
inline bool VIC2::gAccess() {
    if (graphics_.defers()) {
        if (!graphics_.busWatched()) [[likely]] {
            return true;
        }
        stopDeferring();
    }
    return graphics_.gAccess();
}

template <Duty duty>
void VIC2::perform() {
    switch (duty) {
        case Duty::None: break;
        case Duty::StartLine: startLine(); break;
        case Duty::StartFrame:
            if (raster_.frameDone) startFrame();
            break;
        case Duty::StartRow:
            graphics_.delayLine().restart(registers_.xScroll);
            graphics_.startRow(raster_.line, badLine_);
            // Only whether the accesses wait can have changed here.
            if (graphics_.deferFetches(badLine_)) chooseHandlers();
            break;
        case Duty::ForgetYExpandCleared: sprites_.forgetYExpandCleared(); break;
        case Duty::AdvanceSprites: sprites_.advanceBases(raster_.line); break;
        case Duty::StartSprites: startSprites(); break;
        case Duty::ToggleYExpansion:
            sprites_.checkDmaStarts(raster_.line);
            sprites_.toggleYExpansion();
            break;
        case Duty::EndRow: checkRowEnd(); break;
        case Duty::CheckVerticalBorder: checkBorderLine(); break;
    }
}

template <const Schedule& schedule, int halfCycles, int variant, size_t... index>
constexpr VIC2::Handlers VIC2::makeHandlers(std::index_sequence<index...>) {
    // The last half-cycle of a line, and any past it, always looks: the line ends there. Only a g-access tells the
    // kinds of fetch apart, so the other half-cycles share the handlers of the usual kind, which keeps fewer of them
    // in the caches.
    constexpr auto variantAt = [](size_t halfCycle) {
        const int shared =
            schedule[halfCycle].access == Access::Graphics ? variant : variant & ~(kDeferred | kIdleFetches);
        return static_cast<int>(halfCycle) + 1 >= halfCycles ? shared | kAttentive : shared;
    };
    return {&run<schedule[index], variantAt(index)>...};
}

template <const Schedule& schedule, int halfCycles, size_t... variant>
constexpr VIC2::HandlerTables VIC2::makeTables(std::index_sequence<variant...>) {
    return {makeHandlers<schedule, halfCycles, variant>(std::make_index_sequence<kMaxHalfCycles>())...};
}

const VIC2::HandlerTables& VIC2::handlersFor(bool ntsc) {
    static constexpr std::array kHandlers = {
        makeTables<kPalSchedule, kPal.halfCycles>(std::make_index_sequence<kVariants>()),
        makeTables<kNtscSchedule, kNtsc.halfCycles>(std::make_index_sequence<kVariants>())};
    return kHandlers[ntsc];
}

void VIC2::startLine() {
    if (!raster_.frameDone) {
        raster_.line = std::min(raster_.line + 1, kPlaneLines - 1);  // a damaged state can miss its end of frame
        announceLine();
        ZELK_DEBUG(trace(), Module::Vic, "Rasterline[%d] Started", raster_.line);
        compareRasterLine();
    }
    graphics_.delayLine().restart(registers_.xScroll);
    latchDisplayEnable();
    evaluateBadLine();
}

/// Line 0 begins a cycle later than the others.
void VIC2::startFrame() {
    catchUp();
    raster_.frameDone = false;
    raster_.line = 0;
    graphics_.startFrame();
    displayEnabledIn30_ = false;
    announceLine();
    compareRasterLine();
    evaluateBadLine();
}

void VIC2::announceLine() {
    trace().setRasterLine(raster_.line);
    trace().onRasterlineStart(raster_.line);
}

void VIC2::compareRasterLine() {
    if (raster_.line == registers_.compareLine) interrupts_.request(kRasterIrq);
}

/// The chip looks in every cycle, but the answer changes only with the line or the register.
void VIC2::latchDisplayEnable() {
    if (raster_.line == kFirstBadLine && registers_.displayEnabled && !std::exchange(displayEnabledIn30_, true)) {
        ZELK_DEBUG(trace(), Module::Vic, "Display enabled in 0x30");
    }
}

void VIC2::evaluateBadLine() {
    const int line = raster_.line;
    const bool bad = displayEnabledIn30_ && line >= kFirstBadLine && line <= kLastBadLine &&
                     (line & kScrollMask) == registers_.yScroll;
    if (std::exchange(badLine_, bad) == bad) return;
    if (bad) stopDeferring();  // the c-accesses step the counters
    chooseHandlers();
    if (bad && !graphics_.isDisplaying()) askAttention();
    ZELK_DEBUG(trace(), Module::Vic, "Rasterline[%d] Cycle[%d]: Badline %s", line, raster_.cycle(), bad ? "Yes" : "No");
    record(trace(), bad ? Event::BadLineOn : Event::BadLineOff);
}

void VIC2::startSprites() {
    setBA(false);
    if (sprites_.multiColorChanges()) {
        catchUp();
        sprites_.latchMultiColor();
    }
    sprites_.checkDmaStarts(raster_.line);
}

void VIC2::checkRowEnd() {
    graphics_.checkRowEnd(raster_.line, badLine_);
    if (sprites_.visibilityChanges(raster_.line)) {
        catchUp();
        askAttention();
    }
    sprites_.startLine(raster_.line);
}

void VIC2::checkBorderLine() {
    ZELK_DEBUG(trace(), Module::Vic, "Rasterline[%d]: Check TB Border[%d,%d] Display[%s]", raster_.line,
               border_.lines.close, border_.lines.open, registers_.displayEnabled ? "On" : "Off");
    if (!border_.switchesIn(raster_.line)) return;
    catchUp();
    border_.checkBorderLine(raster_.line, registers_.displayEnabled, &trace());
}

inline void VIC2::setBA(bool claimed) {
    if (claimed != busClaimed_) [[unlikely]] {
        changeBA(claimed);
        return countClaimedCycle(claimed);
    }
    countUnchangedClaim(claimed);
}

void VIC2::changeBA(bool claimed) {
    busClaimed_ = claimed;
    notifyOutput("BA", kBusAvailableGroup, claimed, 1);
    record(trace(), claimed ? Event::BusClaimed : Event::BusReleased);
}

/// The early access leaves in a call of its own, so that the usual way keeps nothing for after it.
inline void VIC2::cAccess() {
    if (claimedCycles_ < kBusHandoverCycles) [[unlikely]] {
        return earlyCAccess();
    }
    graphics_.cAccess();
}

[[gnu::noinline]] void VIC2::earlyCAccess() {
    const uint16_t address = processor_ ? processor_->core().pc : 0;
    graphics_.earlyCAccess(address, processor_ && ram_ ? ram_->read(address) : 0);
}

/// Gives whether that stayed inside the chip: drawing may raise an interrupt. While the sprites are idle none shows.
template <bool idle>
inline bool VIC2::fetchSpriteData(int index, int byte) {
    Sprite& sprite = sprites_[index];
    const bool visible = !idle && sprite.isVisible();
    if (visible) catchUp();
    sprite.fetchData(byte, idle);
    return !visible;
}

}  // namespace zelk
