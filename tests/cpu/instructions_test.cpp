/*
 * Runs instructions on a bare machine and checks them in three ways: the bus accesses of each
 * cycle, the effect on registers and memory, and arithmetic against a separately written rule. A
 * BusRecorder takes the place of the RAM in the machine's slot, so it sees what the processor does
 * while the tests set up RAM cells directly. The tables name mnemonics and addressing modes, and
 * opcodeInfoTable ties them to opcodes, so that one row covers each opcode that shares them. A
 * machine is reused within a test, which is why memory and registers are set again before each
 * instruction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "support/bare_machine.hpp"
#include "support/support.hpp"

namespace zelk::test {
namespace {

constexpr uint16_t kStart = 0xC000;

std::string mnemonicOf(int opcode) {
    return std::string(opcodeInfoTable[opcode].mnemonicTemplate.substr(0, 3));
}

std::string modeOf(int opcode) {
    const std::string_view text = opcodeInfoTable[opcode].mnemonicTemplate;
    // Skips the mnemonic and a space: "LDA %1" gives "%1". "RTS" has only three characters, and
    // substr(4) would throw on it, so the position is limited to the size.
    return std::string(text.substr(std::min<size_t>(4, text.size())));
}

/// Stands between the bus and the RAM, and notes every access.
class BusRecorder : public NativeMemory {
public:
    explicit BusRecorder(BareMachine& machine) : NativeMemory("Recorder", &machine.trace), machine_(machine) {
        // Reads and writes both arrive here from now on. The machine has to exist first and must
        // not be used after the recorder is gone.
        machine.slot = {this, this};
    }

    uint8_t read(uint32_t address) override {
        accesses_ += formatText("r%X", address);
        return machine_.ram.cell(address);
    }
    void write(uint32_t address, uint8_t value) override {
        accesses_ += formatText("w%X", address);
        written.push_back(machine_.ram.cell(address) = value);
    }

    /// Runs a cycle and gives its accesses, or "-".
    std::string cycle() {
        accesses_.clear();
        machine_.run(1);
        return accesses_.empty() ? "-" : accesses_;
    }

    /// The cycles of an instruction after its first. With `stalling`, RDY is low for one attempt at each.
    std::string instruction(bool stalling = false) {
        // The opcode fetch is the same for all and is left out of the text.
        cycle();
        std::string cycles;
        while (const uint32_t step = machine_.core.nextOpIndex()) {
            machine_.cpu.setReady(!stalling);
            std::string accesses = cycle();
            machine_.cpu.setReady(true);
            if (stalling) {
                // With RDY low, a step that stays where it was has waited and must have made no
                // access; it is then run again with RDY high. A step that moved on must have been
                // a write. The result therefore equals that of an unhindered run, and both can be
                // held against the same table row.
                const bool waited = machine_.core.nextOpIndex() == step;
                EXPECT_EQ(accesses[0], waited ? '-' : 'w') << "only writes go ahead, after " << cycles;
                if (waited) accesses = cycle();
                EXPECT_NE(waited, accesses[0] == 'w') << "writes do not wait, after " << cycles;
            }
            cycles += (cycles.empty() ? "" : " ") + accesses;
        }
        return cycles;
    }

    std::vector<uint8_t> written;

private:
    BareMachine& machine_;
    std::string accesses_;
};

// Each instruction has the operand bytes $40 $30. The pointers at $40, $42 and $02 hold $5060, $7080 and $90A0.
struct Timing {
    // Searched as plain text. Names of three letters with spaces between them cannot match across
    // two neighbours.
    const char* mnemonics;
    const char* mode;
    const char* cycles;               ///< with X = $02 and Y = $04
    // $3040 + $C2 is $3102. The processor first adds the low bytes only and reads $3002, then
    // reads the corrected $3102. In the zero page the carry is dropped: $40 + $C2 gives $02. For
    // (%1),Y the sum $5060 + $C4 is read first at $5024 and then at $5124.
    const char* withCarry = nullptr;  ///< with X = $C2 and Y = $C4, where that differs
};

constexpr const char* kReads = "ORA AND EOR ADC SBC CMP CPX CPY BIT LDA LDX LDY LAX NOP ANC ASR ARR ANE LXA SBX";
constexpr const char* kStores = "STA STX STY SAX SHA SHX SHY SHS";
constexpr const char* kAllModifiers = "ASL LSR ROL ROR INC DEC SLO RLA SRE RRA DCP ISB";
// These are part of kAllModifiers too, so their own rows must stand above its rows: for "%2%1,X"
// without a carry they take one cycle less, having no second read of $3042.
constexpr const char* kChained = "SLO RLA SRE RRA DCP ISB";

// The first row that fits an opcode counts.
constexpr Timing kTimings[] = {
    {"NOP", "%1", "rC001 -"},
    {"NOP", "%1,X", "rC001 - -"},
    {"LAS", "%2%1,Y", "rC001 rC002 r3044w3044", "rC001 rC002 r3004 r3104w3104"},
    {"SHA", "(%1),Y", "rC001 r40 r41 r5064w5064", "rC001 r40 r41 r5024 r5124w5124"},
    {kReads, "#%1", "rC001"},
    {kReads, "%1", "rC001 r40"},
    {kReads, "%1,X", "rC001 - r42", "rC001 - r2"},
    {kReads, "%1,Y", "rC001 - r44", "rC001 - r4"},
    {kReads, "%2%1", "rC001 rC002 r3040"},
    {kReads, "%2%1,X", "rC001 rC002 r3042", "rC001 rC002 r3002 r3102"},
    {kReads, "%2%1,Y", "rC001 rC002 r3044", "rC001 rC002 r3004 r3104"},
    {kReads, "(%1,X)", "rC001 - r42 r43 r7080", "rC001 - r2 r3 r90A0"},
    {kReads, "(%1),Y", "rC001 r40 r41 r5064", "rC001 r40 r41 r5024 r5124"},
    {kStores, "%1", "rC001 w40"},
    {kStores, "%1,X", "rC001 - w42", "rC001 - w2"},
    {kStores, "%1,Y", "rC001 - w44", "rC001 - w4"},
    {kStores, "%2%1", "rC001 rC002 w3040"},
    {kStores, "%2%1,X", "rC001 rC002 r3042 w3042", "rC001 rC002 r3002 w3102"},
    {kStores, "%2%1,Y", "rC001 rC002 r3044 w3044", "rC001 rC002 r3004 w3104"},
    {kStores, "(%1,X)", "rC001 - r42 r43 w7080", "rC001 - r2 r3 w90A0"},
    {kStores, "(%1),Y", "rC001 r40 r41 r5064 w5064", "rC001 r40 r41 r5024 w5124"},
    {kChained, "%2%1,X", "rC001 rC002 r3042 w3042 w3042", "rC001 rC002 r3002 r3102 w3102 w3102"},
    {kChained, "%2%1,Y", "rC001 rC002 r3044 w3044 w3044", "rC001 rC002 r3004 r3104 w3104 w3104"},
    {kChained, "(%1,X)", "rC001 - r42 r43 r7080 w7080 w7080", "rC001 - r2 r3 r90A0 w90A0 w90A0"},
    {kChained, "(%1),Y", "rC001 r40 r41 r5064 w5064 w5064", "rC001 r40 r41 r5024 r5124 w5124 w5124"},
    {kAllModifiers, "A", "-"},
    {kAllModifiers, "%1", "rC001 r40 w40 w40"},
    {kAllModifiers, "%1,X", "rC001 - r42 w42 w42", "rC001 - r2 w2 w2"},
    {kAllModifiers, "%2%1", "rC001 rC002 r3040 w3040 w3040"},
    {kAllModifiers, "%2%1,X", "rC001 rC002 r3042 r3042 w3042 w3042", "rC001 rC002 r3002 r3102 w3102 w3102"},
    {"BMI BVS BCS BEQ", "%1", "rC001"},
    {"BPL BVC BCC BNE", "%1", "rC001 -"},
    {"JMP", "%2%1", "rC001 rC002"},
    {"JMP", "(%2%1)", "rC001 rC002 r3040 r3041"},
    {"JSR", "%2%1", "rC001 - w100 w1FF rC002"},
    {"RTS", "", "rC001 - r101 r102 -"},
    {"RTI", "", "rC001 - r101 r102 r103"},
    {"BRK", "", "rC001 w100 w1FF w1FE rFFFE rFFFF"},
    {"PHA PHP", "", "rC001 w100"},
    {"PLA PLP", "", "rC001 - r101"},
    {"CLC SEC CLI SEI CLV CLD SED TAX TAY TXA TYA TSX TXS INX INY DEX DEY NOP", "", "-"},
    {"KIL", "", ""},
};

// The stack pointer starts at 0, so the pushes of JSR go to $100 and then wrap to $1FF, and pulls
// begin at $101. The condition flags start clear, which is why BPL and its like show the extra
// cycle of a taken branch and BMI and its like do not.
TEST(Instructions, EveryOpcodeHasTheCyclesAndAccessesOfItsKindAndMode) {
    BareMachine machine;
    BusRecorder recorder(machine);
    for (int opcode = 0; opcode < 256; ++opcode) {
        SCOPED_TRACE(formatText("opcode %02X", opcode));
        const Timing* timing = std::ranges::find_if(kTimings, [&](const Timing& row) {
            return std::string(row.mnemonics).find(mnemonicOf(opcode)) != std::string::npos &&
                   row.mode == modeOf(opcode);
        });
        // An opcode that fits no row stops the test here, before the pointer is used.
        ASSERT_NE(timing, std::end(kTimings));
        for (const bool carry : {false, true}) {
            for (const bool stalling : {false, true}) {
                // Written anew each time, because the instruction before may have changed them, as
                // INC $40 does.
                machine.put(0x40, {0x60, 0x50, 0x80, 0x70});
                machine.putWord(0x02, 0x90A0);
                machine.start(kStart, {static_cast<uint8_t>(opcode), 0x40, 0x30});
                machine.set({{"RegX", carry ? 0xC2 : 0x02}, {"RegY", carry ? 0xC4 : 0x04}});
                EXPECT_EQ(recorder.instruction(stalling),
                          carry && timing->withCarry ? timing->withCarry : timing->cycles);
            }
        }
    }
}

TEST(Instructions, AddressesWrapAsOnTheChip) {
    struct Case {
        uint16_t address;
        std::vector<uint8_t> program;
        const char* cycles;
        uint16_t nextPc;
    };
    // The bytes at $FF and $00 form the pointer $1234 only if its second byte is read from $00 and
    // not from $100. Branches add their offset to the address of the next instruction: $10FF + 2
    // enters another page and costs two extra cycles, $1092 - $80 stays within its page and costs
    // one. $FFF2 + $20 wraps to $0012, and $0012 - $20 wraps to $FFF2.
    const Case cases[] = {
        {kStart, {0xB1, 0xFF}, "rC001 rFF r0 r1235", 0xC002},          // LDA ($FF),Y
        {kStart, {0xA1, 0xFE}, "rC001 - rFF r0 r1234", 0xC002},        // LDA ($FE,X)
        {kStart, {0xBD, 0xFF, 0xFF}, "rC001 rC002 rFF00 r0", 0xC003},  // LDA $FFFF,X
        {kStart, {0x6C, 0xFF, 0x00}, "rC001 rC002 rFF r0", 0x1234},    // JMP ($00FF)
        {0x10FD, {0xD0, 0x02}, "r10FE - -", 0x1101},
        {0x1090, {0xD0, 0x80}, "r1091 -", 0x1012},
        {0xFFF0, {0xD0, 0x20}, "rFFF1 - -", 0x0012},
        {0x0010, {0xD0, 0xE0}, "r11 - -", 0xFFF2},
        {0xFFFE, {0xAD, 0x56}, "rFFFF r0 r1256", 0x0001},
    };
    BareMachine machine;
    BusRecorder recorder(machine);
    machine.put(0xFF, {0x34});
    machine.put(0x00, {0x12});
    for (const Case& c : cases) {
        machine.start(c.address, c.program);
        machine.set({{"RegX", 1}, {"RegY", 1}});
        EXPECT_EQ(recorder.instruction(), c.cycles);
        EXPECT_EQ(machine.core.pc, c.nextPc) << c.cycles;
    }
}

/// Registers, status and the operand byte M, written as "A=12 P=81".
using Values = std::map<char, int>;

Values parse(const char* text, Values values) {
    std::istringstream words(text);
    // "A=0C" sets the entry 'A' to 12. Entries not mentioned keep what was passed in, so the
    // changes can be laid over the state before.
    for (std::string word; words >> word;) values[word[0]] = std::stoi(word.substr(2), nullptr, 16);
    return values;
}

struct Effect {
    const char* mnemonic;
    const char* before;   ///< all else is 0
    const char* changes;  ///< all else stays
};

constexpr Effect kEffects[] = {
    {"ORA", "A=0C M=8A", "A=8E P=80"},
    {"AND", "A=0C M=F3", "A=00 P=02"},
    {"EOR", "A=0C M=8A", "A=86 P=80"},
    {"ADC", "A=50 M=50", "A=A0 P=C0"},
    {"ADC", "A=99 M=01 P=08", "A=00 P=89"},  // N and Z are not those of the result
    {"ADC", "A=0F M=0F P=09", "A=15 P=08"},
    {"SBC", "A=00 M=01 P=01", "A=FF P=80"},
    {"SBC", "A=20 M=0F P=09", "A=1B"},
    {"CMP", "A=10 M=20 P=01", "P=80"},
    {"CPX", "X=20 M=20", "P=03"},
    {"CPY", "Y=21 M=20", "P=01"},
    {"BIT", "A=0F M=C0", "P=C2"},
    {"LDA", "M=80", "A=80 P=80"},
    {"LDX", "X=01", "X=00 P=02"},
    {"LDY", "M=7F P=82", "Y=7F P=00"},
    {"STA", "A=81", "M=81"},
    {"STX", "X=82", "M=82"},
    {"STY", "Y=83", "M=83"},
    {"ASL", "M=C1", "M=82 P=81"},
    {"LSR", "M=01 P=81", "M=00 P=03"},
    {"ROL", "M=41 P=01", "M=83 P=80"},
    {"ROR", "M=82 P=01", "M=C1 P=80"},
    {"INC", "M=FF", "M=00 P=02"},
    {"DEC", "M=00", "M=FF P=80"},
    {"INX", "X=FF", "X=00 P=02"},
    {"INY", "Y=7F", "Y=80 P=80"},
    {"DEX", "X=00", "X=FF P=80"},
    {"DEY", "Y=01", "Y=00 P=02"},
    {"TAX", "A=80", "X=80 P=80"},
    {"TAY", "A=80", "Y=80 P=80"},
    {"TXA", "X=80", "A=80 P=80"},
    {"TYA", "Y=80", "A=80 P=80"},
    {"TSX", "S=80", "X=80 P=80"},
    {"TXS", "X=80", "S=80"},
    {"CLC", "P=CF", "P=CE"},
    {"CLI", "P=CF", "P=CB"},
    {"CLD", "P=CF", "P=C7"},
    {"CLV", "P=CF", "P=8F"},
    {"SEC", "", "P=01"},
    {"SEI", "", "P=04"},
    {"SED", "", "P=08"},
    {"NOP", "A=01 X=02 Y=03 S=04 M=80 P=43", ""},
    {"SLO", "A=05 M=C1", "A=87 M=82 P=81"},
    {"RLA", "A=0E M=C1 P=01", "A=02 M=83"},
    {"SRE", "A=F0 M=C1", "A=90 M=60 P=81"},
    {"RRA", "A=08 M=13 P=08", "A=18 M=09"},
    {"DCP", "A=10 M=11", "M=10 P=03"},
    {"ISB", "A=40 M=12 P=09", "A=27 M=13"},
    {"SAX", "A=3C X=0F", "M=0C"},
    {"LAX", "M=80", "A=80 X=80 P=80"},
    {"ANC", "A=F0 M=9F", "A=90 P=81"},
    {"ASR", "A=FF M=03", "A=01 P=01"},
    {"ARR", "A=FF M=81 P=49", "A=C0 P=C9"},
    {"ANE", "A=12 X=F0 M=3C P=82", "A=30"},
    {"LXA", "M=FF", "A=EE X=EE P=80"},
    {"SBX", "A=0F X=FC M=02 P=08", "X=0A P=09"},
    {"SHA", "A=EF X=FE Y=01", "M=20"},
    {"SHA", "A=FF X=FF Y=F0", "M=32"},  // the page after the carry
    {"SHX", "X=1F", "M=11"},
    {"SHY", "Y=F0", "M=30"},
    {"SHS", "A=EF X=FF", "M=21 S=21"},
    {"LAS", "S=F0 M=3C", "A=30 X=30 S=30 M=30"},
};

/// Runs one instruction whose operand, in whatever mode, is M.
Values execute(BareMachine& machine, int opcode, Values values) {
    const std::string mode = modeOf(opcode);
    // "(%1,X)" ends with a bracket and so gets 0 here: its X moves the pointer, not the operand.
    // "(%1),Y" does get Y, which is added to the address the pointer holds.
    const int index = mode.ends_with(",X") ? values['X'] : mode.ends_with(",Y") ? values['Y'] : 0;
    const bool inZeroPage = mode.starts_with("%1");
    const uint16_t address = mode == "#%1" ? kStart + 1 : inZeroPage ? (0x40 + index) & 0xFF : 0x3040 + index;
    machine.start(kStart, {static_cast<uint8_t>(opcode), 0x40, 0x30});
    // Comes before M is stored, because in zero page mode without an index both use the cell at
    // $40, and there M has to win. M in turn comes after start, whose program bytes it replaces in
    // immediate mode.
    machine.putWord(mode == "(%1,X)" ? (0x40 + values['X']) & 0xFF : 0x40, 0x3040);
    machine.ram.cell(address) = values['M'];
    const int p = values['P'];
    // In accumulator mode the operand is the accumulator, so M goes in through it. The result is
    // swapped back below, where A is reported as unchanged. Letters the caller left out read as 0
    // from the map.
    machine.set({{"RegA", values[mode == "A" ? 'M' : 'A']},
                 {"RegX", values['X']},
                 {"RegY", values['Y']},
                 {"RegS", values['S']},
                 {"FlagN", p >> 7 & 1},
                 {"FlagV", p >> 6 & 1},
                 {"FlagD", p >> 3 & 1},
                 {"FlagI", p >> 2 & 1},
                 {"FlagZ", p >> 1 & 1},
                 {"FlagC", p & 1}});
    machine.step();

    const CpuCore& c = machine.core;
    EXPECT_EQ(c.pc, kStart + opcodeInfoTable[opcode].length);
    // The bit that always reads as set is masked out, so P can be compared with the flags in the
    // table.
    return {{'A', mode == "A" ? values['A'] : c.a},
            {'M', mode == "A" ? c.a : machine.ram.cell(address)},
            {'X', c.x},
            {'Y', c.y},
            {'S', c.s},
            {'P', c.status() & ~kStatusAlwaysSet}};
}

TEST(Instructions, AnOperationHasItsEffectInEveryMode) {
    BareMachine machine;
    for (const Effect& effect : kEffects) {
        const Values before = parse(effect.before, parse("A=0 X=0 Y=0 S=0 P=0 M=0", {}));
        int opcodes = 0;
        for (int opcode = 0; opcode < 256; ++opcode) {
            if (mnemonicOf(opcode) != effect.mnemonic) continue;
            ++opcodes;
            EXPECT_EQ(execute(machine, opcode, before), parse(effect.changes, before))
                << opcodeInfoTable[opcode].mnemonicTemplate;
        }
        // Without this, a row whose mnemonic matches no opcode would pass with nothing tested.
        EXPECT_GT(opcodes, 0) << effect.mnemonic;
    }
}

TEST(Instructions, ModifyingWritesTheOldByteAndThenTheNewOne) {
    BareMachine machine;
    BusRecorder recorder(machine);
    for (int opcode = 0; opcode < 256; ++opcode) {
        if (std::string(kAllModifiers).find(mnemonicOf(opcode)) == std::string::npos || modeOf(opcode) == "A") continue;
        // The second index carries out of the page, $3040 + $E0 = $3120, and wraps in the zero
        // page, $40 + $E0 to $20.
        for (const int index : {0x02, 0xE0}) {
            recorder.written.clear();
            const int result = execute(machine, opcode, {{'M', 0x55}, {'X', index}, {'Y', index}})['M'];
            EXPECT_EQ(recorder.written, (std::vector<uint8_t>{0x55, static_cast<uint8_t>(result)})) << opcode;
            // $55 is changed by each of these operations, so the two writes can be told apart.
            EXPECT_NE(result, 0x55);
        }
    }
}

TEST(Instructions, EachBranchTestsItsOwnFlag) {
    BareMachine machine;
    const std::pair<uint8_t, const char*> whenClear[] = {
        {0x10, "FlagN"}, {0x50, "FlagV"}, {0x90, "FlagC"}, {0xD0, "FlagZ"}};
    for (const auto& [opcode, flag] : whenClear) {
        for (const bool takenWhenSet : {false, true}) {
            // Adding $20 turns the branch on a clear flag into the one on the same flag set. As
            // just one flag is set, an opcode that tested another would take the wrong way: $C012
            // is $C002 + $10, and $C002 means not taken.
            machine.start(kStart, {static_cast<uint8_t>(opcode + 0x20 * takenWhenSet), 0x10});
            machine.set({{flag, 1}});
            machine.step();
            EXPECT_EQ(machine.core.pc, takenWhenSet ? 0xC012 : 0xC002) << flag;
        }
    }
}

TEST(Instructions, TheStackHoldsReturnAddressesAndStatusBytes) {
    BareMachine machine;
    BusRecorder recorder(machine);
    machine.put(0x1234, {0x08, 0xA9, 0xFF, 0x48, 0x28, 0x68, 0x60});  // PHP, LDA #$FF, PHA, PLP, PLA, RTS
    machine.start(kStart, {0x20, 0x34, 0x12});
    for (int i = 0; i < 7; ++i) machine.step();
    // JSR pushes $C002, the address of its own last byte, to which RTS adds one. PHP stores $30
    // while the flags are clear. PLP then takes back the $FF and sets them all, and PLA loads $30,
    // which clears N and Z again; with the bit that always reads as set this leaves $6D.
    EXPECT_EQ(recorder.written, (std::vector<uint8_t>{0xC0, 0x02, 0x30, 0xFF}));
    EXPECT_EQ(machine.core.pc, 0xC003);
    EXPECT_EQ(machine.core.a, 0x30);
    EXPECT_EQ(machine.core.s, 0x00);
    EXPECT_EQ(machine.core.status(), 0x6D);
}

TEST(Instructions, AnInterruptSequencePushesWhateverRdyDoes) {
    BareMachine machine;
    BusRecorder recorder(machine);
    machine.start(kStart, {0xEA});
    machine.cpu.setIRQ(1, "Test");
    // The instruction at $C000 is still completed, so the interrupt returns to $C001.
    machine.step();
    EXPECT_EQ(recorder.instruction(true), "- w100 w1FF w1FE rFFFE rFFFF");
    // The status byte is $20 here and not the $30 that PHP stores, which is how a handler can tell
    // an interrupt from BRK.
    EXPECT_EQ(recorder.written, (std::vector<uint8_t>{0xC0, 0x01, 0x20}));
}

/// Runs SED or CLD, SEC or CLC, LDA #a and then ADC or SBC #m.
const CpuCore& calculate(BareMachine& machine, bool decimal, bool subtract, int a, int m, bool carry) {
    const uint8_t program[] = {uint8_t(decimal ? 0xF8 : 0xD8),
                               uint8_t(carry ? 0x38 : 0x18),
                               0xA9,
                               uint8_t(a),
                               uint8_t(subtract ? 0xE9 : 0x69),
                               uint8_t(m),
                               0x4C,
                               0x00,
                               0xC0};
    std::ranges::copy(program, &machine.ram.cell(kStart));
    // Four instructions of 2 cycles and a JMP of 3 make 11, after which the program is back at its
    // start. The machine therefore needs only one start before many calls, provided each call
    // finds it at that point. The returned core is the live one and changes with the next call.
    machine.run(11);
    return machine.core;
}

/// A, N, V, Z and C after ADC or SBC.
using Outcome = std::tuple<uint8_t, bool, bool, bool, bool>;

Outcome outcomeOf(const CpuCore& c) {
    return {c.a, c.flagN, c.flagV, c.flagZ, c.flagC};
}

/// With D clear: the sum or difference of the bytes, and of their signed values for V.
Outcome binaryOutcome(bool subtract, int a, int m, bool carry) {
    const auto apply = [&](int left, int right) { return subtract ? left - right - !carry : left + right + carry; };
    const int exact = apply(a, m);
    const int withSigns = apply(static_cast<int8_t>(a), static_cast<int8_t>(m));
    // After a subtraction, carry means that nothing was borrowed: $00 - $01 with carry set gives
    // -1, so $FF with N set and C clear. For V, $50 + $50 is 160 as a signed sum and lies beyond
    // 127.
    return {uint8_t(exact), uint8_t(exact) >= 128, withSigns < -128 || withSigns > 127, uint8_t(exact) == 0,
            subtract ? exact >= 0 : exact > 255};
}

/// With D set, as the NMOS 6502 does it for any bytes, digits above 9 included. An addition carries the corrected low
/// digit into the high one; N and V are those of that sum taken with signs before the high digit is corrected, and Z
/// is that of the binary sum. A subtraction sets all four flags as in binary and corrects only the accumulator.
Outcome nmosDecimalOutcome(bool subtract, int a, int m, bool carry) {
    if (subtract) {
        int low = (a & 0x0F) - (m & 0x0F) + carry - 1;
        // The digit is corrected by 6 and its borrow kept as -$10. For $00 - $01 with carry, -1
        // becomes 9 - 16 = -7; taking off $60 below gives -103, which is $99 as a byte.
        if (low < 0) low = ((low - 6) & 0x0F) - 0x10;
        int difference = (a & 0xF0) - (m & 0xF0) + low;
        if (difference < 0) difference -= 0x60;
        Outcome outcome = binaryOutcome(true, a, m, carry);
        std::get<0>(outcome) = uint8_t(difference);
        return outcome;
    }
    int low = (a & 0x0F) + (m & 0x0F) + carry;
    // At most one is carried, however large the digit: $0F + $0F + 1 is $1F, which becomes 5 with
    // a carry, so $15.
    if (low >= 0x0A) low = ((low + 6) & 0x0F) + 0x10;
    // Must come from the sum before $60 is added. For $99 + $01 it is -112 + 16 = -96, or $A0, so
    // N is set although the accumulator ends as $00.
    const int withSigns = static_cast<int8_t>(a & 0xF0) + static_cast<int8_t>(m & 0xF0) + low;
    int sum = (a & 0xF0) + (m & 0xF0) + low;
    if (sum >= 0xA0) sum += 0x60;
    return {uint8_t(sum), (withSigns & 0x80) != 0, withSigns < -128 || withSigns > 127, uint8_t(a + m + carry) == 0,
            sum >= 0x100};
}

/// Runs ADC and SBC on all operands with both carries, up to the first that breaks the rule.
void expectAllInputsFollow(bool decimal, Outcome (*rule)(bool subtract, int a, int m, bool carry)) {
    BareMachine machine;
    machine.start(kStart, {});
    for (int input = 0; input < 1 << 18; ++input) {
        // Bits 0 to 7 are A, 8 to 15 the operand, 16 the carry and 17 the subtraction. A failure
        // reported as 10150 is therefore $50 + $01 with carry.
        const int a = input & 0xFF, m = input >> 8 & 0xFF, carry = input >> 16 & 1, subtract = input >> 17;
        const CpuCore& c = calculate(machine, decimal, subtract, a, m, carry);
        ASSERT_EQ(outcomeOf(c), rule(subtract, a, m, carry)) << std::hex << input;
    }
}

TEST(Arithmetic, BinarySumsAndDifferencesAreRightForAllInputs) {
    expectAllInputsFollow(false, binaryOutcome);
}

TEST(Arithmetic, DecimalSumsAndDifferencesSetEveryFlagAsTheNmosChipForAllInputs) {
    // Worked by hand: $99 + $01 takes N from $A0 and Z from $9A; $79 + $00 + 1 overflows into $80; the invalid $0F +
    // $01 makes a low digit of $10, which is corrected to 6 and carried; $00 - $01 borrows with the binary flags.
    EXPECT_EQ(nmosDecimalOutcome(false, 0x99, 0x01, false), Outcome(0x00, true, false, false, true));
    EXPECT_EQ(nmosDecimalOutcome(false, 0x79, 0x00, true), Outcome(0x80, true, true, false, false));
    EXPECT_EQ(nmosDecimalOutcome(false, 0x0F, 0x01, false), Outcome(0x16, false, false, false, false));
    EXPECT_EQ(nmosDecimalOutcome(true, 0x00, 0x01, true), Outcome(0x99, true, false, false, false));

    expectAllInputsFollow(true, nmosDecimalOutcome);
}

TEST(Arithmetic, DecimalSumsAndDifferencesAreRightForAllValidInputs) {
    const auto bcd = [](int number) { return number / 10 * 16 + number % 10; };
    BareMachine machine;
    machine.start(kStart, {});
    for (int input = 0; input < 40000; ++input) {
        // Counts through 100 * 100 pairs, two carries and two operations. Input 30105 is 5 - 1
        // with carry set, so the expected result is 4.
        const int a = input % 100, m = input / 100 % 100, carry = input / 10000 % 2, subtract = input / 20000;
        const int exact = subtract ? a - m - !carry : a + m + carry;
        const CpuCore& c = calculate(machine, true, subtract, bcd(a), bcd(m), carry);
        // Adding 100 keeps the remainder positive when a subtraction goes below zero: 0 - 1 gives
        // 99, with carry clear. N, V and Z are left to the test above.
        ASSERT_EQ(c.a, bcd((exact + 100) % 100)) << input;
        ASSERT_EQ(c.flagC, subtract ? exact >= 0 : exact > 99) << input;
    }
}

TEST(Programs, OneCompiledFromCRunsToTheRightResult) {
    BareMachine machine;
    // The run ends at the address kCompiledEnd or, should the program never get there, at the
    // cycle limit; the comparison of the text then fails.
    machine.startCompiled(readBytes(programPath("primes.bin")));
    while (machine.core.opCodePc != BareMachine::kCompiledEnd && machine.cycle < 20'000'000) machine.step();

    int count = 0;
    int squares = 0;
    for (int n = 2; n < 2000; ++n) {
        int divisor = 2;
        while (n % divisor) ++divisor;
        // The smallest divisor from 2 upward equals n only if n is prime.
        count += divisor == n;
        squares += divisor == n ? n * n : 0;
    }
    // The program leaves its result at $0208 as text that ends with a zero byte. The sum of
    // squares stays below the limit of int, and its division by -7 rounds toward zero.
    EXPECT_EQ(reinterpret_cast<const char*>(&machine.ram.cell(0x0208)), formatText("%d %d 144", count, squares / -7));
}

}  // namespace
}  // namespace zelk::test
