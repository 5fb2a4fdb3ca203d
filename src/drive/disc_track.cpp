/*
 * Changes the bytes of a track and keeps the zone counts in step with them, so that isAllInZone()
 * can answer without a scan. Saved states hold the bytes, their zones and the marks of written
 * bits.
 */
#include "drive/disc_track.hpp"

#include "framework/string.hpp"

namespace zelk {

std::string DiscTrack::nameOf(int halfTrack) {
    return formatText("%d%s(%d)", halfTrack / 2 + 1, halfTrack % 2 ? "#" : " ", halfTrack);
}

void DiscTrack::resize(size_t size) {
    data_ = zones_ = written_ = std::vector<uint8_t>(size);
    zoneCounts_ = {size};
}

void DiscTrack::writeBit(HeadPosition& head, bool bit, uint8_t zone) {
    if (data_.empty()) return;
    if (head.byte >= size()) head.byte = 0;
    const uint8_t mask = maskOf(head);
    // The whole byte takes the new zone, though only one bit of it changes.
    setByte(head.byte, bit ? data_[head.byte] | mask : data_[head.byte] & ~mask, zone);
    written_[head.byte] |= mask;
    advance(head);
}

void DiscTrack::describeState(StateArchive& state) {
    uint64_t trackSize = size();
    if (state.field("TrackSize", trackSize, {0, kMaxSize}) && state.isLoading()) resize(trackSize);
    state.bytes("Data", data_);
    state.bytes("Density", zones_);
    // The archive doesn't hold the counts, so they are rebuilt from the loaded zones.
    if (state.isLoading()) {
        zoneCounts_ = {};
        for (const uint8_t zone : zones_) ++zoneCounts_[zone & kZoneMask];
    }
    state.bytes("Dirty", written_);
}

}  // namespace zelk
