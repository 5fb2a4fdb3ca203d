/*
 * Reads and writes G64 images: a header, a table of track offsets, a table of speeds, and then the
 * data that these point to. read() checks that a half-track is all there before it fills a
 * DiscTrack, and averages how the tracks fit one turn into a speed correction. Builder works the
 * other way: its constructor lays out zeroed tables, and later calls append data or fill in
 * entries, so the tables keep their place while the image grows.
 */
#include "drive/g64_format.hpp"

#include <algorithm>
#include <numbers>
#include <string_view>

#include "framework/byte_reader.hpp"

namespace zelk::g64 {
namespace {

constexpr std::string_view kSignature = "GCR-1541";
constexpr size_t kTrackCountOffset = 9;
constexpr size_t kMaxTrackSizeOffset = 10;
constexpr size_t kHeaderSize = 12;
constexpr size_t kEntrySize = 4;
constexpr size_t kLengthSize = 2;

constexpr double kFullTurn = 2 * std::numbers::pi;
constexpr double kTurnsPerMinute = 300;

constexpr size_t trackEntry(int halfTrack) {
    return kHeaderSize + kEntrySize * halfTrack;
}
// The speed table follows the track table, so its place depends on the number of half-tracks: with
// 84 it begins at 12 + 4 * 84 = 348, and the data at 684.
constexpr size_t speedEntry(int halfTracks, int halfTrack) {
    return trackEntry(halfTracks + halfTrack);
}
constexpr size_t tablesEnd(int halfTracks) {
    return trackEntry(2 * halfTracks);
}

constexpr size_t speedMapSize(size_t trackSize) {
    return (trackSize + 3) / 4;
}
// The first byte of four has the highest two bits: bytes 0 to 3 shift by 6, 4, 2 and 0.
constexpr int speedMapShift(size_t byte) {
    return 6 - 2 * static_cast<int>(byte % 4);
}

/// False when the half-track or its speed map is not all there.
bool readTrack(const ByteReader& image, uint64_t offset, uint64_t speed, DiscTrack& track) {
    const size_t length = image.u16le(offset);
    if (!image.has(offset, kLengthSize + length)) return false;
    // A speed entry up to kZoneMask is the zone of the whole half-track. A greater one is the
    // offset of a map with two bits for each byte.
    const bool mapped = speed > kZoneMask;
    if (mapped && length > 0 && !image.has(speed, speedMapSize(length))) return false;

    // The track is touched only after both tests, so one that fails them stays empty.
    track.resize(length);
    for (size_t i = 0; i < length; ++i) {
        const uint64_t zone = mapped ? image.u8(speed + i / 4) >> speedMapShift(i) : speed;
        track.setByte(i, image.u8(offset + kLengthSize + i), zone & kZoneMask);
    }
    return true;
}

/// Logs how a half-track fits one turn of the disc, and gives the turn's share of its length.
double measureTrack(const DiscTrack& track, int halfTrack, TraceLog& log) {
    // A byte takes up an angle that depends on its own zone, so mixed tracks have to be summed
    // byte by byte. The track must not be empty, or the sum would be 0 and then a divisor.
    const auto radiansOf = [&](size_t byte) { return kFullTurn / kSpeedZones[track.zoneAt(byte)].bytesPerTurn; };
    double radians = 0;
    for (size_t i = 0; i < track.size(); ++i) radians += radiansOf(i);

    const int length = static_cast<int>(track.size());
    // A track 2% longer than a turn gives 1 / 1.02, or about 0.98. If all tracks are like it, the
    // drive is set to 294 rpm.
    const double ratio = kFullTurn / radians;
    // Counted in bytes as wide as the last one and cut to whole bytes, so an overrun of less than
    // one byte isn't logged.
    const int excess = static_cast<int>((radians - kFullTurn) / radiansOf(length - 1));
    if (radians <= kFullTurn) {
        ZELK_VERBOSE(log, Module::Global, "Track[%s] has a GAP for %d bytes [%d]", DiscTrack::nameOf(halfTrack).c_str(),
                     -excess, length);
    } else if (excess > 0) {
        ZELK_INFO(log, Module::Global, "Track[%s] is %d bytes too long for speed %d (%lf) [%d]",
                  DiscTrack::nameOf(halfTrack).c_str(), excess, track.zoneAt(length - 1), ratio, length);
    }
    return ratio;
}

}  // namespace

GcrDisc read(std::span<const uint8_t> bytes, TraceLog& log) {
    GcrDisc disc;
    if (bytes.empty()) return disc;
    const ByteReader image(bytes);
    const int declaredTracks = image.u8(kTrackCountOffset);
    if (!image.has(0, tablesEnd(declaredTracks))) {
        ZELK_WARNING(log, Module::Global, "G64 image of %zu bytes is too short for its tables", image.size());
        return disc;
    }
    disc.numberOfTracks = std::min(declaredTracks, GcrDisc::kMaxHalfTracks);
    disc.maxTrackSize = image.u16le(kMaxTrackSizeOffset);

    double ratios = 0;
    int loaded = 0;
    for (int i = 0; i < disc.numberOfTracks; ++i) {
        const uint32_t offset = image.u32le(trackEntry(i));
        if (offset == 0) continue;
        // The speed table is found with the declared count, not the limited one, since the
        // declared count fixes its place in the file.
        if (!readTrack(image, offset, image.u32le(speedEntry(declaredTracks, i)), disc.tracks[i])) {
            ZELK_WARNING(log, Module::Global, "Track[%s] reaches outside the image", DiscTrack::nameOf(i).c_str());
        } else if (disc.tracks[i].size() > 0) {
            ratios += measureTrack(disc.tracks[i], i, log);
            ++loaded;
        }
    }

    constexpr double kMaxCorrection = 300;
    if (loaded > 0 && ratios / loaded < kMaxCorrection) {
        disc.speedCorrection = ratios / loaded;
        ZELK_INFO(log, Module::Global, "Drive Speed corrected to %.1lf rpm", disc.speedCorrection * kTurnsPerMinute);
    }
    return disc;
}

std::vector<uint8_t> write(const GcrDisc& disc) {
    Builder image(disc.numberOfTracks, disc.maxTrackSize);
    // Empty half-tracks are passed over. Their table entries stay 0, which read() takes as no
    // track.
    for (int i = 0; i < disc.numberOfTracks; ++i) {
        if (disc.tracks[i].size() > 0) image.addTrack(i, disc.tracks[i].data());
    }
    for (int i = 0; i < disc.numberOfTracks; ++i) {
        if (disc.tracks[i].size() > 0) image.addSpeedMap(i, disc.tracks[i]);
    }
    return image.finish();
}

Builder::Builder(int halfTracks, uint16_t maxTrackSize)
    : image_(kSignature.begin(), kSignature.end()), halfTracks_(halfTracks) {
    image_.resize(tablesEnd(halfTracks));
    put(kTrackCountOffset, halfTracks, 1);
    put(kMaxTrackSizeOffset, maxTrackSize, kLengthSize);
}

void Builder::addTrack(int halfTrack, std::span<const uint8_t> bytes) {
    lastTrack_ = image_.size();
    put(trackEntry(halfTrack), lastTrack_, kEntrySize);
    image_.resize(lastTrack_ + kLengthSize);
    put(lastTrack_, bytes.size(), kLengthSize);
    image_.insert(image_.end(), bytes.begin(), bytes.end());
}

void Builder::setZone(int halfTrack, uint8_t zone) {
    put(speedEntry(halfTracks_, halfTrack), zone, kEntrySize);
}

void Builder::addSpeedMap(int halfTrack, const DiscTrack& track) {
    const size_t map = image_.size();
    put(speedEntry(halfTracks_, halfTrack), map, kEntrySize);
    image_.resize(map + speedMapSize(track.size()));
    // The zones can be ORed in because resize() has added zero bytes. Zones 3, 2, 1, 0 make 0xE4.
    for (size_t i = 0; i < track.size(); ++i) image_[map + i / 4] |= track.zoneAt(i) << speedMapShift(i);
}

void Builder::put(size_t offset, size_t value, size_t width) {
    // The lowest byte comes first: 7928 (0x1EF8) in two bytes is F8 1E. Whatever doesn't fit in
    // `width` bytes is dropped.
    for (size_t i = 0; i < width; ++i) image_[offset + i] = static_cast<uint8_t>(value >> 8 * i);
}

}  // namespace zelk::g64
