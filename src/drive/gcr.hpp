#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// How a 1541 lays data on a disc: the 4-to-5 group code, and the four zones of speed.
namespace zelk {

struct SpeedZone {
    int firstTrack;
    int sectors;
    int cellTicks;  ///< the width of a bit at 16 MHz
    double bytesPerTurn;
    size_t blankTrackSize;
};

/// By zone number, from the innermost tracks to the outermost and fastest.
inline constexpr std::array<SpeedZone, 4> kSpeedZones = {{
    {31, 17, 64, 6250.0, 6390},
    {25, 18, 60, 6666.67, 6827},
    {18, 19, 56, 7142.86, 7322},
    {1, 21, 52, 7692.31, 7892},
}};
inline constexpr uint8_t kZoneMask = 3;

/// Tracks count from 1.
constexpr uint8_t zoneOfTrack(int track) {
    uint8_t zone = 0;
    while (zone < kZoneMask && track < kSpeedZones[zone].firstTrack) ++zone;
    return zone;
}

constexpr size_t gcrSize(size_t bytes) {
    return (bytes + 3) / 4 * 5;
}

/// Every four bytes become five, and a last group that is short is filled with zeros. `output` has room for
/// gcrSize(input.size()) bytes.
void gcrEncode(std::span<uint8_t> output, std::span<const uint8_t> input);

}  // namespace zelk
