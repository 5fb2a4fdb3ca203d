/*
 * Places the cells by pan and zoom, and finds the cell at a point from the same edges that are
 * used for drawing. The constructor brings the caller's view into range. scrollTo changes the view
 * but not the grid, so a new grid must be built afterwards.
 */
#include "display/debugger/cycle_grid.hpp"

#include <algorithm>

namespace zelk {
namespace {

/// The pan that shows an edge of the grid.
constexpr float kFullPan = 25;

/// By how many cells a scroll goes further than it must.
constexpr float kScrollMargin = 2;

}  // namespace

CycleGrid::CycleGrid(glm::vec3& view, glm::vec2 targetSize, glm::ivec2 cells) : targetSize_(targetSize), cells_(cells) {
    view = {std::clamp(view.x, -kFullPan, kFullPan), std::clamp(view.y, -kFullPan, kFullPan), std::max(view.z, 0.0f)};

    const glm::vec2 size = (2 * view.z + 1) * targetSize;
    // A pan x of 25 shows the left edge and -25 the right, while y runs the other way. For a
    // target 800 wide, zoom 1 makes the grid 2400 wide, and pan 0 puts its corner at -800.
    const glm::vec2 shareCutOffBefore = glm::vec2(-view.x, view.y) / (2 * kFullPan) + 0.5f;
    corner_ = -shareCutOffBefore * (size - targetSize);
    cellSize_ = size / glm::vec2(cells);
}

CycleCell CycleGrid::cellAt(glm::vec2 point) const {
    if (point.x <= corner_.x || point.y <= corner_.y) return {};

    CycleCell cell;
    for (int row = 0; row < rows(); ++row) {
        if (top(row) <= point.y && point.y < top(row + 1)) cell.line = row;
    }
    for (int column = 0; column < columns(); ++column) {
        if (left(column) <= point.x && point.x < left(column + 1)) cell.cycle = column;
    }
    return cell.exists() ? cell : CycleCell{};
}

void CycleGrid::scrollTo(CycleCell cell, glm::vec3& view) const {
    const auto panTowards = [](int index, int count, float position) {
        const float place = static_cast<float>(index) + (position < 0 ? -kScrollMargin : kScrollMargin);
        // Column 100 of 126, past the right edge, aims at 102 and gives 15.5, so view.x becomes
        // -15.5. Near an end the result can exceed 25, which the next constructor clamps.
        return (2 * place / static_cast<float>(count) - 1) * kFullPan;
    };
    const float x = left(cell.cycle);
    const float y = top(cell.line);
    if (x < 0 || x > targetSize_.x) view.x = -panTowards(cell.cycle, columns(), x);
    if (y < 0 || y > targetSize_.y) view.y = panTowards(cell.line, rows(), y);
}

}  // namespace zelk
