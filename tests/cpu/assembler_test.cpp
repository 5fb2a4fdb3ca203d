/*
 * Assembles short sources into the RAM of a bare machine and checks the bytes written, the log and
 * the success flag. The fixture is itself the RAM's write callback: assemble runs the assembler,
 * each write comes back through onWrite, and the collected text is returned. An address in that
 * text marks a jump in the writes, so the order and the gaps are checked along with the values.
 */
#include "cpu/assembler.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "support/bare_machine.hpp"
#include "support/support.hpp"

namespace zelk::test {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

class Assembler : public testing::Test, public BareMachine, public INativeMemoryWriteCallback {
protected:
    Assembler() { ram.setWriteCallback(this); }

    /// Gives the bytes written, each run of them after its address.
    std::string assemble(std::string_view text, uint32_t origin = 0x1000) {
        written_.clear();
        next_ = -1;
        // A new assembler for each source keeps labels from one case out of the next.
        succeeded = MOS6510Assembler(&trace).assemble(&ram, origin, text);
        // Drops the leading space. The empty text is returned as it is, since substr(1) would
        // throw on it.
        return written_.empty() ? written_ : written_.substr(1);
    }

    void onWrite(NativeMemory*, uint32_t address, uint8_t value) override {
        // Bytes at $1000, $1001 and $2000 give " 1000: 4C 00 2000: 1A": a new address appears only
        // where the run breaks.
        if (address != next_) written_ += formatText(" %04X:", address);
        written_ += formatText(" %02X", value);
        next_ = address + 1;
    }

    LogCapture log{trace};
    bool succeeded = false;

private:
    std::string written_;
    // Wider than an address, so that -1 equals none of them and the first byte starts a run.
    int64_t next_ = -1;
};

TEST_F(Assembler, GivesTheBytesAndReportsEveryFault) {
    struct Case {
        std::string text;
        const char* bytes;
        // Expected log entries in order; a case without them must also succeed.
        std::vector<std::string> errors = {};
    };
    // Branch offsets count from the following instruction: from $1000 the farthest target ahead is
    // $1002 + $7F = $1081, and from $10FF the farthest back is $1101 - $80 = $1081. A target at
    // $1082 is reported although its byte $80 is written. The number of digits chooses the mode,
    // so $12 gives A5 and $00fe gives AD. A line that fails takes no space: the RTS after five of
    // them lands at $1000.
    const Case cases[] = {
        {"*$C000\n@loop\nINX\nBNE @loop\nRTS", "C000: E8 D0 FD 60"},
        {"; all of it\r\n\t JMP &end \t; on\r\n\r\n*%0010000000000000 ; there\n@end ; here\nNOP;",
         "1000: 4C 00 20 2000: 1A"},
        {"@twice\nLDA &twice,X\n@twice", "1000: BD 03 10"},
        {"LDA $12\nLDA $00fe\nLDA #%10000001\nSTA %0001001000110100", "1000: A5 12 AD FE 00 A9 81 8D 34 12"},
        {"BYTE $01,'A',$1234,%1010_0101,%1111111100000010,$5678 ; mixed", "1000: 01 41 34 A5 02 78"},
        {"BNE @far\n*$1081\n@far\n*$10FF\nBEQ @far", "1000: D0 7F 10FF: F0 80"},
        {"*$FFFE\nBNE @low\n*$0002\n@low", "FFFE: D0 02"},
        {"LDA #$4\nlda #$01\nLDA  $01\nJMP @near\nRTS x\nRTS",
         "1000: 60",
         {"E Failed to assemble line[LDA #$4]", "E Failed to assemble line[lda #$01]",
          "E Failed to assemble line[LDA  $01]", "E Failed to assemble line[JMP @near]",
          "E Failed to assemble line[RTS x]"}},
        {"JMP &lost", "1000: 4C FF FF", {"E Undefined label[lost] at $1000"}},
        {"BNE @far\n*$1082\n@far", "1000: D0 80", {"E Branch out of range to label[far] at $1000"}},
        {"*$C00\n*&here\n*\nRTS",
         "1000: 60",
         {"E Malformed origin[$C00]", "E Malformed origin[&here]", "E Malformed origin[]"}},
        {"BYTE $01, $02,$3,&here",
         "1000: 01 FF",
         {"E Dropped data[ $02]", "E Dropped data[$3]", "E Label in data is not resolved[&here]"}},
        {"!/no/such/file\nRTS", "1000: 60", {"E Failed to read file[/no/such/file]"}},
        {"*$FFFE\nLDA $1234", "FFFE: AD 34", {"E Line at $fffe passes the end of memory"}},
        {std::string(300, '@'), "", {"E Failed to assemble line[" + std::string(255, '@') + "]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(assemble(c.text), c.bytes);
        EXPECT_THAT(log.take(), ElementsAreArray(c.errors));
        EXPECT_EQ(succeeded, c.errors.empty());
    }
    EXPECT_EQ(assemble("RTS\nRTS", 0xFFFFFFFF), "");
    EXPECT_FALSE(succeeded);
}

TEST_F(Assembler, KnowsEveryTemplateByItsFirstOpcode) {
    for (const OpcodeInfo& info : opcodeInfoTable) {
        String line(info.mnemonicTemplate);
        // The longer pattern has to go first; otherwise "%2%1" would turn into "%2$34".
        line.replaceAll("%2%1", "$1234").replaceAll("%1", "$34");
        const auto first = std::ranges::find(opcodeInfoTable, info.mnemonicTemplate, &OpcodeInfo::mnemonicTemplate);
        const std::string bytes = formatText("1000: %02X 34 12", static_cast<int>(first - opcodeInfoTable.begin()));
        // The address takes 5 characters and each byte 3, so a length of 2 keeps 11 of them, such
        // as "1000: A9 34".
        EXPECT_EQ(assemble(line.view()), bytes.substr(0, 5 + 3 * info.length)) << line.text();
    }
}

TEST_F(Assembler, IncludesAFile) {
    const TempDir folder;
    // The explicit length keeps the leading zero byte, at which a plain literal would end. The
    // line ending inside the data must arrive unchanged.
    writeText(folder.file("data.bin"), std::string_view("\x00\r\n\xFF", 4));
    EXPECT_EQ(assemble("!" + folder.file("data.bin") + " ; four bytes\n@after\nJMP &after"),
              "1000: 00 0D 0A FF 4C 04 10");
    EXPECT_TRUE(succeeded);
}

TEST_F(Assembler, LogsItsPasses) {
    trace.setLevel(Module::Asm, TraceLevel::Info);
    assemble("@top\nJMP &top");
    // The operand stays at 0xffffffff until the labels are replaced, after the last line has been
    // read. The log then shows the high byte first, unlike memory.
    EXPECT_THAT(
        log.take(),
        ElementsAre("I Assemble[@top]", "I Line@0x0000", "I Assemble[JMP &top]",
                    "I Instruction Opcode[0x4c] Data[0xffffffff,0xffffffff] Label[top] [JMP &top]", "I Set addresses",
                    "I Replacing Labels", "I Replaced Label[top] with address 0x1000", "I Write to memory",
                    "I $1000: Instruction Opcode[0x4c] Data[0x10,0x00] Label[top] [JMP &top]", "I Done"));
}

}  // namespace
}  // namespace zelk::test
