#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "display/overlay_canvas.hpp"

namespace zelk {

/// A half-cycle of a raster line, both counted from 0. -1 stands for none.
struct CycleCell {
    int line = -1;
    int cycle = -1;

    bool exists() const { return line >= 0 && cycle >= 0; }
    bool operator==(const CycleCell&) const = default;
};

/// Where the cells of the debugger view lie in a target: a column for each half-cycle, and a row for each line.
class CycleGrid {
public:
    /// One without cells.
    CycleGrid() = default;

    /// `view` has the pan in x and y, and the zoom in z. They are brought into their ranges.
    CycleGrid(glm::vec3& view, glm::vec2 targetSize, glm::ivec2 cells);

    glm::vec2 cellSize() const { return cellSize_; }
    glm::vec2 targetSize() const { return targetSize_; }
    int columns() const { return cells_.x; }
    int rows() const { return cells_.y; }

    float left(int column) const { return corner_.x + static_cast<float>(column) * cellSize_.x; }
    float top(int row) const { return corner_.y + static_cast<float>(row) * cellSize_.y; }
    Rect rectOf(CycleCell cell) const {
        return {left(cell.cycle), top(cell.line), left(cell.cycle + 1), top(cell.line + 1)};
    }

    bool contains(CycleCell cell) const { return cell.exists() && cell.line < rows() && cell.cycle < columns(); }
    bool showsColumn(int column) const { return left(column) <= targetSize_.x && left(column + 1) >= 0; }
    bool showsRow(int row) const { return top(row) <= targetSize_.y && top(row + 1) >= 0; }

    /// None unless the point is strictly inside the grid. An edge between two cells belongs to the second.
    CycleCell cellAt(glm::vec2 point) const;

    /// Pans the view towards a cell whose corner lies outside the target.
    void scrollTo(CycleCell cell, glm::vec3& view) const;

private:
    glm::vec2 targetSize_{0};
    glm::ivec2 cells_{0};
    glm::vec2 corner_{0};
    glm::vec2 cellSize_{0};
};

}  // namespace zelk
