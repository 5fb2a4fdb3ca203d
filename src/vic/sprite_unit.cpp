/*
 * Runs the eight sprites through the steps of a raster line and keeps bit masks of which have DMA,
 * show and use multicolour. The inline steps in the header test these masks and two flags, and
 * call the loops here only where these do not rule out work. A step that could change a mask
 * therefore counts it again, or a later step would skip a sprite that needs it.
 */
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
    // The predicate has to give 0 or 1, which becomes the sprite's bit: sprites 0 and 3 alone give
    // 1 | 8 = 0x09.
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

void SpriteUnit::forgetYExpandClearedOfAll() {
    for (Sprite& sprite : sprites_) sprite.forgetYExpandCleared();
}

void SpriteUnit::advanceBasesOfAll(int line) {
    for (Sprite& sprite : sprites_) sprite.advanceBase(line);
    countersMatch_ = false;
    // With no DMA the recount is left out, which relies on a base move never starting one.
    if (withDma_) withDma_ = those(&Sprite::hasDma);
}

void SpriteUnit::latchMultiColor() {
    multiColor_ = registers_.spriteMultiColor;
    for (Sprite& sprite : sprites_) sprite.setMultiColor(multiColor_ & sprite.bit());
}

void SpriteUnit::checkDmaStartsOfEnabled(int line) {
    for (Sprite& sprite : sprites_) {
        if (registers_.spriteEnable & sprite.bit()) sprite.checkDmaStart(line);
    }
    withDma_ = those(&Sprite::hasDma);
}

void SpriteUnit::toggleYExpansionOfExpanded() {
    for (Sprite& sprite : sprites_) {
        if (registers_.spriteExpandY & sprite.bit()) sprite.toggleYExpand();
    }
}

uint8_t SpriteUnit::visibleFrom(int line) const {
    return those([line](const Sprite& sprite) { return sprite.willBeVisible(line); });
}

void SpriteUnit::startLineOfAll(int line) {
    for (Sprite& sprite : sprites_) sprite.startLine(line);
    countersMatch_ = true;
    // Equal sets are taken to stay equal through startLine, the same shortcut as in
    // visibilityChanges.
    if (withDma_ != visible_) visible_ = those(&Sprite::isVisible);
}

}  // namespace zelk::vic
