#pragma once

#include <string>

#include "display/debugger/pixel_canvas.hpp"
#include "zelk/screen_trace_record.h"

// What one cell of the debugger view shows of its record. The wider the cell, the more.
namespace zelk {

/// What the records say only when it changes.
struct BusState {
    bool badLine = false;
    bool busClaimed = false;

    void follow(const tagScreenBufferTrace& record);
};

/// The codes of a record's events, and the addresses that go with them. Empty without events.
std::string describeEvents(const tagScreenBufferTrace& record, bool withAddresses);

/// Cells up to this width have no text.
constexpr float kWidestPlainCell = 52;

/// Draws a cell without text.
void drawCycleCell(PixelCanvas& canvas, const Rect& cell, float width, const tagScreenBufferTrace& record,
                   BusState bus);

/// Draws a cell with text.
void drawCycleCell(OverlayCanvas& canvas, const Rect& cell, float width, const tagScreenBufferTrace& record,
                   BusState bus);

}  // namespace zelk
