#pragma once

#include <cstdint>

namespace zelk::platform {

/// ARGB pixels that belong to somebody else.
struct PictureView {
    const uint32_t* topRow;
    int width;
    int height;
    int stride;  ///< The number of pixels from one row to the one below it, negative for rows stored bottom-up.
};

}  // namespace zelk::platform
