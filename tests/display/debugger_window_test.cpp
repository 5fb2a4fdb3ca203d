#include <gtest/gtest.h>

#include <atomic>

#include "display/windowed_computer.hpp"

namespace zelk::test {
namespace {

struct DebuggerWindowTest : testing::Test, WindowedComputer {
    ~DebuggerWindowTest() override { clock.stopSystemClock(); }

    std::atomic<int> stoppedAt = -1;
};

TEST_F(DebuggerWindowTest, ARightClickStopsTheMachineOnThatLineAndADoubleClickMarks) {
    // The middle of line 100 lies at y 193. PAL leaves the last four columns empty.
    constexpr int kEmptyColumn = 810;
    open(DisplayMode::VICDebugger);
    receiver.onBreak = [this](int line, int cycle) {
        window->OnDebugBreak(line, cycle);
        stoppedAt = line;
    };
    computer.setCallback(&receiver);
    clock.startSystemClock();

    // A click means the cell under the pointer in the grid that the window shows, and until the window has drawn
    // the grid once, it still shows the last view. The popup that names the cell tells that the grid is there.
    input("mousemove 400 193");
    ASSERT_TRUE(eventually([&] {
        const uint32_t popup = shownAt(100, 79);
        return (popup & 0xFF) >= 0x60 && (popup >> 8 & 0xFF) < 0x30 && (popup >> 16) < 0x30;
    }));
    input("click 3");
    ASSERT_TRUE(eventually([&] { return stoppedAt >= 0; }));
    EXPECT_EQ(stoppedAt, 100);
    EXPECT_TRUE(eventually([&] { return shownAt(kEmptyColumn, 193) == 0x591B1B; }));

    // All this shows although the machine stands.
    input("click 3");
    EXPECT_TRUE(eventually([&] { return shownAt(kEmptyColumn, 193) == 0; }));
    computer.enableScreenLineBreak(200, true);
    EXPECT_TRUE(eventually([&] { return shownAt(kEmptyColumn, 385) == 0x591B1B; }));
    input("mousemove 400 501 click --repeat 2 --delay 1 1");
    EXPECT_TRUE(eventually([&] { return shownAt(kEmptyColumn, 501) == 0x4D4D0F; }));
}

}  // namespace
}  // namespace zelk::test
