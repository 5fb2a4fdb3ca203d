#pragma once

#include "display/debugger/cycle_grid.hpp"
#include "display/debugger/trace_hand_over.hpp"

namespace zelk {

class PixelCanvas;

/// Shows a frame half-cycle by half-cycle, with the user's mark, the raster-line breaks and the place of the last stop.
class DebuggerView {
public:
    /// What one picture is drawn into. The pixels go straight to the bound target, and the overlay over them later.
    struct Canvases {
        PixelCanvas& pixels;
        OverlayCanvas& overlay;
        glm::ivec2 size;
    };

    /// In pixels of the target.
    void setMousePosition(glm::vec2 pixel) { mouse_ = pixel; }

    /// The cell under the mouse, in the grid that was drawn last.
    CycleCell GetSelectedRasterline() const { return grid_.cellAt(mouse_); }

    /// Marking the marked cell clears the mark.
    void MarkRasterlineCycle(CycleCell cell) { mark_ = cell == mark_ ? CycleCell{} : cell; }

    /// Makes the cell blink, and scrolls to it once.
    void OnDebugBreak(CycleCell cell) {
        break_ = cell;
        scrollToBreak_ = true;
    }

    /// `view` has the pan in x and y and the zoom in z, and may be changed. `presents` counts the frames shown.
    void drawVICDebugger(const Canvases& canvases, const TraceSnapshot* trace, glm::vec3& view, unsigned presents);

private:
    template <typename Canvas>
    void drawCells(Canvas& canvas, const TraceSnapshot& trace, CycleCell blinking) const;
    void drawRowLabels(OverlayCanvas& canvas) const;
    void drawColumnLabels(OverlayCanvas& canvas) const;
    void drawPopup(OverlayCanvas& canvas) const;

    CycleGrid grid_;
    glm::vec2 mouse_{-1};
    CycleCell mark_;
    CycleCell break_;
    bool scrollToBreak_ = false;
};

}  // namespace zelk
