/*
 * Draws one picture of the trace: the cells, then the labels, and the popup on top. Each call with
 * a trace lays out grid_ anew from the view, and the drawing methods and the search for the cell
 * under the mouse rely on it, so the layout must come first. Narrow cells go through the pixel
 * canvas, which is cleared before and flushed after them, and wide ones go straight to the
 * overlay.
 */
#include "display/debugger/debugger_view.hpp"

#include "display/debugger/cycle_cells.hpp"
#include "display/texts.hpp"

namespace zelk {
namespace {

// Set for 16 presents and clear for the next 16, so a blink takes 32 frames.
constexpr unsigned kBlinkBit = 16;

/// Where cells are too small for a label each, one in this many has it.
constexpr int kLabelStep = 5;

std::string nameOfHalfCycle(int column) {
    // Column 0 is 1Ø1, column 1 is 1Ø2 and column 25 is 13Ø2.
    return formatText("%dØ%d", column / 2 + 1, column % 2 + 1);
}

}  // namespace

void DebuggerView::drawVICDebugger(const Canvases& canvases, const TraceSnapshot* trace, glm::vec3& view,
                                   unsigned presents) {
    // Without a trace the grid stays empty, so that no cell is found under the mouse.
    grid_ = {};
    if (!trace || trace->records.empty()) return;

    const auto layOut = [&] { grid_ = {view, canvases.size, {trace->width, trace->height}}; };
    layOut();
    // scrollTo reads positions from a finished layout, and the view it changes takes effect only
    // through a second one. The request stays open until a trace contains the cell.
    if (scrollToBreak_ && grid_.contains(break_)) {
        scrollToBreak_ = false;
        grid_.scrollTo(break_, view);
        layOut();
    }

    // The empty cell equals none that is drawn, so nothing blinks in the off phase.
    const CycleCell blinking = (presents & kBlinkBit) != 0 ? break_ : CycleCell{};
    if (grid_.cellSize().x <= kWidestPlainCell) {
        canvases.pixels.clear(canvases.size.x, canvases.size.y);
        drawCells(canvases.pixels, *trace, blinking);
        canvases.pixels.flush();
    } else {
        drawCells(canvases.overlay, *trace, blinking);
    }
    drawRowLabels(canvases.overlay);
    drawColumnLabels(canvases.overlay);
    drawPopup(canvases.overlay);
}

template <typename Canvas>
void DebuggerView::drawCells(Canvas& canvas, const TraceSnapshot& trace, CycleCell blinking) const {
    const CycleCell hovered = GetSelectedRasterline();
    BusState bus;
    auto record = trace.records.begin();
    for (int line = 0; line < grid_.rows(); ++line) {
        const bool showsLine = grid_.showsRow(line);
        for (int cycle = 0; cycle < grid_.columns(); ++cycle, ++record) {
            // Hidden cells must be followed too: a bad line that began left of the target still
            // colours the cells in view. For the same reason the record advances with each cell,
            // which needs width * height records.
            bus.follow(*record);
            if (!showsLine || !grid_.showsColumn(cycle)) continue;

            const CycleCell cell{line, cycle};
            const Rect rect = grid_.rectOf(cell);
            drawCycleCell(canvas, rect, grid_.cellSize().x, *record, bus);
            // The tints are translucent and add up where several apply. The mark tints its whole
            // line and its whole column.
            if (trace.lineBreaks[line]) canvas.fillRectangle(rect, brushes::kTranslucentRed);
            if (line == mark_.line || cycle == mark_.cycle) canvas.fillRectangle(rect, brushes::kPaleTranslucentYellow);
            if (cell == blinking) canvas.fillRectangle(rect, brushes::kTranslucentYellow);
            if (cell == hovered) canvas.fillRectangle(rect, brushes::kPaleTranslucentYellow);
        }
    }
}

void DebuggerView::drawRowLabels(OverlayCanvas& canvas) const {
    const glm::vec2 cell = grid_.cellSize();
    const bool crowded = cell.y <= 11;
    const TextFormat format = cell.y > 20 ? TextFormat::Large : TextFormat::Small;
    const int step = crowded ? kLabelStep : 1;
    // Crowded labels start at index 4 and so read 5, 10, 15. A row whose top is cut off has none.
    for (int row = step - 1; row < grid_.rows(); row += step) {
        const float y = grid_.top(row);
        if (y >= 0 && grid_.showsRow(row)) {
            canvas.drawText(format, brushes::kWhite, 2, crowded ? y - 2 : y + 2, crowded ? 30 : cell.x,
                            std::to_string(row + 1));
        }
    }
}

void DebuggerView::drawColumnLabels(OverlayCanvas& canvas) const {
    const float width = grid_.cellSize().x;
    const bool crowded = width <= 24;
    const TextFormat format = width > 40 ? TextFormat::Large : TextFormat::Small;
    const int step = crowded ? kLabelStep : 1;
    // Crowded labels fall on columns 4, 9 and 14, which are 3Ø1, 5Ø2 and 8Ø1.
    for (int column = step - 1; column < grid_.columns(); column += step) {
        const float x = grid_.left(column);
        if (x >= 0 && grid_.showsColumn(column)) {
            canvas.drawText(format, brushes::kWhite, x + 2, 2, crowded ? 50 : width, nameOfHalfCycle(column));
        }
    }
}

void DebuggerView::drawPopup(OverlayCanvas& canvas) const {
    const CycleCell cell = GetSelectedRasterline();
    if (!cell.exists()) return;
    canvas.fillRoundedRectangle({55, 55, 151, 82}, 5, brushes::kMenuBlue);
    canvas.drawText(TextFormat::Large, brushes::kWhite, 60, 60, 500,
                    nameOfHalfCycle(cell.cycle) + " - " + std::to_string(cell.line + 1));
}

}  // namespace zelk
