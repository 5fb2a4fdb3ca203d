#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zelk {

inline constexpr size_t kSectorSize = 256;

/// The error bytes of a D64 image that leave a mark on the disc. Any other value is a sound sector.
enum class SectorError : uint8_t {
    NoHeader = 2,
    NoSync = 3,
    NoData = 4,
    DataChecksum = 5,
    HeaderChecksum = 9,
    IdMismatch = 11,
};

struct Sector {
    uint8_t track;
    uint8_t number;
    std::array<uint8_t, 2> discId;
    std::span<const uint8_t> bytes;  ///< kSectorSize of them
    SectorError error;
};

/// What fills a track between blocks.
inline constexpr uint8_t kGapByte = 0x55;

/// Appends a sector as the DOS formats and writes it: a header block and a data block, each with its SYNC and gap.
void appendSector(std::vector<uint8_t>& track, const Sector& sector);

}  // namespace zelk
