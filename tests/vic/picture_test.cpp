// 6502 programs on the whole machine. What they must show is worked out beside each expectation.

#include <gtest/gtest.h>

#include <set>

#include "support/machine.hpp"
#include "vic/pixels.hpp"

namespace zelk::test {
namespace {

constexpr int kFirstLine = 51;

/// Long enough for a program to have set itself up before the last frame began.
constexpr int kSettled = 4;

std::string shown(const Machine& machine, int line, int x, int count) {
    return pixelText(machine.frame().composite, line, columnOf(x), count);
}

std::string layer(const Machine& machine, vic::Plane plane, int line, int x, int count) {
    const std::span layers(machine.frame().layers);
    return pixelText(layers.subspan((static_cast<size_t>(plane) - 1) * kPlaneSize), line, columnOf(x), count);
}

std::string run(int count, char colour) {
    return std::string(count, colour);
}

class BothStandards : public testing::TestWithParam<Standard> {
protected:
    Machine machine{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Picture, BothStandards, testing::Values(Standard::Pal, Standard::Ntsc),
                         [](const auto& standard) { return standard.param == Standard::Pal ? "Pal" : "Ntsc"; });

TEST_P(BothStandards, ARasterInterruptSplitsTheScreenInItsLine) {
    machine.start("raster_split.prg");
    machine.runFrames(kSettled);

    // The interrupt is raised in cycle 1, and taken after the idle jump, in cycle 3, 4 or 5. It takes 7 cycles, the
    // handler 6 more, so the write falls in cycle 15, 16 or 17, whose second halves begin at X 8, 16 and 24.
    for (const auto& [line, before, after] : {std::tuple{100, '0', '2'}, {200, '2', '0'}}) {
        EXPECT_EQ(shown(machine, line - 1, 0, 396), run(396, before));
        const std::string split = shown(machine, line, 0, 396);
        const int x = static_cast<int>(split.find(after));
        ASSERT_TRUE(x == 8 || x == 16 || x == 24) << split;
        EXPECT_EQ(split, run(x, before) + run(396 - x, after));
        EXPECT_EQ(shown(machine, line + 1, 0, 396), run(396, after));
    }
}

TEST_P(BothStandards, BadLinesAndSpritesStealTheirCycles) {
    machine.start("stolen_cycles.prg");
    ASSERT_TRUE(machine.runUntil([&] { return machine.ram(0x10) != 0; }, 200'000));
    const auto timer = [&](int result) { return machine.ram(0x12 + 2 * result) | machine.ram(0x13 + 2 * result) << 8; };

    EXPECT_EQ(timer(0) - timer(1), 43);       // cycles 12 to 54
    EXPECT_EQ(timer(0) - timer(2), 21 * 5);   // in each of a sprite's lines: 3 to hand over, 2 to fetch
    EXPECT_EQ(timer(0) - timer(3), 21 * 19);  // eight in a row share one hand-over
}

TEST(Picture, WritesAtTheRightMomentOpenTheBorders) {
    Machine machine;
    machine.start("open_borders.prg");
    machine.runFrames(kSettled);

    const std::string closed = run(24, 'e') + run(320, '6') + run(52, 'e');
    for (const int line : {1, 50, 149, 171, 251, 311}) EXPECT_EQ(shown(machine, line, 0, 396), closed) << line;
    EXPECT_EQ(shown(machine, 150, 0, 396), run(24, 'e') + run(372, '6'));
    for (int line = 151; line < 170; ++line)
        EXPECT_EQ(pixelText(machine.frame().composite, line, 0, 499), run(499, '6'));
    EXPECT_EQ(shown(machine, 170, 0, 396), run(344, '6') + run(52, 'e'));
}

TEST(Picture, TheMainBorderClosesAtItsColumnUnderTheVerticalBorder) {
    Machine machine;
    machine.start("late_display.prg");
    machine.runFrames(kSettled);

    // The side border opened at the end of line 250 shows to X 24 of line 251, where the vertical border closes;
    // the close column of that line then sets the main flip-flop. Line 51 has the display off until its close
    // column has passed, so the vertical border opens only in its cycle 63, and the main flip-flop covers the rest
    // of that line and the start of 52.
    EXPECT_EQ(shown(machine, 251, 0, 24), run(24, '6'));
    EXPECT_EQ(shown(machine, 251, 24, 372), run(372, 'e'));
    EXPECT_EQ(shown(machine, 51, 0, 396), run(396, 'e'));
    EXPECT_EQ(shown(machine, 52, 0, 396), run(24, 'e') + run(320, '6') + run(52, 'e'));
}

TEST_P(BothStandards, EachModePaintsItsOwnPixels) {
    // Both cells hold code $92, with colours $D and 2. The backgrounds are 6, 3, 4 and 7. Character $92 begins with
    // 00011011, character $12 with 11000110, and the bitmap's cells with 11100100 and 00000011.
    const struct {
        const char* name;
        uint8_t control1, control2;
        const char* picture;
        const char* foreground;
    } cases[] = {
        {"text", 0x1B, 0x08, "666dd6dd66622622", "...dd.dd...22.22"},
        {"text, scrolled by 3", 0x1B, 0x0B, "666666dd6dd66622", "......dd.dd...22"},
        {"text, 38 columns", 0x1B, 0x00, "eeeeeeed66622622", ".......d...22.22"},
        {"text, 24 lines", 0x13, 0x08, "eeeeeeeeeeeeeeee", "................"},
        {"multicolour text", 0x1B, 0x18, "6633445566622622", "....4455...22.22"},
        {"extended colour text", 0x5B, 0x08, "dd444dd422444224", "dd...dd.22...22."},
        {"bitmap", 0x3B, 0x08, "9992292222222299", "999..9........99"},
        {"multicolour bitmap", 0x3B, 0x18, "dd22996666666622", "dd22..........22"},
        {"invalid text", 0x5B, 0x18, "0000000000000000", "00...00.00...00."},
        {"invalid bitmap", 0x7B, 0x08, "0000000000000000", "000..0........00"},
        {"invalid multicolour bitmap", 0x7B, 0x18, "0000000000000000", "0000..........00"},
    };
    machine.keepLayers();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        machine.ram(0x10) = c.control1;
        machine.ram(0x11) = c.control2;
        machine.start("modes.prg");
        machine.runFrames(2);
        EXPECT_EQ(shown(machine, kFirstLine - 1, 23, 17), run(17, 'e'));
        EXPECT_EQ(shown(machine, kFirstLine, 23, 17), std::string("e") + c.picture);
        EXPECT_EQ(layer(machine, vic::Plane::Foreground, kFirstLine, 24, 16), c.foreground);
    }
}

TEST_P(BothStandards, SpritesShowByPriorityAndCollide) {
    machine.keepLayers();
    machine.start("sprites.prg");
    machine.runFrames(kSettled);

    EXPECT_EQ(shown(machine, kFirstLine, 99, 38), "6" + run(24, '2') + run(12, '5') + "6");
    EXPECT_EQ(shown(machine, kFirstLine, 180, 24), run(24, '7'));
    EXPECT_EQ(shown(machine, kFirstLine, 220, 24), "888811111111888888888888");
    EXPECT_EQ(shown(machine, kFirstLine, 260, 50),
              "66669999"
              "4444aaaa66669999"
              "4444aaaa66669999"
              "4444aaaa66");
    EXPECT_EQ(shown(machine, kFirstLine, 12, 25), run(12, 'e') + run(12, '3') + "6");
    EXPECT_EQ(machine.ram(0x10), 0b0011);
    EXPECT_EQ(machine.ram(0x11), 0b1100);

    // 21 lines, or 42 when expanded.
    EXPECT_EQ(shown(machine, kFirstLine + 20, 100, 1) + shown(machine, kFirstLine + 21, 100, 1), "26");
    EXPECT_EQ(shown(machine, kFirstLine + 41, 264, 1) + shown(machine, kFirstLine + 42, 264, 1), "96");

    EXPECT_EQ(layer(machine, vic::Plane::Background, kFirstLine, 220, 24), run(24, '6'));
    EXPECT_EQ(layer(machine, vic::Plane::SpritesBehind, kFirstLine, 220, 25), "8888........888888888888.");
    EXPECT_EQ(layer(machine, vic::Plane::Foreground, kFirstLine, 180, 16), "....11111111....");
    EXPECT_EQ(layer(machine, vic::Plane::SpritesInFront, kFirstLine, 11, 26), "." + run(24, '3') + ".");
}

TEST(Picture, ALateBadLineReadsWhatTheProcessorHasOnTheBus) {
    // A jump to itself at $4321, which BA stops at one of its three bytes. The byte gives the colour.
    Machine machine;
    machine.write(0x4321, {0x4C, 0x21, 0x43});
    machine.jump(0x4321);
    machine.write(0xD018, 0x18);
    machine.write(0xD011, 0x1F);
    machine.ram(0x2000 + 0xFF * 8) = 0xFF;
    machine.runCycles(kFirstLine * 63 + 14);
    machine.write(0xD011, 0x1B);
    machine.runCycles(2);
    const int colour = machine.ram(machine->getCPU()->core().pc) & 15;
    machine.runFrames(1);

    // Cycles 15 and 16 read code $FF. Cycle 17 has the bus, and finds a black cell whose data is $E1.
    EXPECT_EQ(shown(machine, kFirstLine, 24, 16), run(16, "0123456789abcdef"[colour]));
    EXPECT_EQ(shown(machine, kFirstLine, 40, 8), "00066660");
}

TEST(Picture, TheCompilersDemosAnimateInTheirColours) {
    // Each makes a character set and then flips between two screens, all in the last video bank.
    for (const auto& [program, colours] : {std::pair{"plasma.prg", std::set{'0', '6'}}, {"fire.prg", {'0', '7'}}}) {
        SCOPED_TRACE(program);
        Machine machine;
        machine.boot();
        machine.type(formatText("SYS%d\n", machine.load(program)));
        ASSERT_TRUE(machine.runUntil([&] { return machine->getVIC().getBank() == 3; }));

        std::set<std::string> bottomLines;
        for (int look = 0; look < 2; ++look) {
            machine.runFrames(50);
            const std::string line = shown(machine, 240, 0, 396);
            EXPECT_EQ(std::set(line.begin(), line.end()), colours);
            bottomLines.insert(line);
        }
        EXPECT_EQ(bottomLines.size(), 2U);
    }
}

}  // namespace
}  // namespace zelk::test
