#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "vic/sprite.hpp"

namespace zelk::vic {

/// The eight sprites, and the steps of a raster line that they take together. Sets of sprites are bit masks.
class SpriteUnit : Pinned {
public:
    SpriteUnit(TraceContext& trace, const Registers& registers);

    Sprite& operator[](int index) { return sprites_[index]; }
    auto begin() { return sprites_.begin(); }
    auto end() { return sprites_.end(); }

    uint8_t withDma() const { return withDma_; }
    uint8_t visible() const { return visible_; }

    void reset();
    void describeState(StateArchive& state);

    /// Bits of the Y expansion register are being cleared, which the sprites hear of one by one.
    void clearingYExpand() { mayCrunch_ = true; }

    // In the order of their cycles. Each looks here whether it has anything to do, so that a line of idle sprites
    // calls none of them.
    void forgetYExpandCleared() {
        if (std::exchange(mayCrunch_, false)) forgetYExpandClearedOfAll();
    }
    /// While idle, with no crunch to log, no base moves.
    void advanceBases(int line) {
        if (!idle() || mayCrunch_) advanceBasesOfAll(line);
    }
    bool multiColorChanges() const { return multiColor_ != registers_.spriteMultiColor; }
    void latchMultiColor();
    /// Only an enabled sprite without DMA can start it.
    void checkDmaStarts(int line) {
        if (registers_.spriteEnable & ~withDma_) checkDmaStartsOfEnabled(line);
    }
    void toggleYExpansion() {
        if (registers_.spriteExpandY) toggleYExpansionOfExpanded();
    }
    bool visibilityChanges(int line) const { return withDma_ != visible_ && visibleFrom(line) != visible_; }
    /// While idle, MC is at MCBASE already and no sprite can become visible.
    void startLine(int line) {
        if (!idle()) startLineOfAll(line);
    }

private:
    void forgetYExpandClearedOfAll();
    void advanceBasesOfAll(int line);
    void checkDmaStartsOfEnabled(int line);
    void toggleYExpansionOfExpanded();
    void startLineOfAll(int line);
    /// The sprites that startLine leaves visible.
    uint8_t visibleFrom(int line) const;
    template <class Predicate>
    uint8_t those(Predicate predicate) const;
    void updateSets();
    /// No sprite has DMA or shows, and each has MC at MCBASE, so that the steps of a line change none of them.
    bool idle() const { return !withDma_ && !visible_ && countersMatch_; }

    const Registers& registers_;
    uint8_t withDma_ = 0;
    uint8_t visible_ = 0;
    uint8_t multiColor_ = 0;
    // Every MC is at its MCBASE, as startLine and a reset leave them. Only a sprite that shows reads and moves its MC,
    // and only a base move or a DMA start moves an MCBASE.
    bool countersMatch_ = true;
    // A Y expansion bit may have been cleared since cycle 15, and a base move would log the crunch.
    bool mayCrunch_ = false;
    std::array<Sprite, kSprites> sprites_;
};

}  // namespace zelk::vic
