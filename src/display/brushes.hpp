/*
 * Turns colour shares into four bytes at compile time and names a set of ready colours for
 * drawing.
 */
#pragma once

#include <cstdint>

namespace zelk {

/// A colour for the overlays. Alpha is not premultiplied.
struct Brush {
    constexpr Brush(float r, float g, float b, float a = 1)
        : red(toByte(r)), green(toByte(g)), blue(toByte(b)), alpha(toByte(a)) {}

    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t alpha;

private:
    // The added half rounds to the nearest byte instead of cutting off: 0.5 gives 127.5 + 0.5 =
    // 128. Shares must lie between 0 and 1, as the cast is undefined for values a byte cannot
    // hold.
    static constexpr uint8_t toByte(float share) { return static_cast<uint8_t>(share * 255 + 0.5f); }
};

namespace brushes {

constexpr Brush kBlack{0, 0, 0};
constexpr Brush kWhite{1, 1, 1};
constexpr Brush kLightGrey{0.827451f, 0.827451f, 0.827451f};
constexpr Brush kDarkGrey{0.662745f, 0.662745f, 0.662745f};
constexpr Brush kDarkRed{0.15f, 0, 0};
constexpr Brush kDarkGreen{0, 0.15f, 0};
constexpr Brush kYellowGreen{0.7f, 1, 0};
constexpr Brush kOrange{1, 0.7f, 0};
constexpr Brush kTranslucentYellow{1, 1, 0.1f, 0.5f};
constexpr Brush kPaleTranslucentYellow{1, 1, 0.2f, 0.3f};
constexpr Brush kTranslucentRed{1, 0.3f, 0.3f, 0.35f};
constexpr Brush kMenuBlue{0.07f, 0.07f, 0.55f, 0.82f};

}  // namespace brushes
}  // namespace zelk
