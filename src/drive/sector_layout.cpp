/*
 * Turns one sector into the bytes it takes up on a track, added at the end of the track vector.
 * appendSector() builds a header block and a data block and hands each to appendBlock(), which
 * puts raw sync bytes before its GCR form and a gap after it. Bytes that an error can spoil go
 * through Mark::in(), so a damaged sector is as long as a sound one.
 */
#include "drive/sector_layout.hpp"

#include <algorithm>
#include <functional>
#include <numeric>

#include "drive/gcr.hpp"

namespace zelk {
namespace {

constexpr size_t kSyncSize = 5;
constexpr size_t kGapSize = 9;
constexpr uint8_t kHeaderFiller = 0x0F;

/// A byte of the layout, and what one kind of error makes of it.
struct Mark {
    uint8_t sound;
    SectorError error;
    uint8_t damaged;

    uint8_t in(const Sector& sector) const { return sector.error == error ? damaged : sound; }
};

constexpr Mark kSync = {0xFF, SectorError::NoSync, 0xEE};
constexpr Mark kHeaderId = {0x08, SectorError::NoHeader, 0x05};
constexpr Mark kDataId = {0x07, SectorError::NoData, 0x02};
// XORed into the ID, so the sound 0 changes nothing, while a mismatch turns a first ID byte of
// 0x41 into 0x9C.
constexpr std::array<Mark, 2> kDiscIdChange = {
    {{0, SectorError::IdMismatch, 0xDD}, {0, SectorError::IdMismatch, 0xEE}}};

Mark checksumOf(std::span<const uint8_t> bytes, SectorError spoiltBy) {
    return {std::accumulate(bytes.begin(), bytes.end(), uint8_t{0}, std::bit_xor<uint8_t>()), spoiltBy, 0x11};
}

std::array<uint8_t, 8> headerBlock(const Sector& sector) {
    const auto id = [&](size_t i) -> uint8_t { return sector.discId[i] ^ kDiscIdChange[i].in(sector); };
    const std::array<uint8_t, 4> address = {sector.number, sector.track, id(1), id(0)};
    // Covers the ID as already changed, so a mismatch does not bring a checksum error with it.
    const uint8_t checksum = checksumOf(address, SectorError::HeaderChecksum).in(sector);
    return {kHeaderId.in(sector), checksum,   address[0],    address[1],
            address[2],           address[3], kHeaderFiller, kHeaderFiller};
}

std::array<uint8_t, kSectorSize + 4> dataBlock(const Sector& sector) {
    // The initializer zeroes the rest, including the two bytes after the checksum.
    std::array<uint8_t, kSectorSize + 4> block = {kDataId.in(sector)};
    std::ranges::copy(sector.bytes, block.begin() + 1);
    block[1 + kSectorSize] = checksumOf(sector.bytes, SectorError::DataChecksum).in(sector);
    return block;
}

void appendBlock(std::vector<uint8_t>& track, uint8_t sync, std::span<const uint8_t> block) {
    track.insert(track.end(), kSyncSize, sync);
    const size_t start = track.size();
    // The new space starts as gap bytes, and encoding overwrites all but the last kGapSize. The
    // span comes after resize(), which may move the buffer.
    track.resize(start + gcrSize(block.size()) + kGapSize, kGapByte);
    gcrEncode(std::span(track).subspan(start), block);
}

}  // namespace

void appendSector(std::vector<uint8_t>& track, const Sector& sector) {
    appendBlock(track, kSync.in(sector), headerBlock(sector));
    appendBlock(track, kSync.in(sector), dataBlock(sector));
}

}  // namespace zelk
