// The video debugger on the whole machine: the half-cycle records, their dumps, and breaks at raster lines.

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>

#include "support/machine.hpp"

namespace zelk::test {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::SizeIs;

// The appended separator keeps an empty last field: "a;" gives "a" and "", where getline alone
// would stop after "a". Empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream stream(text + separator);
    for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
    return parts;
}

/// VIC.csv of a frame of a program.
class Dump {
public:
    // Tracing is on for only the last of the four frames. Blank lines are dropped, since split
    // also returns an empty part after a final newline and that would upset the row count.
    Dump(Machine& machine, const char* program) {
        machine.start(program);
        machine.runFrames(3);
        machine.trace().setScreenTrace(true);
        machine.runFrames(1);
        machine.trace().setScreenTrace(false);
        for (const auto& line : split(readText(machine.directory().file("VIC.csv")), '\n')) {
            if (!line.empty()) rows.push_back(split(line, ';'));
        }
    }

    const std::string& pixels(int line, int halfCycle) const { return rows.at(1 + 3 * line).at(1 + halfCycle); }
    const std::string& events(int line, int halfCycle) const { return rows.at(2 + 3 * line).at(1 + halfCycle); }
    const std::vector<std::string>& instructions(int line) const { return rows.at(3 + 3 * line); }

    std::vector<std::vector<std::string>> rows;
};

TEST(VideoTrace, EveryEventLiesInItsHalfCycle) {
    Machine machine;
    const Dump dump(machine, "sprites.prg");

    ASSERT_THAT(dump.rows, SizeIs(1 + 3 * 312));
    // A label and 130 half-cycles, the width of a 65-cycle line, even though this machine's lines
    // have 63 cycles.
    for (const auto& row : dump.rows) ASSERT_THAT(row, SizeIs(131));
    EXPECT_EQ(dump.rows[0][3] + dump.rows[0][130] + dump.rows[4][0], "C[2][2]C[129][65]R[1]");

    // The strings are compared whole, so an extra event or another order within a half-cycle fails
    // too. A half-cycle is four pixels wide: from X 24 in 33 to X 344 in 113 is 80 * 4.
    const struct {
        int line, halfCycle;
        const char* events;
    } cases[] = {
        {40, 0, "@P[$3000]"},  // sprite 3, though it has no DMA
        {40, 30, "I$[$3FFF]"},
        {50, 108, "I$X+@+[$3FFF]"},
        {50, 114, "@P[$3000]"},
        {50, 115, "@S[$3000]"},
        {50, 117, "@S[$3002]"},
        {51, 0, "B+@P[$3000]"},
        {51, 1, "@S*+[$3000]"},
        {51, 12, "X-@P[$0000]"},  // after sprite 5
        {51, 22, "X+"},
        {51, 26, "c$RC0"},
        {51, 29, "C$[$D800][$0400]"},
        {51, 30, "G$[$2000]"},
        {51, 33, "V-H-C$[$D802][$0402]"},  // X 24
        {51, 113, "H+"},                   // X 344
        {52, 0, "B-@P[$3000]"},
        {52, 70, "G$[$2009]"},  // row 1 of the solid character, in column 20
        {71, 30, "G$@-[$2004]"},
        {250, 114, "@P*-[$3000]"},
        {251, 33, "V+"},
    };
    for (const auto& c : cases) EXPECT_EQ(dump.events(c.line, c.halfCycle), c.events) << c.line << ", " << c.halfCycle;

    EXPECT_EQ(dump.pixels(51, 68) + dump.pixels(51, 69) + dump.pixels(51, 70), "BBBBBBBB--------");

    // X 120-123 and 124-127: the last pixels of sprite 0, and the first that sprite 1 wins.
    const tagScreenBufferTrace* records = machine.trace().getScreenRecords() + 51 * ScreenTrace::kHalfCycles;
    // Half-cycle 57 starts at X 24 + (57 - 33) * 4 = 120.
    EXPECT_EQ(std::string(records[57].spritePixels) + records[58].spritePixels, "RRRRGGGG");
    EXPECT_EQ(records[58].spriteMask, 2U);
}

TEST(VideoTrace, AnInterruptShowsWithTheInstructionsThatServeIt) {
    Machine machine(Standard::Ntsc);
    const Dump dump(machine, "raster_split.prg");

    EXPECT_EQ(dump.events(100, 0), "R>");
    EXPECT_THAT(dump.instructions(100), Contains(testing::EndsWith(" IRQ")));
    EXPECT_THAT(dump.instructions(100), Contains(testing::MatchesRegex("\\$4... STA.*D020")));
    // Exactly one cell of the line may hold the event, but which one is left open.
    EXPECT_THAT(dump.rows[2 + 3 * 100], Contains(HasSubstr("R+")).Times(1));
    EXPECT_THAT(dump.rows[2 + 3 * 100], Contains(HasSubstr("R<S<B<")).Times(1));
    EXPECT_EQ(dump.events(262, 128), "@P[$0000]");
    EXPECT_EQ(dump.events(263, 128), "");
    EXPECT_EQ(readBytes(machine.directory().file("VIC.bmp")).size(), 54U + 520 * 263 * 4);
}

TEST(VideoTrace, TheNextFrameIsSavedOnceAsABitmap) {
    Machine machine;
    machine.start("raster_split.prg");
    machine.runFrames(3);
    machine.trace().saveNextFrame(nullptr);
    machine.runFrames(1);

    const std::string path = machine.directory().file("VIC.bmp");
    const std::vector<uint8_t> file = readBytes(path);
    ASSERT_THAT(file, SizeIs(54 + 504 * 312 * 4));
    const auto pixel = [&](int column, int line) {  // the rows are stored from the bottom up
        const auto first = file.begin() + 54 + ((311 - line) * 504 + column) * 4;
        return std::vector<int>(first, first + 4);
    };
    EXPECT_EQ(pixel(300, 99), (std::vector{0x00, 0x00, 0x00, 0xFF}));
    EXPECT_EQ(pixel(300, 100), (std::vector{0x00, 0x00, 0x88, 0xFF}));

    // With the file gone, its absence after another frame proves that the request was used up by
    // the first.
    std::filesystem::remove(path);
    machine.runFrames(1);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace zelk::test
