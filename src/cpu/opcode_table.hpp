/*
 * Gives, for each of the 256 opcode bytes, the text it is written with, its length and whether
 * running it is logged. The opcode itself is the index into the table, so the order of the entries
 * carries meaning: one that is added, dropped or moved shifts the ones after it. An entry works
 * out its length from its own text while the table is built at compile time, so the two cannot
 * drift apart. Below the table stand names for single opcodes and two tests, one on the bits of
 * the opcode and one on the table's text, which therefore has to be defined first.
 */
#pragma once

#include <array>
#include <string_view>

namespace zelk {

/// How an opcode is written, for trace lines, the disassembler and the assembler. Execution does not use it.
struct OpcodeInfo {
    // Not explicit, since the rows of the table build their entries from plain braces such as
    // {"BRK"}. The entry keeps only a view of the text, which must outlive it; the string literals
    // in the table do.
    constexpr OpcodeInfo(std::string_view text, bool isUndocumented = false)
        : mnemonicTemplate(text), undocumented(isUndocumented) {
        // One placeholder stands for one operand byte, so counting the percent signs on top of the
        // opcode's own byte gives the length: "ASL A" stays at 1, "LDA #%1" gives 2 and "JMP
        // (%2%1)" gives 3. A percent sign can therefore not be used in a template for anything
        // else.
        for (const char character : text) length += character == '%';
    }

    /// "%1" stands for the byte after the opcode and "%2" for the one after that.
    std::string_view mnemonicTemplate;
    // Starts at 1 for the opcode itself, before the constructor's body adds the operand bytes.
    int length = 1;
    /// Such an opcode is logged when it runs. The extra NOPs, the KILs and $2B are not marked.
    bool undocumented;
};

// Lets a row say what its second argument means; a row without it gets false from the
// constructor's default. Texts are not unique, and this mark does not always tell twins apart:
// "SBC #%1" is unmarked at $E9 and marked at $EB, but "NOP" is unmarked both at $1A and at $EA.
inline constexpr bool kUndocumented = true;

// clang-format off
inline constexpr std::array<OpcodeInfo, 256> opcodeInfoTable{{
    /* 00 */ {"BRK"}, {"ORA (%1,X)"}, {"KIL"}, {"SLO (%1,X)", kUndocumented},
    /* 04 */ {"NOP %1"}, {"ORA %1"}, {"ASL %1"}, {"SLO %1", kUndocumented},
    /* 08 */ {"PHP"}, {"ORA #%1"}, {"ASL A"}, {"ANC #%1", kUndocumented},
    /* 0C */ {"NOP %2%1"}, {"ORA %2%1"}, {"ASL %2%1"}, {"SLO %2%1", kUndocumented},
    /* 10 */ {"BPL %1"}, {"ORA (%1),Y"}, {"KIL"}, {"SLO (%1),Y", kUndocumented},
    /* 14 */ {"NOP %1,X"}, {"ORA %1,X"}, {"ASL %1,X"}, {"SLO %1,X", kUndocumented},
    /* 18 */ {"CLC"}, {"ORA %2%1,Y"}, {"NOP"}, {"SLO %2%1,Y", kUndocumented},
    /* 1C */ {"NOP %2%1,X"}, {"ORA %2%1,X"}, {"ASL %2%1,X"}, {"SLO %2%1,X", kUndocumented},
    /* 20 */ {"JSR %2%1"}, {"AND (%1,X)"}, {"KIL"}, {"RLA (%1,X)", kUndocumented},
    /* 24 */ {"BIT %1"}, {"AND %1"}, {"ROL %1"}, {"RLA %1", kUndocumented},
    /* 28 */ {"PLP"}, {"AND #%1"}, {"ROL A"}, {"ANC #%1"},
    /* 2C */ {"BIT %2%1"}, {"AND %2%1"}, {"ROL %2%1"}, {"RLA %2%1", kUndocumented},
    /* 30 */ {"BMI %1"}, {"AND (%1),Y"}, {"KIL"}, {"RLA (%1),Y", kUndocumented},
    /* 34 */ {"NOP %1,X"}, {"AND %1,X"}, {"ROL %1,X"}, {"RLA %1,X", kUndocumented},
    /* 38 */ {"SEC"}, {"AND %2%1,Y"}, {"NOP"}, {"RLA %2%1,Y", kUndocumented},
    /* 3C */ {"NOP %2%1,X"}, {"AND %2%1,X"}, {"ROL %2%1,X"}, {"RLA %2%1,X", kUndocumented},
    /* 40 */ {"RTI"}, {"EOR (%1,X)"}, {"KIL"}, {"SRE (%1,X)", kUndocumented},
    /* 44 */ {"NOP %1"}, {"EOR %1"}, {"LSR %1"}, {"SRE %1", kUndocumented},
    /* 48 */ {"PHA"}, {"EOR #%1"}, {"LSR A"}, {"ASR #%1", kUndocumented},
    /* 4C */ {"JMP %2%1"}, {"EOR %2%1"}, {"LSR %2%1"}, {"SRE %2%1", kUndocumented},
    /* 50 */ {"BVC %1"}, {"EOR (%1),Y"}, {"KIL"}, {"SRE (%1),Y", kUndocumented},
    /* 54 */ {"NOP %1,X"}, {"EOR %1,X"}, {"LSR %1,X"}, {"SRE %1,X", kUndocumented},
    /* 58 */ {"CLI"}, {"EOR %2%1,Y"}, {"NOP"}, {"SRE %2%1,Y", kUndocumented},
    /* 5C */ {"NOP %2%1,X"}, {"EOR %2%1,X"}, {"LSR %2%1,X"}, {"SRE %2%1,X", kUndocumented},
    /* 60 */ {"RTS"}, {"ADC (%1,X)"}, {"KIL"}, {"RRA (%1,X)", kUndocumented},
    /* 64 */ {"NOP %1"}, {"ADC %1"}, {"ROR %1"}, {"RRA %1", kUndocumented},
    /* 68 */ {"PLA"}, {"ADC #%1"}, {"ROR A"}, {"ARR #%1", kUndocumented},
    /* 6C */ {"JMP (%2%1)"}, {"ADC %2%1"}, {"ROR %2%1"}, {"RRA %2%1", kUndocumented},
    /* 70 */ {"BVS %1"}, {"ADC (%1),Y"}, {"KIL"}, {"RRA (%1),Y", kUndocumented},
    /* 74 */ {"NOP %1,X"}, {"ADC %1,X"}, {"ROR %1,X"}, {"RRA %1,X", kUndocumented},
    /* 78 */ {"SEI"}, {"ADC %2%1,Y"}, {"NOP"}, {"RRA %2%1,Y", kUndocumented},
    /* 7C */ {"NOP %2%1,X"}, {"ADC %2%1,X"}, {"ROR %2%1,X"}, {"RRA %2%1,X", kUndocumented},
    /* 80 */ {"NOP #%1"}, {"STA (%1,X)"}, {"NOP #%1"}, {"SAX (%1,X)", kUndocumented},
    /* 84 */ {"STY %1"}, {"STA %1"}, {"STX %1"}, {"SAX %1", kUndocumented},
    /* 88 */ {"DEY"}, {"NOP #%1"}, {"TXA"}, {"ANE #%1", kUndocumented},
    /* 8C */ {"STY %2%1"}, {"STA %2%1"}, {"STX %2%1"}, {"SAX %2%1", kUndocumented},
    /* 90 */ {"BCC %1"}, {"STA (%1),Y"}, {"KIL"}, {"SHA (%1),Y", kUndocumented},
    /* 94 */ {"STY %1,X"}, {"STA %1,X"}, {"STX %1,Y"}, {"SAX %1,Y", kUndocumented},
    /* 98 */ {"TYA"}, {"STA %2%1,Y"}, {"TXS"}, {"SHS %2%1,Y", kUndocumented},
    /* 9C */ {"SHY %2%1,X", kUndocumented}, {"STA %2%1,X"}, {"SHX %2%1,X", kUndocumented}, {"SHA %2%1,Y", kUndocumented},
    /* A0 */ {"LDY #%1"}, {"LDA (%1,X)"}, {"LDX #%1"}, {"LAX (%1,X)", kUndocumented},
    /* A4 */ {"LDY %1"}, {"LDA %1"}, {"LDX %1"}, {"LAX %1", kUndocumented},
    /* A8 */ {"TAY"}, {"LDA #%1"}, {"TAX"}, {"LXA #%1", kUndocumented},
    /* AC */ {"LDY %2%1"}, {"LDA %2%1"}, {"LDX %2%1"}, {"LAX %2%1", kUndocumented},
    /* B0 */ {"BCS %1"}, {"LDA (%1),Y"}, {"KIL"}, {"LAX (%1),Y", kUndocumented},
    /* B4 */ {"LDY %1,X"}, {"LDA %1,X"}, {"LDX %1,Y"}, {"LAX %1,Y", kUndocumented},
    /* B8 */ {"CLV"}, {"LDA %2%1,Y"}, {"TSX"}, {"LAS %2%1,Y", kUndocumented},
    /* BC */ {"LDY %2%1,X"}, {"LDA %2%1,X"}, {"LDX %2%1,Y"}, {"LAX %2%1,Y", kUndocumented},
    /* C0 */ {"CPY #%1"}, {"CMP (%1,X)"}, {"NOP #%1"}, {"DCP (%1,X)", kUndocumented},
    /* C4 */ {"CPY %1"}, {"CMP %1"}, {"DEC %1"}, {"DCP %1", kUndocumented},
    /* C8 */ {"INY"}, {"CMP #%1"}, {"DEX"}, {"SBX #%1", kUndocumented},
    /* CC */ {"CPY %2%1"}, {"CMP %2%1"}, {"DEC %2%1"}, {"DCP %2%1", kUndocumented},
    /* D0 */ {"BNE %1"}, {"CMP (%1),Y"}, {"KIL"}, {"DCP (%1),Y", kUndocumented},
    /* D4 */ {"NOP %1,X"}, {"CMP %1,X"}, {"DEC %1,X"}, {"DCP %1,X", kUndocumented},
    /* D8 */ {"CLD"}, {"CMP %2%1,Y"}, {"NOP"}, {"DCP %2%1,Y", kUndocumented},
    /* DC */ {"NOP %2%1,X"}, {"CMP %2%1,X"}, {"DEC %2%1,X"}, {"DCP %2%1,X", kUndocumented},
    /* E0 */ {"CPX #%1"}, {"SBC (%1,X)"}, {"NOP #%1"}, {"ISB (%1,X)", kUndocumented},
    /* E4 */ {"CPX %1"}, {"SBC %1"}, {"INC %1"}, {"ISB %1", kUndocumented},
    /* E8 */ {"INX"}, {"SBC #%1"}, {"NOP"}, {"SBC #%1", kUndocumented},
    /* EC */ {"CPX %2%1"}, {"SBC %2%1"}, {"INC %2%1"}, {"ISB %2%1", kUndocumented},
    /* F0 */ {"BEQ %1"}, {"SBC (%1),Y"}, {"KIL"}, {"ISB (%1),Y", kUndocumented},
    /* F4 */ {"NOP %1,X"}, {"SBC %1,X"}, {"INC %1,X"}, {"ISB %1,X", kUndocumented},
    /* F8 */ {"SED"}, {"SBC %2%1,Y"}, {"NOP"}, {"ISB %2%1,Y", kUndocumented},
    /* FC */ {"NOP %2%1,X"}, {"SBC %2%1,X"}, {"INC %2%1,X"}, {"ISB %2%1,X", kUndocumented},
}};
// clang-format on

/// The opcodes that the debugger and the disassembler tell from the rest.
namespace opcodes {

inline constexpr int kBrk = 0x00;
// JSR pushes the address of its own last byte, not of the next instruction, and RTS makes up for
// it by adding one.
inline constexpr int kJsr = 0x20;
// Unlike RTS, RTI goes on at exactly the address that it pulls, after pulling the status.
inline constexpr int kRti = 0x40;
// Only the direct jump; the one through a pointer is $6C and does not match this.
inline constexpr int kJmpAbsolute = 0x4C;
inline constexpr int kRts = 0x60;

// The conditional branches share the low five bits 10000, and the upper three choose the
// condition, which gives $10, $30, $50 and so on up to $F0. For example, $D0 & 0x1F is 0x10 and
// matches, while $20 & 0x1F is 0, so JSR does not. Jumps are not counted as branches.
constexpr bool isBranch(int opcode) {
    return (opcode & 0x1F) == 0x10;
}

// Compares the whole text, so the spelling "KIL" in the table is part of this test and a change
// there must be made here too. The index is not checked: the opcode has to lie between 0 and 255.
constexpr bool isKil(int opcode) {
    return opcodeInfoTable[opcode].mnemonicTemplate == "KIL";
}

}  // namespace opcodes

}  // namespace zelk
