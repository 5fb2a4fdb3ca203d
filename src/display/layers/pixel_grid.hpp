#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "display/layers/layer_layout.hpp"

namespace zelk {

/// All but its pixels and its layout that decides how a layer is drawn.
struct LayerLook {
    /// Square blocks ("Normal") rather than blocks with bevels and filled-in steps ("Smooth").
    bool simple = false;
    /// Drawn inverted, with a grey veil where there is no block.
    std::optional<PixelRect> selection{};
    std::array<int, 2> transparentColours{-1, -1};

    bool operator==(const LayerLook&) const = default;
};

/// What each pixel of a layer is, inside a frame of empty pixels so that every one has eight neighbours.
class PixelGrid {
public:
    struct Cell {
        LayerLayout::SurfaceId surface;
        uint8_t colour;
        bool selected;

        bool isEmpty() const { return colour == kNoLayerPixel; }
        bool operator==(const Cell&) const = default;
    };

    static constexpr int kStride = kLayerWidth + 2;
    static constexpr int kCellCount = kStride * (kLayerHeight + 2);

    /// Rows count from the bottom. Indices add up as places do, so a step is an index less that of (0, 0).
    static constexpr int indexOf(int column, int row) { return (row + 1) * kStride + column + 1; }

    /// `pixels` are colour indices, with the top row first.
    PixelGrid(std::span<const uint8_t> pixels, const LayerLayout& layout, const LayerLook& look);

    Cell operator[](int index) const { return cells_[index]; }

    /// Whether there is a block at `other` that is on the same surface as the pixel at `index`.
    bool joins(int index, int other) const {
        return !cells_[other].isEmpty() && cells_[other].surface == cells_[index].surface;
    }

private:
    std::vector<Cell> cells_;
};

}  // namespace zelk
