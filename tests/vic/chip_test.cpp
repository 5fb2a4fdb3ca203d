// The chip alone: registers, raster timing, render screens, overlays, log lines and saved states.

#include <gmock/gmock.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "vic/chip_rig.hpp"
#include "vic/pixels.hpp"

namespace zelk::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsSupersetOf;

class Vic : public testing::Test {
protected:
    std::string shown(int line, int column, int count) {
        return pixelText(rig.chip.getPlane(vic::Plane::Composite), line, column, count);
    }

    /// Sprites 0 and 1, solid, on top of each other at X 100 from line 61.
    void overlapSprites() {
        std::fill_n(&rig.ram.cell(0x0340), 63, 0xFF);
        rig.ram.cell(0x07F8) = rig.ram.cell(0x07F9) = 13;
        rig.write({{0x00, 100}, {0x01, 60}, {0x02, 100}, {0x03, 60}, {0x27, 1}, {0x28, 2}, {0x15, 3}});
    }

    /// Whether a read breakpoint set where the cycle before ends pauses in the first half of the cycle, and not
    /// before.
    bool pausesInTheFetchOf(int line, int cycle, uint16_t address) {
        rig.runTo(line, cycle - 1);
        rig.trace.setPaused(false, "Test");
        rig.trace.setBreakpoint(Breakpoint::Read, address, true);
        rig.run(1);
        const bool before = rig.trace.isPaused();
        rig.run(1);
        rig.trace.setBreakpoint(Breakpoint::Read, address, false);
        return !before && rig.trace.isPaused() && std::string_view(rig.trace.getPauseReason()) == "MemoryRead";
    }

    ChipRig rig;
};

TEST_F(Vic, RegistersReadBackThroughTheirMirrors) {
    const struct {
        int index, afterReset, afterZero, afterOnes;
    } cases[] = {
        {0x00, 0x00, 0x00, 0xFF}, {0x0F, 0x00, 0x00, 0xFF}, {0x10, 0x00, 0x00, 0xFF}, {0x11, 0x80, 0x80, 0xFF},
        {0x12, 0xFF, 0xFF, 0xFF}, {0x13, 0x00, 0x00, 0xFF}, {0x15, 0x00, 0x00, 0xFF}, {0x16, 0xC0, 0xC0, 0xFF},
        {0x17, 0x00, 0x00, 0xFF}, {0x18, 0x15, 0x01, 0xFF}, {0x19, 0x70, 0x70, 0x70}, {0x1A, 0xF0, 0xF0, 0xFF},
        {0x1B, 0x00, 0x00, 0xFF}, {0x1C, 0x00, 0x00, 0xFF}, {0x1D, 0x00, 0x00, 0xFF}, {0x1E, 0x00, 0x00, 0x00},
        {0x1F, 0x00, 0x00, 0x00}, {0x20, 0x0E, 0x00, 0x0F}, {0x21, 0x06, 0x00, 0x0F}, {0x24, 0x00, 0x00, 0x0F},
        {0x26, 0x00, 0x00, 0x0F}, {0x2E, 0x00, 0x00, 0x0F}, {0x2F, 0xFF, 0xFF, 0xFF}, {0x3F, 0xFF, 0xFF, 0xFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(rig.read(c.index), c.afterReset);
        rig.write(0x3C0 + c.index, 0x00);
        EXPECT_EQ(rig.read(c.index), c.afterZero);
        rig.write(c.index, 0xFF);
        EXPECT_EQ(rig.read(0x40 + c.index), c.afterOnes);
    }

    rig.chip.reset();
    EXPECT_THAT((std::array{rig.read(0x00), rig.read(0x15), rig.read(0x20), rig.read(0x2E)}),
                ElementsAre(0xFF, 0, 14, 15));

    EXPECT_STREQ(rig.chip.getAddressDescription(0xD012, false), "Current Rasterline");
    EXPECT_STREQ(rig.chip.getAddressDescription(0xD012, true), "Rasterline for IRQ");
    EXPECT_STREQ(rig.chip.getAddressDescription(0xD030, true), "C128 [1?Testmode 0?2Mhz:1Mhz]");
    EXPECT_STREQ(rig.chip.getAddressDescription(0xD040, false), "Unknown Register");
}

TEST_F(Vic, PowerOnLeavesATestPictureInMemory) {
    const std::pair<uint16_t, int> bytes[] = {
        {0x0400, '0'}, {0x0427, '9'}, {0x0428, '1'}, {0x0429, 41},   {0x07E7, 999 & 255}, {0x07E8, 128}, {0xD800, 5},
        {0xD801, 1},   {0xD828, 7},   {0x2000, 1},   {0x21C0, 0x80}, {0x2001, 15},        {0x3F3E, 225}, {0x3F40, 0},
    };
    for (const auto& [address, value] : bytes) EXPECT_EQ(rig.ram.cell(address), value) << address;
}

TEST_F(Vic, LineZeroBeginsInItsSecondCycle) {
    rig.runToFrameEnd();
    rig.write({{0x19, 0x0F}, {0x1A, 0x01}});
    rig.run(2);
    EXPECT_EQ(rig.read(0x12) | (rig.read(0x11) & 0x80) << 1, 311);
    EXPECT_FALSE(rig.irq);
    rig.run(1);
    EXPECT_EQ(rig.read(0x12), 0);
    EXPECT_EQ(rig.read(0x19), 0xF1);
    EXPECT_TRUE(rig.irq);
}

TEST_F(Vic, ACompareLineFiresWhenItChangesToTheCurrentLine) {
    rig.runTo(20, 30);
    rig.write({{0x19, 0x0F}, {0x1A, 0x01}, {0x12, 20}});
    EXPECT_TRUE(rig.irq);
    rig.write({{0x19, 0x01}, {0x12, 20}});
    EXPECT_FALSE(rig.irq);
}

TEST_F(Vic, TheVerticalBorderSwitchesInCycle63WhereTheLeftEdgeHasNot) {
    rig.ram.cell(0x3FFF) = 0;
    rig.runTo(249, 1);
    rig.write(0x11, 0x13);  // line 251 begins with the bottom edge at 247
    rig.runTo(251, 30);
    rig.write(0x11, 0x1B);
    rig.runToFrameEnd();
    EXPECT_EQ(shown(251, columnOf(342), 4) + shown(252, columnOf(22), 4), "66eeeeee");
}

TEST_F(Vic, ACollisionInterruptsInItsHalfCycleAndUntilItIsRead) {
    overlapSprites();
    rig.write(0x1A, 0x04);
    rig.runTo(61, 26);
    rig.run(1);  // up to X 99
    EXPECT_FALSE(rig.irq);
    rig.run(1);
    EXPECT_TRUE(rig.irq);

    rig.runTo(100, 1);
    rig.write(0x19, 0x04);
    EXPECT_FALSE(rig.irq);
    rig.run(1);
    EXPECT_TRUE(rig.irq);

    {
        const auto peeking = rig.trace.peek();
        EXPECT_EQ(rig.read(0x1E), 3);
    }
    EXPECT_EQ(rig.read(0x1E), 3);
    EXPECT_EQ(rig.read(0x1E), 0);
    rig.write(0x19, 0x04);
    rig.run(1);
    EXPECT_FALSE(rig.irq);
}

TEST_F(Vic, ReadingACollisionRegisterForgetsOnlyWhatCameBefore) {
    overlapSprites();
    rig.runTo(61, 27);  // X 100 to 103 have been drawn, X 104 to 123 are still to come
    EXPECT_EQ(rig.read(0x1E), 3);
    rig.run(1);
    EXPECT_EQ(rig.read(0x1E), 3);
    EXPECT_EQ(rig.read(0x1E), 0);
}

TEST_F(Vic, ASpriteColourWrittenInCycleCReachesThePixelsFromX8cMinus112) {
    overlapSprites();
    rig.runTo(61, 27);
    rig.write(0x27, 5);
    rig.runToFrameEnd();
    EXPECT_EQ(shown(61, columnOf(96), 12), "666611115555");
}

TEST_F(Vic, ASpriteXWrittenInCycleCCountsFromX8cMinus112) {
    const auto spriteSpan = [&](int line) {
        const std::string text = shown(line, columnOf(24), 320);
        const auto first = text.find('1');
        if (first == std::string::npos) return std::pair{-1, -1};
        return std::pair{24 + static_cast<int>(first), 24 + static_cast<int>(text.rfind('1'))};
    };
    // Sprite 0 moves in cycle c of line 65, by its low byte, its bit in $D010 or both, and is drawn from its new X in
    // line 66. In line 65 it is drawn from the first to the last X given, or not at all (-1): from its old X if that is
    // below 8c - 112, else from a new X of 8c - 112 or more. A new X met while it is still being drawn starts it
    // again, one met after that does not. The border covers it from X 344.
    const struct {
        int cycle, from, to, first, last;
    } cases[] = {
        {20, 330, 48, 48, 71},    {20, 330, 47, -1, -1},    {20, 304, 48, 48, 71},    {20, 304, 47, -1, -1},
        {27, 103, 330, 103, 126}, {27, 104, 330, 330, 343}, {45, 330, 248, 248, 271}, {45, 330, 247, -1, -1},
        {49, 30, 280, 30, 53},    {28, 100, 116, 100, 139}, {28, 100, 200, 100, 123},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cycle " << c.cycle << " from " << c.from << " to " << c.to);
        rig.chip.reset();
        overlapSprites();
        rig.write({{0x15, 1}, {0x00, c.from & 0xFF}, {0x10, c.from >> 8}});
        rig.runTo(65, c.cycle);
        if ((c.to ^ c.from) & 0xFF) rig.write(0x00, c.to & 0xFF);
        if ((c.to ^ c.from) >> 8) rig.write(0x10, c.to >> 8);
        rig.runToFrameEnd();
        EXPECT_EQ(spriteSpan(65), std::pair(c.first, c.last));
        EXPECT_EQ(spriteSpan(66).first, c.to);
    }
}

TEST_F(Vic, ASpriteThatMeetsItsOwnFetchesDrawsItsNextBytes) {
    for (int row = 0; row < 21; ++row) std::fill_n(&rig.ram.cell(0x0340 + 3 * row), 3, row % 2 ? 0xF0 : 0xFF);
    rig.ram.cell(0x07F8) = rig.ram.cell(0x07F9) = 13;
    std::vector<uint8_t> front;  // sprites in the border are seen there
    rig.onFrameEnd = [&](int, int, const uint8_t* layers) {
        front.assign(layers + 3 * kPlaneSize, layers + 4 * kPlaneSize);
    };
    rig.chip.setRenderMode(true);
    const auto drawn = [&](int line, int x) { return pixelText(front, line, columnOf(x), 24); };

    const auto place = [&](std::initializer_list<std::pair<int, int>> writes) {
        rig.chip.reset();
        rig.write({{0x01, 60}, {0x03, 60}, {0x27, 1}, {0x28, 1}});
        rig.write(writes);
        rig.runToFrameEnd();
        rig.runToFrameEnd();
    };

    // Sprite 0 fetches from X 348. At X 336 it is drawn from line 61 as it should be, but the fetch after its last
    // line cuts that short, and the rest comes in the next frame when it is made visible again.
    place({{0x00, 336 - 256}, {0x10, 1}, {0x15, 1}});
    EXPECT_EQ(drawn(60, 336), std::string(12, '.') + std::string(12, '1'));
    EXPECT_EQ(drawn(61, 336), std::string(24, '1'));
    EXPECT_EQ(drawn(62, 336), "1111....1111....1111....");
    EXPECT_EQ(drawn(81, 336), std::string(12, '1') + std::string(12, '.'));

    // From X 337 to 359 its shifter takes the bytes of the next line as they arrive, and uses them up, so it is drawn
    // in every second line only.
    place({{0x00, 340 - 256}, {0x10, 1}, {0x15, 1}});
    EXPECT_EQ(drawn(60, 340), std::string(8, '.') + std::string(16, '1'));
    EXPECT_EQ(drawn(61, 340), std::string(24, '.'));
    EXPECT_EQ(drawn(62, 340), "1111....1111....11111111");
    EXPECT_EQ(drawn(63, 340), std::string(24, '.'));

    // So two sprites there touch in the same lines.
    place({{0x00, 348 - 256}, {0x02, 349 - 256}, {0x10, 3}, {0x15, 3}});
    EXPECT_EQ(rig.read(0x1E), 3);
}

TEST_F(Vic, ClearingTheExpansionInCycle15CrunchesASprite) {
    overlapSprites();
    rig.write({{0x15, 1}, {0x17, 1}});
    rig.runTo(61, 15);
    rig.write(0x17, 0);
    rig.runToFrameEnd();

    // The counter goes from 0 and 3 to 1, misses 63 on its first round (1, 4 ... 61), and then counts 0, 3 ... 60.
    const int lastLine = 61 + 21 + 21;
    EXPECT_EQ(shown(lastLine, columnOf(100), 24), std::string(24, '1'));
    EXPECT_THAT(shown(lastLine + 1, columnOf(100), 24), testing::Not(Contains('1')));
}

TEST_F(Vic, ABreakAtALinePausesWhenThatLineStarts) {
    rig.trace.setLineBreak(100, true);
    rig.runTo(99, 63);
    rig.run(1);
    EXPECT_FALSE(rig.trace.isPaused());
    rig.run(1);
    EXPECT_TRUE(rig.trace.isPaused());
    EXPECT_STREQ(rig.trace.getPauseReason(), "Rasterline");
}

TEST_F(Vic, TheScreenTraceRecordsFromTheCycleInWhichItIsSwitchedOn) {
    overlapSprites();
    rig.write(0x11, 0x1B);
    rig.runTo(62, 10);
    rig.trace.setScreenTrace(true);
    rig.runTo(63, 1);

    const tagScreenBufferTrace* line = rig.trace.getScreenRecords() + 62 * ScreenTrace::kHalfCycles;
    int graphicsAccesses = 0;
    size_t spritePixels = 0;
    for (int halfCycle = 0; halfCycle < ScreenTrace::kHalfCycles; ++halfCycle) {
        if (line[halfCycle].events & static_cast<uint32_t>(vic::Event::GraphicsAccess)) {
            ++graphicsAccesses;
            EXPECT_EQ(std::strlen(line[halfCycle].pixels), 8U) << halfCycle;
        }
        spritePixels += std::strlen(line[halfCycle].spritePixels);
    }
    EXPECT_EQ(graphicsAccesses, 40);
    EXPECT_EQ(spritePixels, 24U);  // sprite 0's, which hides sprite 1
}

TEST_F(Vic, ItsOwnFetchesTripReadBreakpointsAndShowInTheMemoryLog) {
    // Text from line $33, with code 1 in the first column, and the idle byte at the end of the bank.
    rig.write(0x11, 0x1B);
    rig.ram.cell(0x0400) = 1;
    rig.ram.cell(0x3FFF) = 0x5A;
    EXPECT_TRUE(pausesInTheFetchOf(20, 16, 0x3FFF));
    EXPECT_TRUE(pausesInTheFetchOf(0x33, 16, 0x1008));

    rig.runTo(21, 15);
    rig.trace.setLevel(Module::Memory, TraceLevel::Debug);
    LogCapture log(rig.trace);
    rig.run(2);
    EXPECT_THAT(log.take(), Contains("D Read $3FFF=$5A"));
}

TEST_F(Vic, AMatrixAccessTripsABreakpointSetJustBeforeIt) {
    // Text from line $33, which has the bad line condition: the second half of cycle 15 reads column 0's code.
    rig.write(0x11, 0x1B);
    rig.runTo(0x33, 15);
    rig.trace.setBreakpoint(Breakpoint::Read, 0x0400, true);
    ASSERT_FALSE(rig.trace.isPaused());
    rig.run(1);
    EXPECT_TRUE(rig.trace.isPaused());
    EXPECT_EQ(std::string_view(rig.trace.getPauseReason()), "MemoryRead");
}

TEST_F(Vic, TheQuickFetchesTripABreakpointSetJustBeforeThem) {
    // Text from a ROM, from which a line without the bad line condition may wait to fetch. Line $34 shows code 2
    // in column 10, which cycle 26 fetches from $1011; an idle line reads the idle cell in each.
    PlainMemory rom(false, "Char", 0x1000, 0x1FFF, {}, &rig.trace);
    MemorySlot slot{&rom, &rig.ram};
    rig.bus.map(0x1000, 0x1FFF, &slot);
    rig.write(0x11, 0x1B);
    rig.ram.cell(0x040A) = 2;
    EXPECT_TRUE(pausesInTheFetchOf(20, 26, 0x3FFF));
    EXPECT_TRUE(pausesInTheFetchOf(0x34, 26, 0x1011));
}

TEST_F(Vic, WaitingFetchesFromACharacterBaseNearTheEndOfTheBusWrapToItsStart) {
    // A ROM under the whole bus, so that the text lines wait to fetch, and a character base at $FC00, which only a
    // state can give: codes from $80 on take their bytes from $0000 on. A breakpoint that nothing trips has the
    // other chip make every fetch in its own half-cycle.
    ChipRig watched;
    std::mt19937 random(7);
    std::vector<uint8_t> bytes(0x10000);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    std::vector<std::unique_ptr<PlainMemory>> roms;
    std::vector<std::unique_ptr<MemorySlot>> slots;
    for (ChipRig* chip : {&rig, &watched}) {
        roms.push_back(std::make_unique<PlainMemory>(false, "ROM", 0x0000, 0xFFFF, std::span(bytes), &chip->trace));
        slots.push_back(std::make_unique<MemorySlot>(roms.back().get(), &chip->ram));
        chip->bus.map(0x0000, 0xFFFF, slots.back().get());
        std::copy(bytes.begin(), bytes.begin() + 0x400, chip->colourRam.cells().begin());
        chip->write(0x11, 0x1B);
        ConfigurationMap state;
        chip->chip.saveState(&state);
        state.setInt("BaseAddressCharMemory", 0xFC00);
        chip->chip.loadState(&state);
    }
    watched.trace.setBreakpoint(Breakpoint::Read, 0x8000, true);
    for (ChipRig* chip : {&rig, &watched}) chip->runToFrameEnd();

    const auto plane = rig.chip.getPlane(vic::Plane::Composite);
    const auto expected = watched.chip.getPlane(vic::Plane::Composite);
    EXPECT_TRUE(std::equal(plane.begin(), plane.end(), expected.begin()));
    EXPECT_FALSE(watched.trace.isPaused());
}

TEST_F(Vic, TheLogFollowsASpriteAndABadLine) {
    overlapSprites();
    rig.write(0x15, 1);
    rig.runTo(58, 1);
    rig.trace.setLevel(Module::Vic, TraceLevel::Debug);
    rig.trace.setLevel(Module::Sprite, TraceLevel::Verbose);
    LogCapture log(rig.trace);
    rig.write({{0x11, 0x3B}, {0x18, 0x18}, {0x1C, 1}, {0x23, 0xF2}});
    rig.runTo(61, 26);
    EXPECT_THAT(log.take(), IsSupersetOf({
                                "I Set Mode[Bitmap]",
                                "V Memory: Screen[0x0400] Char[0x2000] Bitmap[0x2000] YOffset[3]",
                                "V Sprite[7] Pointer[0x07ff]",
                                "V Set Backgroundcolor 2[242]",
                                "V Sprite[0] Multi[YES]",
                                "D Rasterline[58] Cycle[58]: State Idle",
                                "D Rasterline[59] Cycle[1]: Badline Yes",
                                "V Rasterline[59] Cycle[14] Reset RC, because badline condition in cycle 14",
                                "D Rasterline[59]: Check TB Border[251,51] Display[On]",
                                "V Sprite[0] DMA ON",
                            }));
    rig.run(2);
    EXPECT_THAT(log.take(), ElementsAre("V Sprite[0] reached X[100]"));
}

TEST_F(Vic, OverlaysAreDrawnInKeyOrderAndCutAtTheEdges) {
    for (int row = 0; row < 8; ++row) rig.characterRom.cell(0xD000 + 0x101 * 8 + row) = 0xC0 >> row;
    const std::vector<uint32_t> codes(100, 0xF01);
    rig.chip.addOverlay(2, 10, 20, 0x12, 2, codes.data());
    rig.chip.addOverlay(1, 9, 20, 1, 1, codes.data());
    rig.chip.addOverlay(1, 0, 0, 7, 1, codes.data());  // the key is taken
    rig.chip.addOverlay(3, 511, 30, 3, 100, codes.data());
    rig.chip.addOverlay(4, -1, 30, 4, 1, codes.data());
    rig.chip.addOverlay(5, INT_MAX, 30, 5, 80, codes.data());
    rig.chip.addOverlay(6, INT_MIN, INT_MAX, 5, -1, codes.data());
    rig.runToFrameEnd();
    EXPECT_EQ(shown(20, 8, 13), "e122eeeeee22e");
    EXPECT_EQ(shown(27, 8, 13), "eeeeeeee12eee");
    EXPECT_EQ(shown(28, 8, 13), "eeeeeeeeeeeee");
    EXPECT_EQ(shown(30, 510, 13),
              "0330000003"
              "44e");
    EXPECT_EQ(shown(30, 0, 2), "4e");

    rig.chip.remOverlay(1);
    rig.chip.setOverlayText(2, 5, 0, nullptr);
    rig.chip.setOverlayPosition(2, 8, 21);
    rig.chip.setOverlayText(9, 5, 1, codes.data());
    rig.runToFrameEnd();
    EXPECT_EQ(shown(20, 8, 13), "eeeeeeeeeeeee");
    EXPECT_EQ(shown(21, 8, 13), "55eeeeee55eee");
}

struct MockScreen : IRenderScreen {
    MOCK_METHOD(void, frameStart, (), (override));
    MOCK_METHOD(void, frameLine, (int, int, uint8_t*), (override));
    MOCK_METHOD(void, frameEnd, (int, int, int, uint8_t*), (override));
};

TEST_F(Vic, AScreenGetsEachLineAndThenTheFrame) {
    using testing::_;
    testing::StrictMock<MockScreen> screen;
    DummyRenderScreen forwarder(&screen);
    const testing::InSequence inOrder;
    EXPECT_CALL(screen, frameStart());
    for (int line = 0; line < 263; ++line) EXPECT_CALL(screen, frameLine(line, 520, _));
    EXPECT_CALL(screen, frameEnd(520, 263, 520, _));
    EXPECT_CALL(screen, frameStart());

    rig.chip.setNTSC(true);
    rig.chip.setRenderScreen(&forwarder);
    rig.run(263 * 130);
    rig.chip.setRenderScreen(nullptr);
    rig.runToFrameEnd();
}

TEST_F(Vic, AScreenInstalledBehindAnotherComesForwardWhenThatLeaves) {
    NullRender front;
    NullRender installed;
    rig.chip.setFrontRenderScreen(&front);
    rig.chip.setRenderScreen(&installed);
    EXPECT_EQ(rig.chip.getRenderScreen(), &front);
    EXPECT_EQ(rig.chip.getInstalledRenderScreen(), &installed);
    rig.chip.setFrontRenderScreen(nullptr);
    EXPECT_EQ(rig.chip.getRenderScreen(), &installed);
}

TEST_F(Vic, AScreenMayCallTheChip) {
    const uint32_t code = 1;
    std::vector<int> heights;
    rig.onLine = [&](int line, int, const uint8_t*) {
        EXPECT_EQ(rig.read(0x12), line & 0xFF);
        rig.write(0x20, line + 1);
        rig.chip.addOverlay(line, 0, line, 0, 1, &code);
        rig.chip.remOverlay(line - 1);
        if (line == 300) rig.chip.setNTSC(true);
    };
    rig.onFrameEnd = [&](int, int height, const uint8_t*) {
        heights.push_back(height);
        rig.chip.setNTSC(false);
    };
    rig.runToFrameEnd();
    EXPECT_EQ(rig.chip.getRaster().line, 263);
    EXPECT_EQ(shown(21, 0, 499), std::string(499, '5'));
    EXPECT_THAT(heights, ElementsAre(263));
}

std::string textOf(const ConfigurationMap& state) {
    std::ostringstream text;
    EXPECT_TRUE(state.writeText(text));
    return text.str();
}

TEST_F(Vic, AStateHasTheDelayLineAsARing) {
    rig.write(0x16, 0x0B);
    rig.ram.cell(0x3FFF) = 0x80;
    rig.runTo(10, 19);  // four fetches from position 11 on, six half-cycles of output

    ConfigurationMap state;
    rig.chip.saveState(&state);
    const auto value = [](const ConfigurationMap* context, const char* key) {
        int32_t number = -1;
        context->getInt(key, number);
        return number;
    };
    EXPECT_EQ(value(&state, "PixelDataInput"), (11 + 32) % 28);
    EXPECT_EQ(value(&state, "PixelDataOutput"), 24);
    EXPECT_EQ(value(&state, "XCoord"), 40);
    EXPECT_EQ(value(state.getContext("Pixeldata7"), "Foreground"), 1);
    EXPECT_EQ(value(state.getContext("Pixeldata8"), "Color"), 0x80);

    ChipRig other(true);
    other.chip.loadState(&state);
    ConfigurationMap again;
    other.chip.saveState(&again);
    EXPECT_TRUE(textOf(again) == textOf(state));
}

TEST_F(Vic, AStateTakenJustAfterTheCloseColumnUnderTheVerticalBorderHasTheMainFlipFlopSet) {
    const auto mainFlipFlop = [this] {
        ConfigurationMap state;
        rig.chip.saveState(&state);
        int32_t main = -1;
        EXPECT_TRUE(state.getInt("MainBorderFlipFlop", main));
        return main;
    };
    // With 38 columns from X 336 of line 250, its close column has passed, so line 251 begins with the main
    // flip-flop clear, and the vertical one closes at the open column, 31. A state then draws up to X 8c - 112.
    const auto clearTheMainFlipFlop = [this] {
        rig.runTo(250, 1);
        rig.write(0x16, 0xC8);
        rig.runTo(250, 56);
        rig.write(0x16, 0xC0);
    };
    clearTheMainFlipFlop();
    rig.runTo(251, 55);
    EXPECT_EQ(mainFlipFlop(), 0);
    rig.runTo(251, 56);
    EXPECT_EQ(mainFlipFlop(), 1);  // the last pixel drawn is at the close column

    clearTheMainFlipFlop();
    rig.runTo(251, 40);
    rig.write(0x16, 0xC8);  // the close column is 344 again
    rig.runTo(251, 57);
    EXPECT_EQ(mainFlipFlop(), 0);  // the close column is the first pixel not drawn
    rig.runTo(251, 58);
    EXPECT_EQ(mainFlipFlop(), 1);
}

TEST_F(Vic, AStateWithBAHighCountsNoCyclesOfTheClaim) {
    rig.runTo(10, 19);
    ConfigurationMap state;
    rig.chip.saveState(&state);
    int32_t claimed = -1;
    ASSERT_TRUE(state.getInt("BA", claimed));
    ASSERT_EQ(claimed, 0);
    state.setInt("SpriteBACount", 5);

    ChipRig other;
    other.chip.loadState(&state);
    ConfigurationMap again;
    other.chip.saveState(&again);
    int32_t count = -1;
    again.getInt("SpriteBACount", count);
    EXPECT_EQ(count, 0);
}

/// Run under the address sanitizer, this also shows that nothing is read or written out of bounds.
TEST_F(Vic, NoDamagedStateGetsOutOfTheFrame) {
    const std::vector<const char*> chipKeys = {"Rasterline",
                                               "RasterCycle",
                                               "FrameDone",
                                               "XCoord",
                                               "IsNTSC",
                                               "xResolution",
                                               "yResolution",
                                               "MaxXCoord",
                                               "FirstXCoord",
                                               "RasterHalfCyclesPerLine",
                                               "VC",
                                               "VCBase",
                                               "RC",
                                               "VMLI",
                                               "State",
                                               "GraphicsMode",
                                               "IsBadLineCondition",
                                               "SpriteBACount",
                                               "VICBankIndex",
                                               "VICBankAddress",
                                               "BaseAddressColorMemory",
                                               "BaseAddressScreenMemory",
                                               "BaseAddressCharMemory",
                                               "BaseAddressBitmap",
                                               "FirstColumnOffset",
                                               "PixelDataInput",
                                               "PixelDataOutput",
                                               "CurrentLeftBorder",
                                               "CurrentRightBorder",
                                               "ColorBorder",
                                               "ColorBackground0",
                                               "VerticalBorderFlipFlop",
                                               "MainBorderFlipFlop"};
    const std::vector<const char*> spriteKeys = {"Visible",
                                                 "HasData",
                                                 "ProcessThisLine",
                                                 "MultiColor",
                                                 "CurrentByte",
                                                 "CurrentBitmapMask",
                                                 "CurrentBitmapMaskShift",
                                                 "xPosition",
                                                 "MC",
                                                 "MCBase",
                                                 "VICBankAddress",
                                                 "SpriteDataPointerAddress",
                                                 "SpriteDataBaseAddress",
                                                 "MonochromColor"};
    const std::vector<const char*> pixelKeys = {"Color", "Foreground", "Index"};
    const std::array values = {INT_MIN, -2, -1,  0,   0,   1,   1,   2,   7,    26,     27,
                               28,      63, 129, 130, 255, 311, 312, 511, 1023, 0xFFFF, INT_MAX};

    std::mt19937 random(1);
    const auto damage = [&](ConfigurationMap* context, const std::vector<const char*>& keys) {
        for (const char* key : keys) {
            if (random() % 3 == 0) context->setInt(key, values[random() % values.size()]);
        }
    };
    int lines = 0;
    rig.onLine = [&](int line, int width, const uint8_t* row) {
        ++lines;
        ASSERT_TRUE(line >= 0 && line < kPlaneLines && width <= kPlaneStride) << line;
        ASSERT_LT(*std::max_element(row, row + width), 16);
    };
    rig.chip.setRenderMode(true);
    const std::vector<uint8_t> noColours(kPlaneSize + 1, 0xFF);

    constexpr int kRounds = 400;
    testing::internal::CaptureStdout();  // the rejected values are logged
    for (int round = 0; round < kRounds; ++round) {
        ConfigurationMap state;
        if (round == 0) state.setData("ScreenBuffer", noColours.data(), noColours.size());
        damage(&state, chipKeys);
        damage(state.createContext(formatText("Sprite%d", round % 8)), spriteKeys);
        damage(state.createContext(formatText("Pixeldata%d", round % 28)), pixelKeys);
        rig.chip.loadState(&state);
        rig.run(130 + round % 130);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_GE(lines, kRounds);
}

}  // namespace
}  // namespace zelk::test
