/*
 * Checks the text made from a cycle's events and the picture that the debugger draws from a trace
 * of 130 cells by 312 lines. The fixture hands the renderer a pointer to its trace, so a test
 * edits records, sets the zoom and position, and compares pixels of the next render. Positions in
 * the target are worked out from the cell width, which zoomTo turns into a view.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "display/bare_renderer.hpp"
#include "display/debugger/cycle_cells.hpp"

namespace zelk::test {
namespace {

constexpr uint32_t kRed = 0x880000;
constexpr uint32_t kGreen = 0x00CC55;
constexpr uint32_t kLightBlue = 0x0088FF;

TEST(CycleEventsTest, ListsCodesInOrderAndThenAddresses) {
    tagScreenBufferTrace record{};
    record.addresses[0] = 0x400;
    record.addresses[1] = 0x3FFF;
    record.addressCount = 2;
    // Addresses alone give no text: without an event the record counts as empty, even with the
    // addresses asked for.
    EXPECT_EQ(describeEvents(record, true), "");

    record.events = 0xE00A0001;
    EXPECT_EQ(describeEvents(record, false), "M+ CI$ X+ RC0 @- ");
    EXPECT_EQ(describeEvents(record, true), "M+ CI$ X+ RC0 @- : $0400 $3FFF ");
}

class DebuggerViewTest : public testing::Test, public BareRenderer {
protected:
    DebuggerViewTest() {
        start(false);
        renderer->setShowDiagnostics(true);
        frames.trace = &trace;
    }

    tagScreenBufferTrace& at(int line, int cycle) { return trace.records[line * trace.width + cycle]; }

    /// Shows the top left corner of the grid, with cells of that width. They are 5/16 as high.
    void zoomTo(float cellWidth) { view() = {25, -25, (cellWidth * 130 / kWidth - 1) / 2}; }
    glm::vec3& view() { return renderer->world().translation; }

    TraceSnapshot trace{130, 312, std::vector<tagScreenBufferTrace>(130 * 312), std::vector<bool>(312)};
};

TEST_F(DebuggerViewTest, FillsTheTargetAndShowsThePixelsAtEveryZoom) {
    frames.trace = nullptr;
    EXPECT_EQ(render().count(0), kWidth * kHeight);

    frames.trace = &trace;
    for (auto& record : trace.records) std::strcpy(record.pixels, "GGGGGGGG");
    std::strcpy(at(311, 129).pixels, "RRRRRRRR");
    // All three values are out of range, and render moves them back into the view that shows the
    // whole grid. A cell is then about 6 pixels wide, so 8 pixels from the right edge is already
    // the green neighbour.
    view() = {99, -99, -3};
    const Image whole = render();
    EXPECT_EQ(view(), glm::vec3(25, -25, 0));
    EXPECT_EQ(whole.at(kWidth - 1, kHeight - 1), kRed);
    EXPECT_EQ(whole.at(kWidth - 8, kHeight - 1), kGreen);

    // Where a pixel of the machine is one of the target, a gap between pixels would leave nothing.
    zoomTo(8);
    EXPECT_EQ(render().crop(100, 100, 100, 100).count(kGreen), 100 * 100);

    view() = {-25, 25, 2};
    EXPECT_EQ(render().at(kWidth - 4, kHeight - 5), kRed);
}

TEST_F(DebuggerViewTest, CellsShowMoreAsTheyGrow) {
    // Bad line from the line above, and the bus claimed for one cell.
    at(4, 129).events = 0x40;
    at(5, 3).events = 0x20000;
    at(5, 4).events = 0x40000;
    at(5, 5).events = 0x80;
    std::strcpy(at(6, 2).pixels, "R?");
    std::strcpy(at(6, 2).spritePixels, "bG");
    at(6, 3).events = 0xC0000000;
    at(6, 4).events = 0x4000;
    std::strcpy(at(7, 3).cpuText, "$C000 LDA #$00");

    // The widths lie on both sides of the limits at 25, 52 and 98: at 24 only the pixels show, 48
    // adds the tints, 96 the marks and event text, and 128 the processor text.
    for (const int width : {24, 48, 96, 128}) {
        SCOPED_TRACE(width);
        zoomTo(width);
        const Image image = render();
        const float height = width * 5 / 16.0f;
        const auto cell = [&](int line, int cycle) {
            return image.crop(cycle * width, static_cast<int>(std::round(line * height)), width,
                              static_cast<int>(height));
        };
        const auto middleOf = [&](int line, int cycle) { return cell(line, cycle).at(width * 3 / 4, height / 2); };
        const auto hasText = [&](int line, int cycle) {
            // Leaves out 2 pixels on each side, so that a frame around the cell does not count as
            // text.
            const Image inside = cell(line, cycle).crop(2, 2, width - 4, height - 4);
            return inside.count(0) < inside.width * inside.height;
        };

        EXPECT_EQ(middleOf(5, 2), width > 25 ? 0x260000u : 0);
        EXPECT_EQ(middleOf(5, 3), width > 25 ? 0x002600u : 0);
        EXPECT_EQ(middleOf(5, 5), 0u);
        // Each letter is an eighth of the cell. At a width of 48 the known R covers 0 to 6 and the
        // unknown letter 6 to 12; the crop starts at 9, so its red cannot come from the R.
        EXPECT_GT(cell(6, 2).crop(width * 3 / 16, 0, width / 8, height).count(kRed), 0) << "an unknown letter";
        EXPECT_GT(cell(6, 2).count(kLightBlue), 0);
        EXPECT_GT(cell(6, 2).count(kGreen), 0);
        EXPECT_EQ(cell(6, 3).count(0xB3FF00), width > 52 ? 64 : 0);
        EXPECT_EQ(cell(6, 3).count(0xFFB300), width > 52 ? 64 : 0);
        EXPECT_EQ(hasText(6, 4), width > 52);
        EXPECT_EQ(hasText(7, 3), width > 98);
    }
}

TEST_F(DebuggerViewTest, TintsBreaksTheMarkAndTheCellUnderTheMouse) {
    DebuggerView& debugger = renderer->debugger();
    trace.lineBreaks[9] = true;
    for (const int width : {16, 64}) {
        SCOPED_TRACE(width);
        zoomTo(width);
        const auto middleOf = [&](int line, int cycle) {
            return glm::ivec2(width * (cycle + 0.5), width * (line + 0.5) * 5 / 16);
        };
        const auto shownAt = [&](int line, int cycle) {
            return render().at(middleOf(line, cycle).x, middleOf(line, cycle).y);
        };
        const auto isNear = [](uint32_t colour) {
            return testing::AllOf(testing::Ge(colour - 0x010101), testing::Le(colour + 0x010101));
        };

        EXPECT_THAT(shownAt(9, 11), isNear(0x591B1B));
        // A mark tints its whole line and its whole column, so cells 20/4 and 25/10 light up but
        // 25/4 does not. Marking the same cell again takes it away.
        debugger.MarkRasterlineCycle({20, 10});
        EXPECT_THAT(shownAt(20, 4), isNear(0x4D4D0F));
        EXPECT_THAT(shownAt(25, 10), isNear(0x4D4D0F));
        EXPECT_EQ(shownAt(25, 4), 0u);
        debugger.MarkRasterlineCycle({20, 10});
        EXPECT_EQ(shownAt(20, 10), 0u);

        renderer->setMousePosition(middleOf(25, 4));
        EXPECT_EQ(debugger.GetSelectedRasterline(), (CycleCell{25, 4}));
        EXPECT_THAT(shownAt(25, 4), isNear(0x4D4D0F));
        EXPECT_EQ(render().at(147, 78) & 0xF0, 0x70u) << "the popup";
        renderer->setMousePosition({4 * width, middleOf(25, 4).y});
        EXPECT_EQ(debugger.GetSelectedRasterline(), (CycleCell{25, 4})) << "on the edge between two cells";
        renderer->setMousePosition({0, 0});
        EXPECT_EQ(debugger.GetSelectedRasterline(), CycleCell{});
        EXPECT_EQ(render().at(147, 78), 0u);
    }
}

TEST_F(DebuggerViewTest, ScrollsOnceToABreakWhichBlinks) {
    const auto blinks = [&] {
        std::vector<bool> lit;
        for (int half = 0; half < 2; ++half) {
            const Image image = render();
            lit.push_back(image.count(0x80800D) > 100);
            for (int i = 0; i < 16; ++i) renderer->Present(false);
        }
        return lit == std::vector{false, true};
    };
    zoomTo(32);
    for (const CycleCell cell : {CycleCell{250, 100}, {30, 20}}) {
        const glm::vec3 before = view();
        renderer->debugger().OnDebugBreak(cell);
        EXPECT_TRUE(blinks()) << cell.line;
        EXPECT_NE(view(), before);
    }
    EXPECT_NEAR(view().x, (1 - 18 / 130.0) * 50 - 25, 0.001);
    EXPECT_NEAR(view().y, 28 / 312.0 * 50 - 25, 0.001);

    const glm::vec3 settled = view();
    renderer->debugger().OnDebugBreak({31, 21});
    EXPECT_TRUE(blinks());
    EXPECT_EQ(view(), settled);

    // This moves to the right end of the grid, where cycle 21 is out of sight. Nothing blinks, as
    // the view does not scroll back to a break that it has already shown.
    view().x = -25;
    EXPECT_FALSE(blinks());
}

}  // namespace
}  // namespace zelk::test
