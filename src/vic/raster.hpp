#pragma once

#include <cstdint>

namespace zelk::vic {

inline constexpr int kPixelsPerHalfCycle = 4;
inline constexpr int kMaxHalfCycles = 130;
inline constexpr int kMaxX = 511;

/// The raster of a video standard.
struct Geometry {
    bool ntsc;
    int width;
    int lines;
    int halfCycles;  ///< in a line
    int maxX;        ///< X is 0 after this
    int firstX;      ///< of a line's first pixel
};

inline constexpr Geometry kPal = {false, 504, 312, 126, 503, 396};
inline constexpr Geometry kNtsc = {true, 520, 263, kMaxHalfCycles, kMaxX, 404};

/// Where the chip is in its frame.
struct Raster {
    /// Only between a reset and the next half-cycle.
    static constexpr int kBeforeFirstLine = -1;

    /// As the data sheet counts them, from 1.
    int cycle() const { return halfCycle / 2 + 1; }

    int halfCycle = 0;  ///< the one that is running, or about to
    int line = kBeforeFirstLine;
    bool frameDone = false;  ///< the last line has ended, and line 0 has not begun
    uint32_t frameCount = 0;
    Geometry geometry = kPal;
};

}  // namespace zelk::vic
