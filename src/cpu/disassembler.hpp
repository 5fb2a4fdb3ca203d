#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/system.hpp"
#include "zelk/disassembly_row.h"

namespace zelk {

enum class DisassemblerState : uint8_t { Clear, Start, Entry, Done };

/// `state` is a DisassemblerState. Only Entry comes with a row and an index; the others have null and -1.
using DisassembleFunction = void (*)(uint64_t system, uint64_t userValue, int index, int state,
                                     const tagDisassembleData* row);

/// What the disassembler has made of one address.
struct DisassembleState {
    using Text = std::optional<std::string>;

    int address = 0;
    int length = 0;  ///< of a hidden entry, 0
    bool isData = false;
    bool hidden = false;  ///< an operand byte, which is not listed
    uint8_t byte = 0;
    Text instruction{};
    Text label{};
    Text comment{};
    Text jumpLabel{};
    Text deviceName{};
    Text dataLabel{};
};

/// Lists a system's memory by following the flow of its code. It reads for display only, so the system does not change.
class MOS6510Disassembler : Pinned {
public:
    /// The system must be there whenever `disassemble` is called.
    explicit MOS6510Disassembler(System* owner);
    /// Reports Clear to the callback of the last run.
    ~MOS6510Disassembler();

    /// Follows the code from `start` wherever it leads, and takes what is left from `start` up to but without `end`
    /// for data. The listing also holds what earlier runs have found. The path and the callback may be null.
    void disassemble(uint64_t userValue, const char* path, int start, int end, DisassembleFunction callback);

private:
    /// A place where the walk goes on.
    struct Lead {
        int address;
        bool wantsLabel = false;
        int operandBytes = 0;  ///< of the instruction before it, hidden once its own target has been walked
    };

    void traceCode(int start);
    void follow(const Lead& lead, std::vector<Lead>& leads);
    DisassembleState* decode(int address, bool wantsLabel);
    void annotateWrite(DisassembleState& entry);
    void annotateRead(DisassembleState& entry);
    void fillData(int start, int end);

    DisassembleState& replace(DisassembleState entry);
    DisassembleState& addData(int address);
    uint16_t operandOf(const DisassembleState& entry);
    std::string labelFor(int address) const;

    void writeListing(std::FILE* file);
    void writeEntry(std::FILE* file, int index, const DisassembleState& entry);
    std::string listingText(const DisassembleState& entry, const std::string& annotation);
    void report(int index, DisassemblerState state, const tagDisassembleData* row = nullptr) const;

    uint64_t owner_;
    System& system_;
    MOS6502& cpu_;
    Databus& bus_;
    TraceContext& trace_;
    std::vector<std::unique_ptr<DisassembleState>> entries_;

    // Of the current run.
    int start_ = 0;
    int end_ = 0;
    std::vector<uint8_t> timesDecoded_;
    int bytesOnLine_ = 0;
    uint64_t userValue_ = 0;
    DisassembleFunction callback_ = nullptr;
};

}  // namespace zelk
