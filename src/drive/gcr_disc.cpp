/*
 * Sets up an unformatted disc and carries a disc to and from a saved state.
 */
#include "drive/gcr_disc.hpp"

#include <algorithm>
#include <limits>

#include "framework/string.hpp"

namespace zelk {

GcrDisc GcrDisc::blank() {
    GcrDisc disc;
    // Only even indices get bytes, the half-tracks between stay empty: index 34 is track 18, in
    // zone 2, with 7322 bytes.
    for (int halfTrack = 0; halfTrack < kStandardHalfTracks; halfTrack += 2) {
        disc.tracks[halfTrack].resize(kSpeedZones[zoneOfTrack(halfTrack / 2 + 1)].blankTrackSize);
    }
    return disc;
}

void GcrDisc::describeState(StateArchive& state) {
    state.child("Tracks", [this](StateArchive& all) {
        for (int i = 0; i < kMaxHalfTracks; ++i) all.child(formatText("Track%02d", i).c_str(), tracks[i]);
    });
    state.field("BytesPerTracks", maxTrackSize, {0, DiscTrack::kMaxSize});
    state.field("NumberOfTracks", numberOfTracks, {0, std::numeric_limits<int>::max()});
    // Keeps the head's limit within the 84 entries of `tracks`.
    numberOfTracks = std::min(numberOfTracks, kMaxHalfTracks);
    state.field("SpeedCorrection", speedCorrection);
}

}  // namespace zelk
