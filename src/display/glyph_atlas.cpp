/*
 * Rasterises characters and discs when they are first asked for and packs them into one texture,
 * so that a later request is only a map lookup. Both lookups hand new shapes to `add`, which fills
 * the texture in shelves from left to right and moves the shared place for the next shape. No
 * shape is ever taken out again.
 */
#include "display/glyph_atlas.hpp"

#include <algorithm>
#include <glm/geometric.hpp>

namespace zelk {
namespace {

constexpr int kAtlasSize = 512;
constexpr uint8_t kCovered = 255;

platform::Glyph makeSquare(int size) {
    return {.width = size, .height = size, .coverage = std::vector<uint8_t>(size * size, kCovered)};
}

platform::Glyph makeDisc(int radius) {
    platform::Glyph disc = makeSquare(2 * radius);
    for (int y = 0; y < disc.height; ++y) {
        for (int x = 0; x < disc.width; ++x) {
            const float distance = glm::distance(glm::vec2(x, y) + 0.5f, glm::vec2(radius));
            // Fades over the one pixel about the rim. For radius 3, pixel (1, 0) has its centre
            // 2.92 from the middle, so its coverage is 0.58 and its byte 149.
            const float coverage = std::clamp(radius + 0.5f - distance, 0.0f, 1.0f);
            disc.coverage[y * disc.width + x] = static_cast<uint8_t>(coverage * kCovered);
        }
    }
    return disc;
}

}  // namespace

GlyphAtlas::GlyphAtlas(platform::Font& font)
    : font_(font), texture_(platform::PixelFormat::Red, kAtlasSize, kAtlasSize, platform::Filter::Nearest) {
    const Entry square = add(makeSquare(2));
    // The point that the square's four texels share, so rounding to any side still samples a
    // covered one.
    solid_ = (square.uvFrom + square.uvTo) / 2.0f;
}

const GlyphAtlas::Entry& GlyphAtlas::character(char32_t character, int size, int phase) {
    // Size and phase share the low half of the key: size 12 at phase 2 gives 38. This is unique
    // only while the phase stays below `kPhases`.
    const auto [place, isNew] = characters_.try_emplace(uint64_t{character} << 32 | (size * kPhases + phase));
    if (isNew) place->second = add(font_.rasterise(character, size, static_cast<float>(phase) / kPhases));
    return place->second;
}

const GlyphAtlas::Entry& GlyphAtlas::disc(int radius) {
    const auto [place, isNew] = discs_.try_emplace(radius);
    if (isNew) place->second = add(makeDisc(radius));
    return place->second;
}

GlyphAtlas::Entry GlyphAtlas::add(const platform::Glyph& glyph) {
    // The next shelf starts below the tallest shape of this one.
    if (next_.x + glyph.width > kAtlasSize) {
        next_ = {0, next_.y + shelfHeight_};
        shelfHeight_ = 0;
    }
    const bool fits = glyph.width <= kAtlasSize && next_.y + glyph.height <= kAtlasSize;
    // A shape without pixels, or without room, keeps its advance, so the pen still moves on.
    if (glyph.coverage.empty() || !fits) return {.advance = glyph.advance};

    texture_.update(next_.x, next_.y, glyph.width, glyph.height, glyph.coverage.data());
    const glm::vec2 corner = next_;
    const glm::vec2 size(glyph.width, glyph.height);
    next_.x += glyph.width;
    shelfHeight_ = std::max(shelfHeight_, glyph.height);
    return {.offset = {glyph.left, -glyph.top},
            .size = size,
            .uvFrom = corner / float{kAtlasSize},
            .uvTo = (corner + size) / float{kAtlasSize},
            .advance = glyph.advance};
}

}  // namespace zelk
