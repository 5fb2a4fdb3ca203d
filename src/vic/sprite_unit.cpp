#include "vic/sprite_unit.hpp"

#include <functional>
#include <utility>

namespace zelk::vic {

SpriteUnit::SpriteUnit(TraceContext& trace, const Registers& registers)
    : registers_(registers),
      sprites_{
          {{0, &trace}, {1, &trace}, {2, &trace}, {3, &trace}, {4, &trace}, {5, &trace}, {6, &trace}, {7, &trace}}} {}

template <class Predicate>
uint8_t SpriteUnit::those(Predicate predicate) const {
    uint8_t set = 0;
    for (int index = 0; index < kSprites; ++index) set |= std::invoke(predicate, sprites_[index]) << index;
    return set;
}

void SpriteUnit::updateSets() {
    withDma_ = those(&Sprite::hasDma);
    visible_ = those(&Sprite::isVisible);
    multiColor_ = those(&Sprite::isMultiColor);
}

void SpriteUnit::reset() {
    for (Sprite& sprite : sprites_) sprite.reset();
    updateSets();
    countersMatch_ = true;
    mayCrunch_ = false;
}

/// A loaded state may hold anything, so nothing is taken for granted after it.
void SpriteUnit::describeState(StateArchive& state) {
    for (int index = 0; index < kSprites; ++index) state.child(formatText("Sprite%d", index).c_str(), sprites_[index]);
    updateSets();
    countersMatch_ = false;
    mayCrunch_ = true;
}

void SpriteUnit::forgetYExpandCleared() {
    if (!std::exchange(mayCrunch_, false)) return;
    for (Sprite& sprite : sprites_) sprite.forgetYExpandCleared();
}

/// While idle, with no crunch to log, no base moves.
void SpriteUnit::advanceBases(int line) {
    if (idle() && !mayCrunch_) return;
    for (Sprite& sprite : sprites_) sprite.advanceBase(line);
    countersMatch_ = false;
    if (withDma_) withDma_ = those(&Sprite::hasDma);
}

void SpriteUnit::latchMultiColor() {
    multiColor_ = registers_.spriteMultiColor;
    for (Sprite& sprite : sprites_) sprite.setMultiColor(multiColor_ & sprite.bit());
}

void SpriteUnit::checkDmaStarts(int line) {
    if (!(registers_.spriteEnable & ~withDma_)) return;
    for (Sprite& sprite : sprites_) {
        if (registers_.spriteEnable & sprite.bit()) sprite.checkDmaStart(line);
    }
    withDma_ = those(&Sprite::hasDma);
}

void SpriteUnit::toggleYExpansion() {
    if (!registers_.spriteExpandY) return;
    for (Sprite& sprite : sprites_) {
        if (registers_.spriteExpandY & sprite.bit()) sprite.toggleYExpand();
    }
}

bool SpriteUnit::visibilityChanges(int line) const {
    return withDma_ != visible_ &&
           those([line](const Sprite& sprite) { return sprite.willBeVisible(line); }) != visible_;
}

/// While idle, MC is at MCBASE already and no sprite can become visible.
void SpriteUnit::startLine(int line) {
    if (idle()) return;
    for (Sprite& sprite : sprites_) sprite.startLine(line);
    countersMatch_ = true;
    if (withDma_ != visible_) visible_ = those(&Sprite::isVisible);
}

}  // namespace zelk::vic
