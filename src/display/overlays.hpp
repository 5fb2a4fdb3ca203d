/*
 * Declares the functions that lay out the overlays on a canvas, which the caller flushes
 * afterwards.
 */
#pragma once

#include <span>
#include <string>

#include "display/frame_statistics.hpp"
#include "display/layers/edit_status.hpp"
#include "display/overlay_canvas.hpp"
#include "display/texts.hpp"

namespace zelk {

// The values index the table of help rows, so a new page needs an entry there.
enum class HelpPage { General, Editor, Debugger };

void drawMenu(OverlayCanvas& canvas, std::span<const std::string> lines, int selection);
void drawStatistics(OverlayCanvas& canvas, const FrameStatistics& statistics);
void drawEditStatus(OverlayCanvas& canvas, const EditStatus& lines);
void drawHelp(OverlayCanvas& canvas, const Texts& texts, HelpPage page);

}  // namespace zelk
