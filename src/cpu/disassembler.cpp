/*
 * Turns memory into a listing of code and data by walking the code from a start address. The walk
 * takes leads from a stack, decodes each into the entry for its address and pushes the leads that
 * follow from it; what it left untouched in the range then becomes data. Both stages fill one
 * table with a slot for each address, which lives on from run to run. Only then are the entries
 * written out in address order, to a text file, a callback or both.
 */
#include "cpu/disassembler.hpp"

#include <algorithm>
#include <array>

#include "cpu/mos6502.hpp"
#include "platform/system/files.hpp"

namespace zelk {

namespace {

constexpr int kBytesPerLine = 17;

// A load makes data of the code at its address, and a jump makes code of it again. So that contrived bytes cannot keep
// that up for long, code that has been decoded this often stays code.
constexpr int kMostDecodes = 8;

// The zero-page and absolute instructions whose lines name what they reach.
constexpr auto kAnnotatedWrites = std::to_array<uint8_t>({0x84, 0x85, 0x86, 0x8C, 0x8D, 0x8E, 0xC6, 0xCE, 0xE6, 0xEE});
// Shifts and rotates count as reads here although they write as well, while INC and DEC are among
// the writes. Indexed modes are in neither table, since their address depends on a register.
constexpr auto kAnnotatedReads =
    std::to_array<uint8_t>({0x05, 0x06, 0x0D, 0x0E, 0x25, 0x26, 0x2D, 0x2E, 0x45, 0x46, 0x4D, 0x4E,
                            0x65, 0x66, 0x6D, 0x6E, 0xE5, 0xED, 0xA4, 0xA5, 0xA6, 0xAC, 0xAD, 0xAE});

bool isAmong(std::span<const uint8_t> opcodes, uint8_t opcode) {
    return std::ranges::find(opcodes, opcode) != opcodes.end();
}

// Takes an int, so that an address past the last one is refused rather than wrapped to 0.
bool isAddress(int address) {
    return address >= 0 && address < Databus::kSize;
}

// Where the memory has no description for the address, its name stands in, and the annotation
// reads name@name.
void nameTarget(DisassembleState& entry, const NativeMemory& memory, uint16_t address, bool forWrite) {
    const char* description = memory.getAddressDescription(address, forWrite);
    entry.deviceName = memory.getName();
    entry.dataLabel = description ? description : memory.getName();
}

/// An instruction has a jump label or a data label, never both.
std::string annotationOf(const DisassembleState& entry) {
    if (entry.jumpLabel) return *entry.jumpLabel;
    return (entry.deviceName ? *entry.deviceName + "@" : "") + entry.dataLabel.value_or("");
}

const char* textOrNull(const DisassembleState::Text& text) {
    return text ? text->c_str() : nullptr;
}

}  // namespace

MOS6510Disassembler::MOS6510Disassembler(System* owner)
    : owner_(handleOf(owner)),
      system_(*owner),
      cpu_(*owner->getCPU()),
      bus_(*owner->getDatabus()),
      trace_(owner->getTraceContext()),
      entries_(Databus::kSize) {}

MOS6510Disassembler::~MOS6510Disassembler() {
    report(-1, DisassemblerState::Clear);
}

void MOS6510Disassembler::disassemble(uint64_t userValue, const char* path, int start, int end,
                                      DisassembleFunction callback) {
    start_ = start;
    end_ = end;
    userValue_ = userValue;
    callback_ = callback;
    {
        // This scope covers all the reading from the bus. The listing is written after it has
        // ended, from the bytes and texts that the entries hold by then.
        const auto peeking = trace_.peek();
        traceCode(start);
        fillData(start, end);
    }

    const bool wantsFile = path && *path;
    const platform::File file = wantsFile ? platform::openFile(path, "w") : nullptr;
    writeListing(file.get());
    // The flush brings out write errors that buffering would otherwise hide until the file is
    // closed. A file that cannot be opened does not keep the callback from getting its rows.
    if (wantsFile && (!file || std::fflush(file.get()) != 0 || std::ferror(file.get()))) {
        ZELK_ERROR(trace_, Module::Global, "Failed to write listing[%s]", path);
    }
}

// Finding the code

/// Depth first: the target of a call or branch is walked to its end before what follows the instruction.
void MOS6510Disassembler::traceCode(int start) {
    timesDecoded_.assign(Databus::kSize, 0);
    std::vector<Lead> leads{{start}};
    while (!leads.empty()) {
        const Lead lead = leads.back();
        leads.pop_back();
        follow(lead, leads);
    }
}

void MOS6510Disassembler::follow(const Lead& lead, std::vector<Lead>& leads) {
    // After a three-byte instruction at $1000 the lead is $1003 with two operand bytes, so $1001
    // and $1002 are hidden. This replaces whatever the walk of the target has put there, even
    // code.
    for (int operand = lead.address - lead.operandBytes; operand < lead.address && isAddress(operand); ++operand) {
        replace({.address = operand, .hidden = true});
    }
    DisassembleState* entry = decode(lead.address, lead.wantsLabel);
    if (!entry) return;

    const uint8_t opcode = entry->byte;
    const int next = entry->address + entry->length;
    if (opcode != opcodes::kJmpAbsolute && opcode != opcodes::kRts && opcode != opcodes::kRti) {
        // Pushed before the target below, and so popped after it, because the leads are a stack.
        leads.push_back({.address = next, .operandBytes = entry->length - 1});
    }
    if (opcode == opcodes::kJmpAbsolute || opcode == opcodes::kJsr || opcodes::isBranch(opcode)) {
        const uint16_t operand = operandOf(*entry);
        // A branch counts from the instruction after it: at $1000 with operand $FE, next is $1002
        // and the target $1000.
        const uint16_t target = opcodes::isBranch(opcode) ? next + static_cast<int8_t>(operand) : operand;
        entry->jumpLabel = labelFor(target);
        leads.push_back({.address = target, .wantsLabel = true});
    } else if (isAmong(kAnnotatedWrites, opcode)) {
        annotateWrite(*entry);
    } else if (isAmong(kAnnotatedReads, opcode)) {
        annotateRead(*entry);
    }
}

/// Gives the new entry, or null where the walk ends.
DisassembleState* MOS6510Disassembler::decode(int address, bool wantsLabel) {
    if (!isAddress(address)) return nullptr;
    auto& known = entries_[address];
    // A hidden operand byte is not data either, so a walk that runs into one ends here as it does
    // at known code. Without this end, a loop in the code would be walked for ever.
    if (known && !known->isData) {
        if (wantsLabel) known->label = labelFor(address);
        return nullptr;
    }
    known.reset();

    const uint8_t opcode = bus_.read(address);
    // The entry is already gone at this point, so fillData lists the byte as data if it lies in
    // the range.
    if (opcode == opcodes::kBrk || opcodes::isKil(opcode)) return nullptr;
    ++timesDecoded_[address];
    DisassembleState& entry = replace({.address = address, .length = opcodeInfoTable[opcode].length, .byte = opcode});
    entry.instruction = cpu_.formatInstruction(address, opcode).text();
    if (const char* comment = system_.getAddressComment(address)) entry.comment = comment;
    if (wantsLabel) entry.label = labelFor(address);
    return &entry;
}

void MOS6510Disassembler::annotateWrite(DisassembleState& entry) {
    const uint16_t target = operandOf(entry);
    if (const NativeMemory* memory = bus_.getWriteMemory(target)) nameTarget(entry, *memory, target, true);
}

void MOS6510Disassembler::annotateRead(DisassembleState& entry) {
    const uint16_t source = operandOf(entry);
    const NativeMemory* memory = bus_.getReadMemory(source);
    if (!memory) {
        entry.dataLabel = formatText("LOAD_%04X", source);
        return;
    }
    nameTarget(entry, *memory, source, false);
    // The instruction's own entry must not be replaced, because the caller's reference to it would
    // then dangle. The count bounds how often an address can go back and forth between code and
    // data.
    const bool staysCode = source == entry.address || timesDecoded_[source] >= kMostDecodes;
    if (entry.deviceName == "RAM" && source >= start_ && source <= end_ && !staysCode) {
        // This label names the instruction that loads, not the byte: LDA $1234 at $1000 labels
        // $1234 as LOAD_1000.
        addData(source).label = formatText("LOAD_%04X", entry.address);
    }
}

void MOS6510Disassembler::fillData(int start, int end) {
    for (int address = std::max(start, 0); address < std::min(end, Databus::kSize);) {
        const DisassembleState& entry = entries_[address] ? *entries_[address] : addData(address);
        // A hidden entry has length 0, so without the minimum of 1 the loop would stand still on
        // it.
        address += std::max(entry.length, 1);
    }
}

// Frees the entry that was there, so references to it end here. Those to other addresses stay
// good, since each entry is allocated on its own.
DisassembleState& MOS6510Disassembler::replace(DisassembleState entry) {
    auto& place = entries_[entry.address];
    place = std::make_unique<DisassembleState>(std::move(entry));
    return *place;
}

DisassembleState& MOS6510Disassembler::addData(int address) {
    return replace({.address = address, .length = 1, .isData = true, .byte = bus_.read(address)});
}

// The bytes $20 $D0 give $D020. An instruction of two bytes gives its one operand byte, with a
// high byte of 0.
uint16_t MOS6510Disassembler::operandOf(const DisassembleState& entry) {
    const uint8_t low = bus_.read(entry.address + 1);
    return entry.length > 2 ? bus_.read(entry.address + 2) << 8 | low : low;
}

// An address without a name gets one from its number, as OP1000 for $1000. Spaces become
// underscores, which keeps a label one word.
std::string MOS6510Disassembler::labelFor(int address) const {
    const char* name = trace_.getAddressName(address);
    std::string label = name ? name : formatText("OP%04X", address);
    std::ranges::replace(label, ' ', '_');
    return label;
}

// The listing

void MOS6510Disassembler::writeListing(std::FILE* file) {
    bytesOnLine_ = 0;
    report(-1, DisassemblerState::Start);
    int index = 0;
    for (const auto& entry : entries_) {
        // A copy, since the callback may start another run.
        if (entry && !entry->hidden) writeEntry(file, index++, DisassembleState(*entry));
    }
    report(-1, DisassemblerState::Done);
}

void MOS6510Disassembler::writeEntry(std::FILE* file, int index, const DisassembleState& entry) {
    const std::string annotation = annotationOf(entry);
    if (file) std::fputs(listingText(entry, annotation).c_str(), file);

    const std::string commandLine = entry.isData ? formatText("BYTE $%02X", entry.byte) : *entry.instruction;
    // The row only borrows its texts from the entry and the strings above, so its pointers are
    // good no longer than the callback runs.
    const tagDisassembleData row{
        .address = entry.address,
        .jumpToAddress = -1,
        .label = textOrNull(entry.label),
        .commandLine = commandLine.c_str(),
        .description = annotation.empty() ? nullptr : annotation.c_str(),
        .comment = textOrNull(entry.comment),
    };
    report(index, DisassemblerState::Entry, &row);
}

// Moves bytesOnLine_ on, so it has to be called once for each listed entry, in order. Of 18 data
// bytes in a row, the first 17 fill a line and the last opens another with its own address.
std::string MOS6510Disassembler::listingText(const DisassembleState& entry, const std::string& annotation) {
    std::string text;
    if (entry.comment) text += "\n; " + *entry.comment + "\n";
    if (entry.label) text += "\n#" + *entry.label + "\n";
    if (entry.isData) {
        if (bytesOnLine_ == 0) text += formatText("$%04X: BYTES", entry.address);
        text += formatText(" $%02X", entry.byte);
        bytesOnLine_ = (bytesOnLine_ + 1) % kBytesPerLine;
        return bytesOnLine_ == 0 ? text + "\n" : text;
    }
    // Code closes a data line that is still open. After a full one the count is already 0 and the
    // newline written.
    if (std::exchange(bytesOnLine_, 0) > 0) text += "\n";
    text += formatText("$%04X: %s", entry.address, entry.instruction->c_str());
    if (!annotation.empty()) text += "; " + annotation;
    return text + "\n";
}

void MOS6510Disassembler::report(int index, DisassemblerState state, const tagDisassembleData* row) const {
    if (callback_) {
        const CallbackScope scope;
        callback_(owner_, userValue_, index, static_cast<int>(state), row);
    }
}

}  // namespace zelk
