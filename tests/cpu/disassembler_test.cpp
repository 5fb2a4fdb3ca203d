/*
 * Places machine code in memory, has it disassembled and compares both results: the listing file
 * and the rows handed to a callback. The fixture passes its own address as the user value, and
 * onRow turns that back into the fixture to append each row as text. A listing follows the code
 * from its first address, even past the end of the range, and shows what it did not reach as data.
 * Entries build up in the disassembler from one call to the next until it is destroyed.
 */
#include "cpu/disassembler.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "support/bare_machine.hpp"
#include "support/support.hpp"

namespace zelk::test {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;

class Disassembler : public testing::Test, public BareMachine {
protected:
    /// Gives the listing file; the rows are left in `rows`.
    std::string list(int first, int end) {
        rows.clear();
        disassembler->disassemble(reinterpret_cast<uintptr_t>(this), path.c_str(), first, end, onRow);
        return readText(path);
    }

    static void onRow(uint64_t system, uint64_t user, int index, int state, const tagDisassembleData* row) {
        // Valid only because the value was made from a Disassembler pointer; a pointer to one of
        // the base classes could differ.
        auto* test = reinterpret_cast<Disassembler*>(user);
        EXPECT_EQ(system, handleOf(test));
        std::string text = formatText("%d %d", state, index);
        if (row) {
            text += formatText(" %04X %d", row->address, row->jumpToAddress);
            for (const char* field : {row->label, row->commandLine, row->description, row->comment}) {
                // A null field becomes "-", so that it can be told from an empty one.
                text += std::string("|") + (field ? field : "-");
            }
        }
        test->rows.push_back(text);
    }

    TempDir folder;
    std::string path = folder.file("listing.txt");
    std::vector<std::string> rows;
    // Declared last and so destroyed first: its destructor still calls onRow, which needs the
    // rows. Being optional, it can also be ended early by a test.
    std::optional<MOS6510Disassembler> disassembler{this};
};

TEST_F(Disassembler, FollowsTheCodeAndTakesTheRestForData) {
    // The code jumps over the three bytes at $C009 to $C00B, which therefore are data. The branch
    // at $C00E goes to $C010 - 4 = $C00C, the address named below.
    put(0xC000, {0x20, 0x0C, 0xC0, 0xAD, 0x0A, 0xC0, 0x4C, 0x00, 0xC0, 0x11, 0x22, 0x33, 0x85, 0x02, 0xD0, 0xFC, 0x60});
    // The space becomes an underscore, while the %s must come through as plain text.
    trace.setAddressName(0xC00C, "clear 100%s");
    trace.setAddressComment(0xC003, "the count");
    EXPECT_EQ(list(0xC000, 0xC024),
              "\n#OPC000\n$C000: JSR C00C; clear_100%s\n"
              "\n; the count\n$C003: LDA C00A; RAM@RAM\n"
              "$C006: JMP C000; OPC000\n"
              "$C009: BYTES $11\n#LOAD_C003\n $22 $33\n#clear_100%s\n\n"
              "$C00C: STA 02; RAM@RAM\n"
              "$C00E: BNE FC; clear_100%s\n"
              "$C010: RTS\n"
              "$C011: BYTES $00 $00 $00 $00 $00 $00 $00 $00 $00 $00 $00 $00 $00 $00 $00 $00 $00\n"
              "$C022: BYTES $00 $00");
    EXPECT_EQ(rows.at(2), "2 1 C003 -1|-|LDA C00A|RAM@RAM|the count");
    // Row 0 only announces the start, so entry 4 is row 5. Each data byte has a row of its own,
    // though the file joins several on a line.
    EXPECT_EQ(rows.at(5), "2 4 C00A -1|LOAD_C003|BYTE $22|-|-");
}

TEST_F(Disassembler, KeepsItsEntriesUntilItGoesAndNeedsNoFile) {
    put(0x2000, {0xE8, 0x02});
    list(0x2000, 0x2001);
    rows.clear();
    // The folder "no" does not exist, so no file can be written; the rows come all the same, with
    // the entry at $2000 left from the first call.
    disassembler->disassemble(reinterpret_cast<uintptr_t>(this), folder.file("no/such").c_str(), 0x1000, 0x1001, onRow);
    disassembler.reset();
    EXPECT_THAT(rows, ElementsAre("1 -1", "2 0 1000 -1|-|BYTE $00|-|-", "2 1 2000 -1|-|INX|-|-", "3 -1", "0 -1"));
}

TEST_F(Disassembler, AnInstructionThatLoadsFromItselfStays) {
    // The load reads its own opcode byte. Marking that address as data would destroy the
    // instruction.
    put(0xC000, {0xAD, 0x00, 0xC0, 0x60});
    EXPECT_EQ(list(0xC000, 0xC004), "$C000: LDA C000; RAM@RAM\n$C003: RTS\n");
}

TEST_F(Disassembler, BranchesWrapAndTheWalkEndsWithMemory) {
    // The branch goes from $0002 back by 4 to $FFFE. The instruction there takes its third byte
    // from $0000, which is $D0, hence STA D034.
    put(0x0000, {0xD0, 0xFC, 0x60});
    put(0xFFFE, {0x8D, 0x34});
    EXPECT_EQ(list(0, 0), "$0000: BNE FC; OPFFFE\n$0002: RTS\n\n#OPFFFE\n$FFFE: STA D034; RAM@RAM\n");
}

TEST_F(Disassembler, NamesRegistersAndDisturbsNothing) {
    struct Observer : INativeMemoryReadCallback {
        void onRead(NativeMemory*, uint32_t, uint8_t) override { ADD_FAILURE(); }
        void onReadWord(NativeMemory*, uint32_t, uint16_t) override { ADD_FAILURE(); }
    } observer;
    const uint8_t code[] = {0xA5, 0x01, 0xAD, 0x00, 0x70, 0x60, 0x55};
    ExpansionMemory rom(false, "ROM", 0x8000, 0x8006, code, &trace, 0);
    rom.setReadCallback(&observer);
    CPUIOPort port("Port", 0, 0, &trace);
    MemorySlot romSlot{&rom, &rom};
    MemorySlot portSlot{&port, &port};
    bus.map(0x8000, 0x8006, &romSlot);
    bus.map(0x0000, 0x0001, &portSlot);
    bus.map(0x7000, 0x7000, nullptr);
    // An ordinary read of the first byte would stop the machine here, and one of the ROM would
    // also reach the observer.
    trace.setBreakpoint(Breakpoint::Read, 0x8000, true);

    EXPECT_EQ(list(0x8000, 0x8007), formatText("$8000: LDA 01; Port@%s\n", port.getAddressDescription(1, false)) +
                                        "$8002: LDA 7000; LOAD_7000\n$8005: RTS\n$8006: BYTES $55");
    EXPECT_FALSE(trace.isPaused());
    EXPECT_FALSE(trace.isPeeking());
}

TEST_F(Disassembler, FollowsThousandsOfChainedBranches) {
    // Each branch leads to the next instruction, taken or not. A walk that called itself for each
    // target would nest 32,768 deep.
    for (int address = 0; address < 0x10000; address += 2) put(address, {0xD0, 0x00});
    EXPECT_THAT(list(0, 0), EndsWith("#OPFFFE\n$FFFE: BNE 00; OP0000\n"));
    // One row for each instruction, one for the start and one for the end.
    EXPECT_EQ(rows.size(), 0x8000 + 2);
}

TEST_F(Disassembler, TakesAnyBytesAndAnyRange) {
    std::mt19937 random(2);
    const uint8_t awkward[] = {0xAD, 0xA5, 0x20, 0x4C, 0xD0, 0xFF, 0x01};
    // Half the bytes come from the list, which makes jumps, calls and loads frequent; the others
    // are odd and so never zero.
    for (uint8_t& cell : ram.cells()) cell = random() % 2 ? awkward[random() % std::size(awkward)] : random() | 1;
    // Reversed, negative and oversized ranges must neither crash nor hang, here with no file and
    // no callback.
    for (const auto& [first, end] : {std::pair{1, 0x10000}, {0xFFFF, INT32_MAX}, {0x10000, -1}, {INT32_MIN, 5}}) {
        disassembler->disassemble(0, nullptr, first, end, nullptr);
    }
    EXPECT_THAT(list(0, 0), HasSubstr("$0000: "));
}

}  // namespace
}  // namespace zelk::test
