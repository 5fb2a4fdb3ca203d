#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "framework/state_archive.hpp"
#include "vic/registers.hpp"

namespace zelk::vic {

/// A graphics pixel on its way out is a byte: a colour index, or the number of a background register, which is
/// looked up only when the pixel leaves.
inline constexpr uint8_t kFromRegister = 0x80;
/// It covers the sprites that lie behind the graphics, and collides with sprites.
inline constexpr uint8_t kForeground = 0x40;

/// The pixels of one fetch, in memory order.
using EightPixels = uint64_t;

/// Free of branches and lookups, so that a loop over it vectorises.
constexpr uint8_t colourOf(uint8_t pixel, const BackgroundColors& backgrounds) {
    const auto where = [pixel](uint8_t bit, uint8_t set, uint8_t clear) -> uint8_t {
        const uint8_t mask = (pixel & bit) == bit ? 0xFF : 0;
        return clear ^ ((clear ^ set) & mask);
    };
    const uint8_t background =
        where(2, where(1, backgrounds[3], backgrounds[2]), where(1, backgrounds[1], backgrounds[0]));
    return where(kFromRegister, background, pixel & kColourMask);
}

/// Carries pixels from the graphics fetches to the output, which gives the horizontal scroll.
///
/// In the chip, and in a saved state, it is a ring of 28. No fetch ever overtakes the output, so here the ring is
/// unrolled to the length of a line: position p stands for entry p % 28, and the output may fall behind the fetches.
/// Between two restarts there is room for the 40 fetches and the 328 pixels of one line.
class DelayLine {
public:
    /// The output goes back to entry 0, and the input to where it makes the given scroll.
    void restart(int xScroll) { moveTo(kFetchPixels + xScroll, 0); }
    void reset() { moveTo(0, 0); }

    void push(EightPixels pixels) {
        const int position = input_;
        input_ = position + kFetchPixels;
        std::memcpy(&pixels_[position], &pixels, sizeof pixels);
    }

    /// Room for the pixels of as many pushes, to be filled in order.
    uint8_t* pushRoom(int fetches) {
        uint8_t* first = &pixels_[input_];
        input_ += fetches * kFetchPixels;
        return first;
    }

    const uint8_t* take(int count) {
        const uint8_t* first = &pixels_[output_];
        output_ += count;
        return first;
    }

    /// The entry at the output. Where nothing has been pushed yet, that is the pixel of a turn before.
    uint8_t peek() const { return pixels_[output_ >= input_ && output_ >= kEntries ? output_ - kEntries : output_]; }

    void describeState(StateArchive& state);

private:
    static constexpr int kEntries = 28;
    static constexpr int kFetchPixels = sizeof(EightPixels);
    static constexpr int kFetchesPerLine = 40;

    using Ring = std::array<uint8_t, kEntries>;

    Ring ring() const;
    void moveTo(int input, int output);

    int input_ = 0;
    int output_ = 0;
    std::array<uint8_t, 2 * kEntries + kFetchesPerLine * kFetchPixels> pixels_{};
};

}  // namespace zelk::vic
