/*
 * Makes one cell per pixel from the colours, the layout's surfaces and the look, then marks the
 * selection in a second pass.
 */
#include "display/layers/pixel_grid.hpp"

#include <algorithm>

namespace zelk {

PixelGrid::PixelGrid(std::span<const uint8_t> pixels, const LayerLayout& layout, const LayerLook& look)
    : cells_(kCellCount, {0, kNoLayerPixel, false}) {
    const auto [transparent1, transparent2] = look.transparentColours;
    for (int row = 0; row < kLayerHeight; ++row) {
        // The pixels start with the top row and the cells with the bottom one, so row 0 reads the
        // last kLayerWidth pixels.
        const auto colours = pixels.subspan(static_cast<size_t>(kLayerHeight - 1 - row) * kLayerWidth, kLayerWidth);
        const auto surfaces = layout.surfacesOfRow(row);
        Cell* cells = &cells_[indexOf(0, row)];
        for (int column = 0; column < kLayerWidth; ++column) {
            const uint8_t colour = colours[column];
            const bool isEmpty = colour > kNoLayerPixel || colour == transparent1 || colour == transparent2;
            // Every empty pixel gets the same colour, so `isEmpty` needs only one comparison.
            cells[column] = {surfaces[column], isEmpty ? kNoLayerPixel : colour, false};
        }
    }

    if (!look.selection) return;
    for (int row = look.selection->bottom; row <= look.selection->top; ++row) {
        for (int column = look.selection->left; column <= look.selection->right; ++column) {
            cells_[indexOf(column, row)].selected = true;
        }
    }
}

}  // namespace zelk
