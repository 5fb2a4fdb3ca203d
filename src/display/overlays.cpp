/*
 * Lays out the menu, frame counters, edit status and help at fixed pixel positions. The functions
 * only collect shapes on the canvas, so the caller must flush it to show them.
 */
#include "display/overlays.hpp"

namespace zelk {
namespace {

struct HelpRows {
    TextId first;
    int count;
};

/// By HelpPage.
constexpr HelpRows kHelpPages[] = {{TextId::GeneralHelp, 7}, {TextId::EditorHelp, 13}, {TextId::DebuggerHelp, 36}};

}  // namespace

void drawMenu(OverlayCanvas& canvas, std::span<const std::string> lines, int selection) {
    for (int i = 0; i < std::ssize(lines); ++i) {
        // A selection that matches no line, such as -1, leaves them all light grey.
        const Brush brush = i == selection ? brushes::kWhite : brushes::kLightGrey;
        canvas.drawText(TextFormat::Large, brush, 200, 80.0f + 20 * i, 300, lines[i]);
    }
}

void drawStatistics(OverlayCanvas& canvas, const FrameStatistics& statistics) {
    canvas.drawText(TextFormat::Large, brushes::kWhite, 5, 5, 200,
                    formatText("OUT %d  IN %d ", statistics.averageRendered(), statistics.averageFresh()));
}

void drawEditStatus(OverlayCanvas& canvas, const EditStatus& lines) {
    for (int i = 0; i < std::ssize(lines); ++i) {
        canvas.drawText(TextFormat::Large, brushes::kWhite, 5, 40.0f + 20 * i, i < 2 ? 600 : 400, lines[i]);
    }
}

void drawHelp(OverlayCanvas& canvas, const Texts& texts, HelpPage page) {
    constexpr float kFirstRow = 200;
    constexpr float kRowHeight = 12;
    constexpr float kMargin = 10;

    // The page's value is the index into kHelpPages, so enum and table must keep the same order.
    const HelpRows rows = kHelpPages[static_cast<int>(page)];
    // The panel grows with its rows: 36 of them reach from 190 to 200 + 432 + 10 = 642.
    const Rect panel{30, kFirstRow - kMargin, 530, kFirstRow + rows.count * kRowHeight + kMargin};
    canvas.fillRoundedRectangle(panel, 5, brushes::kMenuBlue);
    for (int row = 0; row < rows.count; ++row) {
        canvas.drawText(TextFormat::Small, brushes::kLightGrey, panel.left + kMargin, kFirstRow + row * kRowHeight, 500,
                        texts.get(rows.first, row));
    }
}

}  // namespace zelk
