#pragma once

#include <cstdint>

namespace zelk {

/// What a window is opened with. The handles are those of the flat interface, and may be 0.
struct WindowOptions {
    bool stereo = false;
    int displayModeIndex = -1;
    bool useDisplayMode = false;
    uint64_t computer = 0;
    uint64_t drive8 = 0;
    uint64_t configuration = 0;
};

}  // namespace zelk
