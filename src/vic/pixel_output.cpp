#include "vic/pixel_output.hpp"

#include <algorithm>
#include <cstring>

#include "framework/byte_shuffles.hpp"

namespace zelk::vic {

namespace {

constexpr int kPlanes = 5;

// Graphics leave the delay line from the second half of cycle 16 to the first of cycle 57.
constexpr int kWindowStart = 31 * kPixelsPerHalfCycle;
constexpr int kWindowEnd = 113 * kPixelsPerHalfCycle;

// X 0 has this column in both standards, although 108 pixels of the line come before it.
constexpr int kColumnOfX0 = 103;

#ifdef ZELK_SHUFFLES
static_assert(kFromRegister == 0x80, "the sign bit tells the pixels that come from a register");

/// The four background registers as one word, for a shuffle to look up.
int registersInOne(const BackgroundColors& backgrounds) {
    uint32_t registers = 0;
    std::memcpy(&registers, backgrounds.data(), sizeof registers);
    return static_cast<int>(registers);
}

/// The same as colourOf for each pixel, thirty-two at a time where the processor has the wider shuffle, each half
/// of which looks up its own copy of the registers.
[[gnu::target("avx2")]] int resolveThirtyTwos(const uint8_t* pixels, int count, const BackgroundColors& backgrounds,
                                              uint8_t* colours) {
    const __m256i table = _mm256_set1_epi32(registersInOne(backgrounds));
    const __m256i registerMask = _mm256_set1_epi8(static_cast<char>(backgrounds.size() - 1));
    const __m256i colourMask = _mm256_set1_epi8(static_cast<char>(kColourMask));
    int done = 0;
    for (; count - done >= 32; done += 32) {
        const __m256i pixel = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + done));
        const __m256i background = _mm256_shuffle_epi8(table, _mm256_and_si256(pixel, registerMask));
        const __m256i colour = _mm256_and_si256(pixel, colourMask);
        // The blend takes the background where the sign bit of the pixel is set.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(colours + done), _mm256_blendv_epi8(colour, background, pixel));
    }
    return done;
}

/// The same sixteen at a time: one shuffle looks up the background registers.
[[gnu::target("ssse3")]] int resolveSixteens(const uint8_t* pixels, int count, const BackgroundColors& backgrounds,
                                             uint8_t* colours) {
    const __m128i table = _mm_set1_epi32(registersInOne(backgrounds));
    const __m128i registerMask = _mm_set1_epi8(static_cast<char>(backgrounds.size() - 1));
    const __m128i colourMask = _mm_set1_epi8(static_cast<char>(kColourMask));
    int done = 0;
    for (; count - done >= 16; done += 16) {
        const __m128i pixel = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + done));
        const __m128i fromRegister = _mm_cmplt_epi8(pixel, _mm_setzero_si128());
        const __m128i background = _mm_shuffle_epi8(table, _mm_and_si128(pixel, registerMask));
        const __m128i colour = _mm_and_si128(pixel, colourMask);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colours + done),
                         _mm_or_si128(_mm_and_si128(fromRegister, background), _mm_andnot_si128(fromRegister, colour)));
    }
    return done;
}
#endif

void resolveColours(const uint8_t* pixels, int count, const BackgroundColors& registers, uint8_t* colours) {
    const BackgroundColors backgrounds = registers;  // a copy, which the compiler knows that the loop cannot change
    int done = 0;
#ifdef ZELK_SHUFFLES
    if (hasWideShuffles()) done = resolveThirtyTwos(pixels, count, backgrounds, colours);
    if (count - done >= 16 && hasShuffles())
        done += resolveSixteens(pixels + done, count - done, backgrounds, colours + done);
    if (done == count) return;  // the shuffles took every pixel, as they do for the forty fetches of a line
#endif
    std::transform(pixels + done, pixels + count, colours + done,
                   [backgrounds](uint8_t pixel) { return colourOf(pixel, backgrounds); });
}

}  // namespace

PixelOutput::PixelOutput(TraceContext& trace, const Raster& raster, const Registers& registers, Border& border,
                         DelayLine& delayLine, SpriteUnit& sprites)
    : trace_(trace),
      raster_(raster),
      registers_(registers),
      border_(border),
      delayLine_(delayLine),
      sprites_(sprites),
      planes_(size_t{kPlanes} * kPlaneSize) {}

void PixelOutput::startLine() {
    drawn_ = 0;
    x_ = raster_.geometry.firstX;
}

void PixelOutput::clearSpriteLayers() {
    if (!layered_) return;
    std::ranges::fill(plane(Plane::SpritesBehind), kNoPixel);
    std::ranges::fill(plane(Plane::SpritesInFront), kNoPixel);
}

std::span<uint8_t, kPlaneStride> PixelOutput::row() {
    const auto line = static_cast<size_t>(std::max(raster_.line, 0));
    return std::span<uint8_t, kPlaneStride>(&planes_[line * kPlaneStride], kPlaneStride);
}

void PixelOutput::outputPixels(int halfCycle) {
    // Without a sprite that shows, or the layers, a span is only its graphics or the border, and needs neither the
    // pixel held for the sprites nor a break where the graphics window opens or closes under the border.
    if (!sprites_.visible() && !layered_) return outputPlainPixels(halfCycle);
    while (isBehind(halfCycle)) {
        border_.checkBorderX(x_, raster_.line, registers_.displayEnabled, nullptr);
        draw(takeSpan(spanLength(halfCycle * kPixelsPerHalfCycle)), false);
    }
}

/// The border switches only where a span starts, at one of its two columns, so a span that the border covers
/// passes the window's edges unbroken and only moves the delay line on by the part inside.
void PixelOutput::outputPlainPixels(int halfCycle) {
    const int end = halfCycle * kPixelsPerHalfCycle;
    while (drawn_ < end) {
        border_.checkBorderX(x_, raster_.line, registers_.displayEnabled, nullptr);
        if (border_.covers()) {
            fillBorderSpan(end);
        } else {
            drawGraphics(takePlainSpan(spanLength(end)));
        }
    }
}

/// A span that the border covers is all one colour, so it also passes the column jump where X wraps to 0 and is
/// filled in two parts, the one after the jump from the column of X 0. Where the border stays shut all line, it
/// passes the border's columns too, and the main flip-flop is then set as the close column would.
void PixelOutput::fillBorderSpan(int end) {
    const Geometry& geometry = raster_.geometry;
    const int x = x_;
    // X wraps after the pixel at maxX, or at once when the standard has just changed and X is past it.
    const int toWrap = std::max(geometry.maxX + 1 - x, 1);
    // From here to the first pixel at X `to`: ahead of the wrap, or else after it. The stop at the first X keeps
    // the span from coming round to its own X again.
    const auto distance = [x, toWrap](int to) { return to > x && to < x + toWrap ? to - x : to + toWrap; };
    int count = std::min(end - drawn_, distance(geometry.firstX));
    if (border_.staysShut(raster_.line, registers_.displayEnabled)) {
        border_.passShut(distance(border_.columns.close), count);
    } else {
        count = std::min({count, distance(border_.columns.open), distance(border_.columns.close)});
    }

    const int inWindow = std::min(drawn_ + count, kWindowEnd) - std::max(drawn_, kWindowStart);
    if (inWindow > 0) delayLine_.take(inWindow);
    uint8_t* const picture = row().data();
    const int beforeWrap = std::min(count, toWrap);
    const int column = x >= geometry.firstX ? x - geometry.firstX : x + kColumnOfX0;
    std::fill_n(picture + column, beforeWrap, registers_.borderColor);
    std::fill_n(picture + kColumnOfX0, count - beforeWrap, registers_.borderColor);
    drawn_ += count;
    x_ = count < toWrap ? x + count : count - toWrap;
}

void PixelOutput::outputWatchedPixels(int halfCycle) {
    while (isBehind(halfCycle)) {
        for (int index = kSprites - 1; index >= 0; --index) sprites_[index].logStartAt(x_);
        if (!isBehind(halfCycle)) break;  // whoever was told has looked at the chip, which drew the rest
        border_.checkBorderX(x_, raster_.line, registers_.displayEnabled, &trace_);
        draw(takeSpan(1), trace_.isScreenTraceOn());
    }
}

int PixelOutput::spanLength(int end) const {
    const Geometry& geometry = raster_.geometry;
    // One less than the length, unsigned: a stop that is not ahead then lies beyond every length, and is passed over.
    auto last = static_cast<unsigned>(end - drawn_ - 1);
    const auto stopAfter = [&last](int pixels) { last = std::min(last, static_cast<unsigned>(pixels - 1)); };
    stopAfter(kWindowStart - drawn_);
    stopAfter(kWindowEnd - drawn_);
    stopAfter(border_.columns.open - x_);
    stopAfter(border_.columns.close - x_);
    // The column jumps at these two. X can be past the last one when the standard has just changed.
    stopAfter(geometry.firstX - x_);
    stopAfter(std::max(geometry.maxX + 1 - x_, 1));
    return static_cast<int>(last) + 1;
}

PixelOutput::Span PixelOutput::takeSpan(int count) {
    Span span = takePlainSpan(count);
    span.heldPixel = delayLine_.peek();
    return span;
}

/// Graphics only where the span lies wholly inside the window, which is always so unless the border covers it.
PixelOutput::Span PixelOutput::takePlainSpan(int count) {
    const Geometry& geometry = raster_.geometry;
    const int column = x_ >= geometry.firstX ? x_ - geometry.firstX : x_ + kColumnOfX0;
    const int inWindow = std::min(drawn_ + count, kWindowEnd) - std::max(drawn_, kWindowStart);
    const Span span = {.x = x_,
                       .count = count,
                       .picture = &row()[column],
                       .graphics = inWindow > 0 ? delayLine_.take(inWindow) : nullptr,
                       .heldPixel = 0,
                       .border = border_.covers()};
    drawn_ += count;
    x_ = x_ + count > geometry.maxX ? 0 : x_ + count;
    return span;
}

void PixelOutput::draw(const Span& span, bool recorded) {
    drawGraphics(span);
    const bool hasSprites = sprites_.visible() && drawSprites(span, recorded);
    if (layered_) writeGraphicsLayers(span, hasSprites);
}

void PixelOutput::drawGraphics(const Span& span) const {
    if (span.graphics && !span.border) {
        resolveColours(span.graphics, span.count, registers_.backgroundColors, span.picture);
    } else {
        std::fill_n(span.picture, span.count, span.border ? registers_.borderColor : registers_.backgroundColors[0]);
    }
}

/// Gives whether there were any, and so whether winners_ is that of this span.
bool PixelOutput::drawSprites(const Span& span, bool recorded) {
    bool any = false;
    for (Sprite& sprite : sprites_) {
        if (!sprite.touches(span.x, span.count)) continue;
        if (!std::exchange(any, true)) std::fill_n(winners_.begin(), span.count, 0);
        drawSprite(sprite, span, recorded);
    }
    return any;
}

/// The first sprite to come to a pixel has it, even where the graphics then hide that sprite.
void PixelOutput::drawSprite(Sprite& sprite, const Span& span, bool recorded) {
    const uint8_t bit = sprite.bit();
    const bool behind = registers_.spritePriority & bit;
    uint8_t* const layer = layered_ ? span.in(behind ? Plane::SpritesBehind : Plane::SpritesInFront) : nullptr;

    sprite.shift(span.x, span.count, [&](int offset, uint8_t colour) {
        if (winners_[offset]) {
            collisions_.sprite |= winners_[offset] | bit;
            return;
        }
        winners_[offset] = bit;
        if (recorded) trace_.addSpritePixel(colour, bit);
        if (span.graphicsAt(offset) & kForeground) {
            collisions_.background |= bit;
            if (behind) return;
        }
        if (layer) layer[offset] = colour;
        if (!span.border) span.picture[offset] = colour;
    });
}

void PixelOutput::writeGraphicsLayers(const Span& span, bool hasSprites) {
    if (span.border) {
        lastBackgroundColor_ = registers_.borderColor;
        std::fill_n(span.in(Plane::Background), span.count, lastBackgroundColor_);
        std::fill_n(span.in(Plane::Foreground), span.count, kNoPixel);
    } else if (span.graphics) {
        splitIntoLayers(span, span.graphics);
    } else {
        // Outside the window there is only background, except under a sprite that shows.
        const uint8_t hiddenSprites = span.heldPixel & kForeground ? registers_.spritePriority : 0;
        std::array<uint8_t, kPlaneStride> pixels{};
        for (int offset = 0; offset < span.count; ++offset) {
            pixels[offset] = hasSprites && (winners_[offset] & ~hiddenSprites) ? span.heldPixel : kFromRegister;
        }
        splitIntoLayers(span, pixels.data());
    }
}

/// Under the foreground the background layer repeats its last colour.
void PixelOutput::splitIntoLayers(const Span& span, const uint8_t* pixels) {
    uint8_t* const background = span.in(Plane::Background);
    uint8_t* const foreground = span.in(Plane::Foreground);
    const int count = span.count;
    resolveColours(pixels, count, registers_.backgroundColors, background);
    std::transform(pixels, pixels + count, background, foreground,
                   [](uint8_t pixel, uint8_t colour) { return pixel & kForeground ? colour : kNoPixel; });

    uint8_t behind = lastBackgroundColor_;
    for (int offset = 0; offset < count; ++offset) {
        const uint8_t colour = background[offset];
        background[offset] = behind = pixels[offset] & kForeground ? behind : colour;
    }
    lastBackgroundColor_ = behind;
}

void PixelOutput::describeState(StateArchive& state) {
    const auto picture = plane(Plane::Composite);
    if (state.bytes("ScreenBuffer", picture) && state.isLoading()) {
        for (uint8_t& pixel : picture) pixel &= kColourMask;  // render screens index the palette with them
    }
    state.field("SpriteSpriteCollisionMask", collisions_.sprite);
    state.field("SpriteBackgroundCollisionMask", collisions_.background);
    state.field("XCoord", x_, {0, kMaxX});
}

}  // namespace zelk::vic
