/*
 * Turns one trace record into the picture of one cell, with more detail as the cell grows wider.
 * One overload of drawCycleCell fills plain rectangles in a PixelCanvas, the other adds a frame,
 * markers and text on an OverlayCanvas, and both share the templates for the bus colour and the
 * letter-coded pixels. The bus colour comes from a BusState, which must be fed the records in
 * order, since a record only tells of a change. Later drawing covers earlier, so the bus colour
 * goes down first.
 */
#include "display/debugger/cycle_cells.hpp"

#include <array>
#include <string_view>

#include "display/texts.hpp"
#include "zelk/runtime.hpp"

namespace zelk {
namespace {

using Record = tagScreenBufferTrace;

// Up to this width a cell shows its pixels alone; wider ones have the bus colour behind them.
constexpr float kWidestBareCell = 25;
constexpr float kWidestMediumCell = 98;
// Compared with the width of the content, which is 4 less than that of the cell. Cells above 98
// and up to 109 therefore have both lines of text, but no addresses.
constexpr float kWidestTextWithoutAddresses = 105;

constexpr float kPixelsPerCycle = 8;
constexpr int kMostLetters = 12;

// Masks for single bits of `events`. The first four are bits 6, 7, 17 and 18, listed below as B+,
// B-, X+ and X-. The last two, bits 30 and 31, have no code there and show only as markers.
constexpr uint32_t kBadLineOn = 0x40;
constexpr uint32_t kBadLineOff = 0x80;
constexpr uint32_t kBusClaimed = 0x20000;
constexpr uint32_t kBusReleased = 0x40000;
constexpr uint32_t kDisplayState = 0x40000000;
constexpr uint32_t kIdleState = 0x80000000;

struct EventCode {
    int bit;
    const char* text;
};

/// In the order shown. Bit 19 has two meanings.
constexpr EventCode kEventCodes[] = {
    {0, "M+"},  {1, "V+"},   {2, "V-"},  {3, "R>"},  {4, "D+"},   {5, "D-"},  {6, "B+"},  {7, "B-"},
    {8, "R+"},  {9, "S&"},   {10, "B&"}, {11, "C&"}, {12, "H+"},  {13, "H-"}, {14, "G$"}, {15, "C$"},
    {16, "I$"}, {19, "CI$"}, {17, "X+"}, {18, "X-"}, {19, "RC0"}, {20, "MX"}, {21, "R<"}, {22, "S>"},
    {23, "S<"}, {24, "B>"},  {25, "B<"}, {26, "@P"}, {27, "@S"},  {28, "@+"}, {29, "@-"},
};

using LetterBrushes = std::array<std::optional<Brush>, 256>;

const LetterBrushes& letterBrushes() {
    // Built once, on the first call. Letters and palette are paired in order, so
    // ZELK_COLOUR_LETTERS needs a letter for each colour. The other entries stay empty.
    static const LetterBrushes table = [] {
        LetterBrushes made;
        const char* letter = ZELK_COLOUR_LETTERS;
        for (const uint32_t colour : ZelkRuntime::palette()) {
            // The channels lie as 0xRRGGBB: 0x336699 gives 0.2, 0.4 and 0.6.
            const auto share = [colour](int shift) { return static_cast<float>(colour >> shift & 0xFF) / 255; };
            made[static_cast<uint8_t>(*letter++)] = Brush(share(16), share(8), share(0));
        }
        return made;
    }();
    return table;
}

Rect inset(const Rect& rect, float x, float y) {
    return {rect.left + x, rect.top + y, rect.right - x, rect.bottom - y};
}

template <typename Canvas>
void drawLegendCells(Canvas& canvas, const Rect& rect, const Record& record) {
    const LetterBrushes& colours = letterBrushes();
    // In a cell 24 wide the unit is 3: a pixel fills 2 and leaves a gap of 1, and a sprite pixel
    // fills the middle 1.5 over half the height. In a cell 4 wide the unit is 0.5 and there is no
    // gap.
    const float unit = (rect.right - rect.left) / kPixelsPerCycle;
    // Lives outside the lambda, so that a letter without a colour repeats the one before it, or
    // black at the start.
    Brush brush = brushes::kBlack;
    const auto drawLetters = [&](const char* letters, float from, float to, float margin) {
        for (int i = 0; i < kMostLetters && letters[i] != '\0'; ++i) {
            // Without the cast, a letter above 127 would be a negative index where char is signed.
            brush = colours[static_cast<uint8_t>(letters[i])].value_or(brush);
            const float x = rect.left + static_cast<float>(i) * unit;
            canvas.fillRectangle({x + from, rect.top + margin, x + to, rect.bottom - margin}, brush);
        }
    };
    // A gap parts the pixels, but never leaves less of one than a pixel of the target.
    drawLetters(record.pixels, 0, std::max(unit - 1, std::min(unit, 1.0f)), 0);
    drawLetters(record.spritePixels, unit / 4, 3 * unit / 4, (rect.bottom - rect.top) / 4);
}

template <typename Canvas>
void drawBusState(Canvas& canvas, const Rect& cell, BusState bus) {
    // A claimed bus hides a bad line when both hold.
    if (bus.busClaimed) {
        canvas.fillRectangle(cell, brushes::kDarkGreen);
    } else if (bus.badLine) {
        canvas.fillRectangle(cell, brushes::kDarkRed);
    }
}

void drawFrame(OverlayCanvas& canvas, const Rect& cell) {
    // Negative insets enlarge, so the line is 1 wide and centred on the edge of the cell, where
    // the neighbour draws its own. The top and bottom strips take the corners and the side strips
    // fit between them.
    const Rect outer = inset(cell, -0.5f, -0.5f);
    const Rect inner = inset(cell, 0.5f, 0.5f);
    canvas.fillRectangle({outer.left, outer.top, outer.right, inner.top}, brushes::kLightGrey);
    canvas.fillRectangle({outer.left, inner.bottom, outer.right, outer.bottom}, brushes::kLightGrey);
    canvas.fillRectangle({outer.left, inner.top, inner.left, inner.bottom}, brushes::kLightGrey);
    canvas.fillRectangle({inner.right, inner.top, outer.right, inner.bottom}, brushes::kLightGrey);
}

void drawMarker(OverlayCanvas& canvas, const Rect& content, float fromTop, Brush brush) {
    constexpr float kSize = 8;
    const glm::vec2 corner{content.right - 10, content.top + fromTop};
    canvas.fillRectangle({corner.x, corner.y, corner.x + kSize, corner.y + kSize}, brush);
}

void drawCycleEvents(OverlayCanvas& canvas, const Rect& content, float fromTop, const Record& record, Brush brush) {
    const float width = content.right - content.left;
    canvas.drawText(TextFormat::Small, brush, content.left, content.top + fromTop, width,
                    describeEvents(record, width > kWidestTextWithoutAddresses));
}

}  // namespace

void BusState::follow(const Record& record) {
    // Off wins over on: events of 0xC0 leave badLine false, whatever it was. With neither bit the
    // state carries over.
    badLine = (badLine || (record.events & kBadLineOn)) && !(record.events & kBadLineOff);
    busClaimed = (busClaimed || (record.events & kBusClaimed)) && !(record.events & kBusReleased);
}

std::string describeEvents(const Record& record, bool withAddresses) {
    constexpr size_t kLongestText = 128;
    if (record.events == 0) return {};

    std::string text;
    for (const EventCode& code : kEventCodes) {
        // Events of 0x41 give "M+ B+ ", and a single address 0xD020 then adds ": $D020 ".
        if (record.events >> code.bit & 1) text.append(code.text).push_back(' ');
    }
    if (withAddresses && record.addressCount > 0) {
        text += ": ";
        // first() requires that addressCount is no more than the length of the array.
        for (const uint32_t address : std::span(record.addresses).first(record.addressCount)) {
            text += formatText("$%04X ", address);
        }
    }
    return text.substr(0, kLongestText);
}

void drawCycleCell(PixelCanvas& canvas, const Rect& cell, float width, const Record& record, BusState bus) {
    if (width <= kWidestBareCell) return drawLegendCells(canvas, cell, record);
    drawBusState(canvas, cell, bus);
    drawLegendCells(canvas, inset(cell, 1, 3), record);
}

void drawCycleCell(OverlayCanvas& canvas, const Rect& cell, float width, const Record& record, BusState bus) {
    const Rect content = inset(cell, 2, 2);
    drawBusState(canvas, cell, bus);
    drawFrame(canvas, cell);
    drawLegendCells(canvas, inset(content, 1, 3), record);
    // The markers are 8 high and start at 2 and 10, so they stack without overlap when both bits
    // are set.
    if (record.events & kDisplayState) drawMarker(canvas, content, 2, brushes::kYellowGreen);
    if (record.events & kIdleState) drawMarker(canvas, content, 10, brushes::kOrange);

    // One line of text fits here, so the events take the place of the CPU text. Wider cells show
    // both, the events 14 lower.
    if (width <= kWidestMediumCell) return drawCycleEvents(canvas, content, 0, record, brushes::kWhite);
    canvas.drawText(TextFormat::Small, brushes::kWhite, content.left, content.top, content.right - content.left,
                    record.cpuText);
    drawCycleEvents(canvas, content, 14, record, brushes::kDarkGrey);
}

}  // namespace zelk
