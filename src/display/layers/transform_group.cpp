/*
 * Turns two opposite corners, given in any order, into a rectangle inside the layer: x values 3
 * and -5 give left 0 and right 3.
 */
#include "display/layers/transform_group.hpp"

#include <algorithm>

namespace zelk {

PixelRect rectBetween(int x1, int y1, int x2, int y2) {
    const auto column = [](int x) { return std::clamp(x, kWholeLayer.left, kWholeLayer.right); };
    const auto row = [](int y) { return std::clamp(y, kWholeLayer.bottom, kWholeLayer.top); };
    return {column(std::min(x1, x2)), row(std::max(y1, y2)), column(std::max(x1, x2)), row(std::min(y1, y2))};
}

}  // namespace zelk
