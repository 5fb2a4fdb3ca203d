/*
 * Assembles a source text into memory in passes over a list of parsed lines. The text is first
 * split and parsed, then addresses are handed out, then labels are resolved, and last the bytes
 * are written. Addresses are complete before a label is looked up, so a label may be used ahead of
 * its definition. A fault goes through fail(), which logs it and marks the run as failed without
 * ending it.
 */
#include "cpu/assembler.hpp"

#include <algorithm>
#include <limits>
#include <map>

#include "cpu/opcode_table.hpp"
#include "framework/databus.hpp"

namespace zelk {

namespace {

constexpr size_t kLongestLine = 255;
constexpr std::string_view kDataKeyword = "BYTE";

/// Takes from the front of `text` what comes before `position`, which may be npos.
std::string_view takeUpTo(std::string_view& text, size_t position) {
    // substr() cuts npos down to what is there, so the prefix removed has to be the size of the
    // result, not `position`.
    const std::string_view taken = text.substr(0, position);
    text.remove_prefix(taken.size());
    return taken;
}

}  // namespace

bool MOS6510Assembler::assemble(NativeMemory* ram, uint32_t start, std::string_view text) {
    lines_.clear();
    failed_ = false;
    readLines(text);
    ZELK_INFO(trace_, Module::Asm, "Set addresses");
    setAddresses(start);
    ZELK_INFO(trace_, Module::Asm, "Replacing Labels");
    replaceLabels();
    ZELK_INFO(trace_, Module::Asm, "Write to memory");
    for (const auto& line : lines_) writeLine(*ram, *line);
    ZELK_INFO(trace_, Module::Asm, "Done");
    return !failed_;
}

void MOS6510Assembler::readLines(std::string_view text) {
    while (!text.empty()) {
        // The line end is still in `text` after a line was taken, so this skip has to remove it,
        // or the loop would make no progress.
        takeUpTo(text, text.find_first_not_of(kSourceBlanks));
        const std::string_view withComment = takeUpTo(text, text.find_first_of("\r\n"));
        const std::string_view line = withComment.substr(0, withComment.find(';'));
        // parseLine() looks at the first character, so a line that was only a comment must not get
        // there.
        if (!line.empty()) addLine(line);
    }
}

void MOS6510Assembler::addLine(std::string_view text) {
    auto line = text.size() <= kLongestLine ? parseLine(text) : nullptr;
    if (!line) return fail("Failed to assemble line[" + std::string(text.substr(0, kLongestLine)) + "]");
    for (const std::string& fault : line->getFaults()) fail(fault);
    ZELK_INFO(trace_, Module::Asm, "%s", line->toString().c_str());
    // A line with faults is kept, so that the bytes it does have still count towards the addresses
    // after it.
    lines_.push_back(std::move(line));
}

std::unique_ptr<AssemblerLine> MOS6510Assembler::parseLine(std::string_view line) {
    ZELK_INFO(trace_, Module::Asm, "Assemble[%s]", std::string(line).c_str());
    for (size_t opcode = 0; opcode < opcodeInfoTable.size(); ++opcode) {
        if (const auto operand = matchTemplate(opcodeInfoTable[opcode].mnemonicTemplate, line)) {
            return std::make_unique<AssemblerLineInstruction>(opcode, *operand, line);
        }
    }
    if (line.starts_with(kDataKeyword)) return std::make_unique<AssemblerLineData>(line.substr(kDataKeyword.size()));
    switch (line.front()) {
        case '*': return std::make_unique<AssemblerLineAddress>(line.substr(1));
        case '@': return std::make_unique<AssemblerLineLabel>(line.substr(1));
        case '!': return std::make_unique<AssemblerLineBinaryFile>(line.substr(1));
        default: return nullptr;
    }
}

std::optional<std::string_view> MOS6510Assembler::matchTemplate(std::string_view mnemonicTemplate,
                                                                std::string_view line) {
    const auto skip = [&line](std::string_view expected) { return takeUpTo(line, expected.size()) == expected; };

    // The text before the first % has to match exactly. The number of % signs in the placeholder
    // is the operand's size in bytes, and what follows is a fixed ending. With a template of the
    // form LDA %1%2,X, the line LDA $C000,X gives the operand $C000, while LDA $C0,X fails for
    // want of two digits.
    if (!skip(takeUpTo(mnemonicTemplate, mnemonicTemplate.find('%')))) return std::nullopt;
    const std::string_view tokens = takeUpTo(mnemonicTemplate, mnemonicTemplate.find_first_not_of("%12"));
    const auto operand = tokens.empty() ? std::string_view() : operandAtStartOf(line, std::ranges::count(tokens, '%'));
    if (!operand || !skip(*operand) || !skip(mnemonicTemplate)) return std::nullopt;
    // Anything but blanks left over is a mismatch. Otherwise a template without an index would
    // also accept a line that ends in ,X.
    return line.find_first_not_of(kSourceBlanks) == std::string_view::npos ? operand : std::nullopt;
}

void MOS6510Assembler::setAddresses(uint32_t start) {
    uint32_t current = start;
    for (const auto& line : lines_) {
        // An origin that could not be read is passed over, and the lines after it go on from the
        // running address.
        if (line->isAddress() && static_cast<const AssemblerLineAddress&>(*line).isValid()) {
            current = line->getAddress();
        }
        line->setAddress(current);
        // What has run off the end of memory must not come round to its start.
        current += std::min<size_t>(line->getByteCount(), std::numeric_limits<uint32_t>::max() - current);
    }
}

void MOS6510Assembler::replaceLabels() {
    // Several instructions may use one label. The keys are views of the labels in the
    // instructions, so lines_ must stay as it is while this map lives.
    std::multimap<std::string_view, AssemblerLineInstruction*> uses;
    for (const auto& line : lines_) {
        if (!line->isInstruction()) continue;
        auto& instruction = static_cast<AssemblerLineInstruction&>(*line);
        if (!instruction.getLabel().empty()) uses.emplace(instruction.getLabel(), &instruction);
    }
    for (const auto& line : lines_) {
        if (!line->isLabel()) continue;
        const std::string& name = static_cast<const AssemblerLineLabel&>(*line).getName();
        for (auto [use, end] = uses.equal_range(name); use != end; ++use) {
            // Where a label is defined more than once, the last definition wins for all its uses,
            // including those before it.
            use->second->setTarget(line->getAddress());
            ZELK_INFO(trace_, Module::Asm, "Replaced Label[%s] with address 0x%04x", name.c_str(), line->getAddress());
        }
    }
    for (const auto& [name, instruction] : uses) {
        const std::string place =
            formatText("[%s] at $%04x", instruction->getLabel().c_str(), instruction->getAddress());
        if (!instruction->hasTarget()) fail("Undefined label" + place);
        if (!instruction->reachesTarget()) fail("Branch out of range to label" + place);
    }
}

void MOS6510Assembler::writeLine(NativeMemory& ram, const AssemblerLine& line) {
    const uint32_t address = line.getAddress();
    // The bytes that still fit are written and the others dropped: 3 bytes that start 2 before the
    // end leave one out, and the line fails. A line of no bytes passes even at the end.
    const size_t room = address < Databus::kSize ? Databus::kSize - address : 0;
    for (size_t i = 0; i < std::min(line.getByteCount(), room); ++i) ram.write(address + i, line.getByte(i));
    if (line.getByteCount() > room) fail(formatText("Line at $%04x passes the end of memory", address));
    if (line.isInstruction()) ZELK_INFO(trace_, Module::Asm, "$%04x: %s", address, line.toString().c_str());
}

void MOS6510Assembler::fail(const std::string& message) {
    failed_ = true;
    ZELK_ERROR(trace_, Module::Asm, "%s", message.c_str());
}

}  // namespace zelk
