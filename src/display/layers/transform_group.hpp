#pragma once

#include <string>

#include "display/frame_pool.hpp"

namespace zelk {

/// Pixels of a layer, with all four edges inside. Rows count from the bottom, so `top >= bottom`.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const PixelRect&) const = default;
};

constexpr PixelRect kWholeLayer{0, kLayerHeight - 1, kLayerWidth - 1, 0};

/// The rectangle with these opposite corners, kept within the layer.
PixelRect rectBetween(int x1, int y1, int x2, int y2);

/// The `xTranspose` and `yTranspose` that leave a group where it was cut out.
constexpr int kUnmovedX = 300;
constexpr int kUnmovedY = 375;

constexpr int kLargestAngle = 359;

/// A rectangle that is cut out of a layer and placed on its own. Lengths are in blocks.
struct LayerTransformGroup {
    PixelRect rect;

    // Degrees about the group's centre, applied in this order.
    int xRot = 0;
    int yRot = 0;
    int zRot = 0;

    int xTranspose = 0;
    int yTranspose = 0;
    int zTranspose = 0;  ///< Of the front face; smaller is nearer.
    int zExpand = 0;     ///< From the front face to the back.

    // The width of a block runs from the first to the second value between the bottom and the top row, and its height
    // between the left and the right column.
    float xScale1 = 1;
    float xScale2 = 1;
    float yScale1 = 1;
    float yScale2 = 1;

    std::string name{};

    bool operator==(const LayerTransformGroup&) const = default;
};

}  // namespace zelk
