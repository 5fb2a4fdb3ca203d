#pragma once

#include <array>
#include <cstdint>

#include "display/projection.hpp"
#include "display/view_mode.hpp"

namespace zelk {

/// What each view mode remembers.
struct View {
    WorldPlacement world;
    StereoParameters stereo;  ///< The screen's size in it means nothing here.
};

/// The views of all modes, and their sections in the configuration. Mono and stereo windows have different ones.
class ViewStore {
public:
    /// Starts with the defaults, and reads what the configuration has.
    ViewStore(uint64_t configuration, bool stereo);

    View& operator[](ViewModes mode) { return views_[static_cast<int>(mode)]; }

    /// Makes `world` the mode's own, and writes its view to the configuration.
    void storeView(ViewModes mode, const WorldPlacement& world);

private:
    void readView(ViewModes mode, bool stereo);

    uint64_t configuration_;
    bool stereo_;
    std::array<View, 6> views_;
};

}  // namespace zelk
