#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "drive/gcr_disc.hpp"
#include "framework/trace_log.hpp"

// A G64 image is a header, a table with the offset of each half-track (0 for none), and a table of their speeds: a
// zone for the whole half-track, or the offset of a map with two bits for each of its bytes. A half-track is its
// length and then its bytes. All numbers are little-endian.
namespace zelk::g64 {

/// A half-track that reaches outside the image stays empty; an image too short for its tables gives no disc.
GcrDisc read(std::span<const uint8_t> image, TraceLog& log);

/// Packs the half-tracks, and gives each a speed map.
std::vector<uint8_t> write(const GcrDisc& disc);

/// Puts an image together in the order of the calls.
class Builder {
public:
    Builder(int halfTracks, uint16_t maxTrackSize);

    void addTrack(int halfTrack, std::span<const uint8_t> bytes);
    /// Lengthens the half-track added last to `slotSize` bytes of the image, without changing its length.
    void padTrack(size_t slotSize, uint8_t filler) { image_.resize(lastTrack_ + slotSize, filler); }
    void setZone(int halfTrack, uint8_t zone);
    void addSpeedMap(int halfTrack, const DiscTrack& track);

    std::vector<uint8_t> finish() { return std::move(image_); }

private:
    void put(size_t offset, size_t value, size_t width);

    std::vector<uint8_t> image_;
    int halfTracks_;
    size_t lastTrack_ = 0;
};

}  // namespace zelk::g64
