/*
 * Turns disc images into the form that the drive is given. resetEntry() passes the stored bytes
 * through asG64(): a G64 goes in unchanged, while a D64 has its sectors encoded track by track
 * into a Builder. The result is a new buffer, so the stored image can be inserted again.
 */
#include "drive/disc_images.hpp"

#include "drive/disc_drive.hpp"
#include "drive/g64_format.hpp"
#include "drive/sector_layout.hpp"
#include "framework/byte_reader.hpp"

namespace zelk {
namespace {

constexpr int kMaxTracks = GcrDisc::kMaxHalfTracks / 2;
constexpr int kDirectoryTrack = 18;
constexpr size_t kDiscIdOffset = 162;
constexpr std::array<uint8_t, 2> kDefaultDiscId = {'X', 'Y'};

constexpr int sectorsOn(int track) {
    return kSpeedZones[zoneOfTrack(track)].sectors;
}

constexpr size_t offsetOfTrack(int track) {
    size_t sectors = 0;
    for (int before = 1; before < track; ++before) sectors += sectorsOn(before);
    return sectors * kSectorSize;
}

}  // namespace

void DiscImage::resetEntry() {
    if (drive_) drive_->insertDisc(name_.c_str(), asG64(bytes_));
}

std::vector<uint8_t> D64::convertToG64(std::span<const uint8_t> bytes) {
    const ByteReader image(bytes);
    // A track counts when the start of the one after it still lies within the image: a standard
    // file of 174848 bytes gives 35. A track cut short is dropped.
    int tracks = 0;
    while (tracks < kMaxTracks && offsetOfTrack(tracks + 2) <= image.size()) ++tracks;

    constexpr size_t kDiscId = offsetOfTrack(kDirectoryTrack) + kDiscIdOffset;
    const auto discId =
        tracks < kDirectoryTrack ? kDefaultDiscId : std::array{image.u8(kDiscId), image.u8(kDiscId + 1)};
    const size_t errorTable = offsetOfTrack(tracks + 1);

    g64::Builder result(2 * tracks, GcrDisc::kStandardTrackSize);
    // Runs on across the tracks, because sectors and error bytes are both numbered through the
    // whole disc.
    size_t index = 0;
    for (uint8_t track = 1; track <= tracks; ++track) {
        std::vector<uint8_t> stream;
        for (uint8_t sector = 0; sector < sectorsOn(track); ++sector, ++index) {
            appendSector(stream, {track, sector, discId, image.bytes(index * kSectorSize, kSectorSize),
                                  SectorError{image.u8(errorTable + index)}});
        }
        const int halfTrack = 2 * (track - 1);
        result.addTrack(halfTrack, stream);
        // padTrack() is given no half-track, so it has to follow the addTrack() that it belongs
        // to.
        result.padTrack(GcrDisc::kStandardTrackSize, kGapByte);
        result.setZone(halfTrack, zoneOfTrack(track));
    }
    return result.finish();
}

}  // namespace zelk
