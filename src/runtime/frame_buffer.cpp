#include "runtime/frame_buffer.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <tuple>

#include "framework/byte_shuffles.hpp"
#include "framework/palette.hpp"
#include "zelk/flat.h"

namespace zelk {

namespace {

/// Makes first..last a range inside 0..size that is not empty.
void clampRange(int& first, int& last, int size) {
    first = std::clamp(first, 0, size - 1);
    last = std::clamp(last, first + 1, size);
}

uint8_t average(uint8_t a, uint8_t b) {
    return static_cast<uint8_t>((a + b + 1) >> 1);
}

uint32_t colourOf(uint8_t colour) {
    return kPalette[colour % kPalette.size()];
}

#ifdef ZELK_SHUFFLES
/// Byte k of each of the sixteen colours, so that one shuffle looks up that byte of sixteen pixels at once.
struct PaletteBytes {
    std::array<std::array<uint8_t, kPalette.size()>, sizeof(uint32_t)> bytes{};
    constexpr PaletteBytes() {
        for (size_t k = 0; k < bytes.size(); ++k) {
            for (size_t i = 0; i < kPalette.size(); ++i) bytes[k][i] = static_cast<uint8_t>(kPalette[i] >> (8 * k));
        }
    }
};
constexpr PaletteBytes kPaletteBytes;

/// The same as colourOf for each colour, sixteen at a time.
[[gnu::target("ssse3")]] size_t convertSixteens(std::span<const uint8_t> colours, uint32_t* row) {
    const __m128i mask = _mm_set1_epi8(static_cast<char>(kPalette.size() - 1));
    __m128i tables[sizeof(uint32_t)];  // NOLINT(*-avoid-c-arrays): a std::array would drop the vector's alignment
    for (size_t k = 0; k < sizeof(uint32_t); ++k) {
        tables[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kPaletteBytes.bytes[k].data()));
    }
    size_t done = 0;
    for (; colours.size() - done >= 16; done += 16) {
        const __m128i indices = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&colours[done])), mask);
        const __m128i blue = _mm_shuffle_epi8(tables[0], indices);
        const __m128i green = _mm_shuffle_epi8(tables[1], indices);
        const __m128i red = _mm_shuffle_epi8(tables[2], indices);
        const __m128i alpha = _mm_shuffle_epi8(tables[3], indices);
        const __m128i lowBlueGreen = _mm_unpacklo_epi8(blue, green);
        const __m128i highBlueGreen = _mm_unpackhi_epi8(blue, green);
        const __m128i lowRedAlpha = _mm_unpacklo_epi8(red, alpha);
        const __m128i highRedAlpha = _mm_unpackhi_epi8(red, alpha);
        auto* out = reinterpret_cast<__m128i*>(row + done);
        _mm_storeu_si128(out, _mm_unpacklo_epi16(lowBlueGreen, lowRedAlpha));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(lowBlueGreen, lowRedAlpha));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(highBlueGreen, highRedAlpha));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(highBlueGreen, highRedAlpha));
    }
    return done;
}
#endif

/// Turns colour indices into ARGB pixels.
void convertColours(std::span<const uint8_t> colours, uint32_t* row) {
    size_t done = 0;
#ifdef ZELK_SHUFFLES
    if (hasShuffles()) done = convertSixteens(colours, row);
#endif
    std::ranges::transform(colours.subspan(done), row + done, colourOf);
}

}  // namespace

FrameBuffer::Row FrameBuffer::addLine(int line, std::span<const uint8_t> colours) {
    if (line < crop_.firstLine || line >= crop_.lastLine) return {};
    const int shownLine = line - crop_.firstLine;
    colours = colours.subspan(std::min<size_t>(crop_.firstX, colours.size()));
    colours = colours.first(std::min<size_t>(destWidth_, colours.size()));
    const Row shown = {shownLine, {rowAt(shownLine * rowsPerLine() + lineOffset_), static_cast<size_t>(destWidth_)}};
    // Without the effect a row is written by its line alone, so one that holds these colours already is right.
    if (crop_.scanLineEffect || shownCounts_[shownLine] != colours.size() + 1 ||
        !std::ranges::equal(colours, shownColours(shownLine, colours.size()))) {
        writeRow(shownLine, colours);
    }
    return shown;
}

void FrameBuffer::writeRow(int shownLine, std::span<const uint8_t> colours) {
    uint32_t* row = rowAt(shownLine * rowsPerLine() + lineOffset_);
    convertColours(colours, row);
    if (crop_.scanLineEffect) {
        fadeLine(destWidth_, rowAt(shownLine * 2 + (lineOffset_ ^ 1)), row);
        return;
    }
    std::ranges::copy(colours, shownColours(shownLine, colours.size()).begin());
    shownCounts_[shownLine] = static_cast<uint16_t>(colours.size() + 1);
}

Crop FrameBuffer::wholeFrame(int frameWidth, int frameHeight) const {
    return {.lastLine = frameHeight, .lastX = frameWidth, .scanLineEffect = crop_.scanLineEffect};
}

void FrameBuffer::setCrop(int frameWidth, int frameHeight, const Crop& crop, bool wanted) {
    const auto placing = [this] { return std::tuple(crop_, lineOffset_, destWidth_, destHeight_); };
    const auto before = placing();
    destWidth_ = frameWidth;
    destHeight_ = frameHeight * rowsPerLine();
    // Without the effect there are no pairs, and an offset left over would push the last line out of the picture.
    lineOffset_ = crop_.scanLineEffect && crop.scanLineEffect ? lineOffset_ ^ 1 : 0;

    crop_ = crop;
    clampRange(crop_.firstX, crop_.lastX, frameWidth);
    clampRange(crop_.firstLine, crop_.lastLine, frameHeight);
    if (wanted) {
        destWidth_ = crop_.lastX - crop_.firstX;
        destHeight_ = (crop_.lastLine - crop_.firstLine) * rowsPerLine();
    }

    if (frameWidth != allocWidth_ || frameHeight != allocHeight_) {
        pixels_.assign(static_cast<size_t>(frameWidth) * frameHeight * 2, kPalette[0]);
        allocWidth_ = frameWidth;
        allocHeight_ = frameHeight;
        shownColours_.assign(static_cast<size_t>(frameWidth) * frameHeight, 0);
        shownCounts_.assign(frameHeight, 0);
    }
    // Rows that have moved hold what the lines before the move put there.
    if (placing() != before) std::ranges::fill(shownCounts_, 0);
}

}  // namespace zelk

void fadeLine(int width, uint32_t* destination, const uint32_t* source) {
    if (!destination || !source) return;

    // A group is one vector of bytes, which the compiler blends with two instructions.
    constexpr int kGroup = 4;
    using Bytes = std::array<uint8_t, kGroup * sizeof(uint32_t)>;
    constexpr uint32_t kShade = 0xFF0F0F0F;
    constexpr auto kShades = std::bit_cast<Bytes>(std::array{kShade, kShade, kShade, kShade});

    for (int x = 0; width - x >= kGroup; x += kGroup) {
        Bytes old;
        Bytes fresh;
        std::memcpy(&old, destination + x, sizeof old);
        std::memcpy(&fresh, source + x, sizeof fresh);
        for (size_t i = 0; i < old.size(); ++i) old[i] = zelk::average(zelk::average(old[i], kShades[i]), fresh[i]);
        std::memcpy(destination + x, &old, sizeof old);
    }
}
