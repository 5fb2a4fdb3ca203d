/*
 * Keeps lines of text by key and paints them over raster lines, one glyph row at a time. Changes
 * and drawing share the mutex, while any_ lets draw pass without locking when the map is empty.
 * Each overlay carries the glyph row due next, so its eight lines have to come in order.
 */
#include "vic/overlays.hpp"

#include <algorithm>

#include "vic/registers.hpp"

namespace zelk::vic {

namespace {

constexpr uint32_t kCharacterRomBase = 0xD000;
constexpr uint32_t kGlyphs = 512;
constexpr int kGlyphSize = 8;

void assignText(Overlay& overlay, uint8_t colour, int count, const uint32_t* codes) {
    overlay.colour = colour & kColourMask;
    // Null codes change the colour alone and keep the old text and count.
    if (!codes) return;
    overlay.count = std::clamp(count, 0, Overlay::kMaxCodes);
    std::copy_n(codes, overlay.count, overlay.codes.begin());
}

}  // namespace

void Overlays::add(int key, int x, int y, uint8_t colour, int count, const uint32_t* codes) {
    Overlay overlay = {.y = y, .x = x};
    assignText(overlay, colour, count, codes);
    const std::lock_guard lock(mutex_);
    // A key that is already present keeps its old overlay, text and position included.
    overlays_.try_emplace(key, overlay);
    any_ = true;
}

void Overlays::setText(int key, uint8_t colour, int count, const uint32_t* codes) {
    const std::lock_guard lock(mutex_);
    if (const auto found = overlays_.find(key); found != overlays_.end()) {
        assignText(found->second, colour, count, codes);
    }
}

void Overlays::setPosition(int key, int x, int y) {
    const std::lock_guard lock(mutex_);
    if (const auto found = overlays_.find(key); found != overlays_.end()) {
        found->second.x = x;
        found->second.y = y;
    }
}

void Overlays::remove(int key) {
    const std::lock_guard lock(mutex_);
    overlays_.erase(key);
    any_ = !overlays_.empty();
}

void Overlays::drawAll(int line, std::span<uint8_t> pixels) {
    if (!characterRom_) return;
    const std::lock_guard lock(mutex_);
    for (auto& [key, overlay] : overlays_) {
        if (overlay.y != line - overlay.row) continue;
        drawRow(overlay, pixels);
        overlay.row = (overlay.row + 1) % kGlyphSize;
    }
}

void Overlays::drawRow(const Overlay& overlay, std::span<uint8_t> pixels) const {
    // Sixty-four bits let the column run past the largest int without overflow, and text may start
    // left of the plane.
    int64_t column = overlay.x;
    for (const uint32_t code : std::span(overlay.codes).first(overlay.count)) {
        const uint8_t glyphRow = characterRom_->read(kCharacterRomBase + code % kGlyphs * kGlyphSize + overlay.row);
        for (uint8_t bit = 0x80; bit != 0; bit >>= 1, ++column) {
            if ((glyphRow & bit) && column >= 0 && column < std::ssize(pixels)) pixels[column] = overlay.colour;
        }
    }
}

}  // namespace zelk::vic
