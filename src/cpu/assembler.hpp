#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/assembler_lines.hpp"
#include "framework/memory.hpp"

namespace zelk {

/// A small line assembler, which knows an instruction by the mnemonic templates of the opcode table:
///
///     *$C000          ; origin
///     @loop           ; label
///     LDA &table,X    ; & is the address of a label
///     BNE @loop       ; @ is the distance to it
///     @table
///     BYTE $01,'A'
///     !sprites.bin    ; the bytes of a file
class MOS6510Assembler {
public:
    explicit MOS6510Assembler(TraceContext* trace) : trace_(*trace) {}

    /// Writes the program straight into `ram`, so also beneath ROM and I/O. Gives false when a line failed: each such
    /// line is logged as an error, and the rest is assembled all the same.
    bool assemble(NativeMemory* ram, uint32_t start, std::string_view text);

private:
    /// Gives the operand of a line that fits the template, which is empty where the template has none.
    static std::optional<std::string_view> matchTemplate(std::string_view mnemonicTemplate, std::string_view line);
    /// Null when the line is of no known kind.
    std::unique_ptr<AssemblerLine> parseLine(std::string_view line);

    void readLines(std::string_view text);
    void addLine(std::string_view text);
    void setAddresses(uint32_t start);
    void replaceLabels();
    void writeLine(NativeMemory& ram, const AssemblerLine& line);
    void fail(const std::string& message);

    TraceContext& trace_;
    std::vector<std::unique_ptr<AssemblerLine>> lines_;
    bool failed_ = false;
};

}  // namespace zelk
