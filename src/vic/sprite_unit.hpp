#pragma once

#include <array>
#include <cstdint>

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

    // In the order of their cycles.
    void forgetYExpandCleared();
    void advanceBases(int line);
    bool multiColorChanges() const { return multiColor_ != registers_.spriteMultiColor; }
    void latchMultiColor();
    void checkDmaStarts(int line);
    void toggleYExpansion();
    bool visibilityChanges(int line) const;
    void startLine(int line);

private:
    template <class Predicate>
    uint8_t those(Predicate predicate) const;
    void updateSets();

    const Registers& registers_;
    uint8_t withDma_ = 0;
    uint8_t visible_ = 0;
    uint8_t multiColor_ = 0;
    std::array<Sprite, kSprites> sprites_;
};

}  // namespace zelk::vic
