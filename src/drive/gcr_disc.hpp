#pragma once

#include <array>
#include <cstdint>

#include "drive/disc_track.hpp"

namespace zelk {

/// The surface of a disc. As constructed it has no tracks, which is the same as no disc.
struct GcrDisc {
    static constexpr int kMaxHalfTracks = 84;
    static constexpr int kStandardHalfTracks = 70;
    static constexpr uint16_t kStandardTrackSize = 7928;

    /// 35 tracks without a flux change, waiting to be formatted.
    static GcrDisc blank();

    void describeState(StateArchive& state);

    std::array<DiscTrack, kMaxHalfTracks> tracks;
    int numberOfTracks = kStandardHalfTracks;  ///< half-tracks; the head steps no further
    uint16_t maxTrackSize = kStandardTrackSize;
    double speedCorrection = 1.0;  ///< how fast the disc would have to turn for its tracks to fit; only reported
};

}  // namespace zelk
