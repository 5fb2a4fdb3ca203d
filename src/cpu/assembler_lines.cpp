/*
 * Turns the text of single source lines into bytes, names or an origin. The constructors read the
 * text and note what they cannot use as faults, which the assembler collects from the line
 * afterwards. An instruction that names a label holds placeholder operands until setTarget() fills
 * them in, and its own address has to be set by then, as a branch is measured from it.
 */
#include "cpu/assembler_lines.hpp"

#include <algorithm>
#include <iterator>

#include "cpu/opcode_table.hpp"
#include "framework/databus.hpp"
#include "framework/string.hpp"
#include "platform/system/files.hpp"

namespace zelk {

namespace {

constexpr std::string_view kBinaryDigits = "01";
constexpr std::string_view kHexDigits = "0123456789ABCDEFabcdef";
constexpr std::string_view kNameCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::string_view leadingRun(std::string_view text, std::string_view characters) {
    return text.substr(0, text.find_first_not_of(characters));
}

std::string_view withoutTrailingBlanks(std::string_view text) {
    // When all is blank, npos + 1 wraps to 0 and the result is empty.
    return text.substr(0, text.find_last_not_of(kSourceBlanks) + 1);
}

bool namesLabel(std::string_view operand) {
    return operand.starts_with('@') || operand.starts_with('&');
}

/// What is no digit counts as 0.
uint32_t digitValue(char digit) {
    const size_t at = kHexDigits.find(digit);
    if (at == std::string_view::npos) return 0;
    // The small letters come after the capitals: 'a' is at 16 and gives 10, as 'A' does at 10.
    return at < 16 ? at : at - 6;
}

/// The value of digits that follow $ or %.
uint32_t valueOf(char prefix, std::string_view digits) {
    uint32_t value = 0;
    for (const char digit : digits) value = value * (prefix == '$' ? 16 : 2) + digitValue(digit);
    return value;
}

size_t digitsPerByte(char prefix) {
    return prefix == '$' ? 2 : 8;
}

/// The first byte of a number, or the low one where it has exactly two.
std::optional<uint8_t> byteOfNumber(std::string_view number) {
    const char prefix = number.front();
    std::string digits(withoutTrailingBlanks(number.substr(1)));
    // Other characters between binary digits are dropped, so the digits can be grouped.
    if (prefix == '%') std::erase_if(digits, [](char digit) { return digit != '0' && digit != '1'; });
    const size_t count = digitsPerByte(prefix);
    if (digits.size() < count) return std::nullopt;
    // $1234 has twice the digits of a byte and gives its low one, 0x34, whereas $123 gives its
    // first, 0x12.
    return valueOf(prefix, digits.substr(digits.size() == 2 * count ? count : 0, count));
}

}  // namespace

std::optional<std::string_view> operandAtStartOf(std::string_view text, size_t bytes) {
    if (text.empty()) return std::nullopt;
    const char prefix = text.front();
    size_t length = 0;
    if (prefix == '$' || prefix == '%') {
        length = leadingRun(text.substr(1), prefix == '$' ? kHexDigits : kBinaryDigits).size();
        // The count of digits has to be exact, since it tells a one-byte operand from a two-byte
        // one: $C0 fits only the first and $00C0 only the second.
        if (length != bytes * digitsPerByte(prefix)) return std::nullopt;
    } else if (prefix == (bytes == 1 ? '@' : '&')) {
        length = leadingRun(text.substr(1), kNameCharacters).size();
    }
    return length > 0 ? std::optional(text.substr(0, 1 + length)) : std::nullopt;
}

std::string AssemblerLine::toString() const {
    return formatText("Line@0x%04x", address_);
}

AssemblerLineInstruction::AssemblerLineInstruction(uint8_t opcode, std::string_view operand, std::string_view source)
    : opcode_(opcode), length_(opcodeInfoTable[opcode].length), source_(source) {
    if (namesLabel(operand)) {
        label_ = operand.substr(1);
        operandA_ = operandB_ = kUnresolved;
    } else if (!operand.empty()) {
        const uint32_t value = valueOf(operand.front(), operand.substr(1));
        // In three bytes operandA_ is the high half and operandB_ the low one, so $C012 is held as
        // 0xC0 and 0x12, and getByte() gives the low half first.
        operandA_ = length_ == 3 ? value >> 8 : value;
        operandB_ = length_ == 3 ? value & 0xFF : 0;
    }
}

uint8_t AssemblerLineInstruction::getByte(size_t index) const {
    // This test has to come first: in an instruction of one byte, index 0 is also the last.
    if (index == 0) return opcode_;
    return index == length_ - 1 ? operandA_ : operandB_;
}

void AssemblerLineInstruction::setTarget(uint32_t target) {
    if (length_ == 3) {
        operandA_ = target >> 8 & 0xFF;
        operandB_ = target & 0xFF;
    } else {
        // A branch counts from the instruction after it. From $C010 to $C000 it is -16 - 2 = -18,
        // stored as 0xEE. The cast to 16 bits makes the distance wrap round the address space.
        const auto distance = static_cast<int16_t>(target - getAddress() - length_);
        // Only -128 to 127 survive the cast unchanged. Beyond that the low byte is stored all the
        // same, and replaceLabels() reports the line.
        reachesTarget_ = distance == static_cast<int8_t>(distance);
        operandA_ = distance & 0xFF;
        operandB_ = 0;
    }
}

std::string AssemblerLineInstruction::toString() const {
    std::string text = formatText("Instruction Opcode[0x%02x]", opcode_);
    if (length_ == 2) text += formatText(" Data[0x%02x]", operandA_);
    if (length_ == 3) text += formatText(" Data[0x%02x,0x%02x]", operandA_, operandB_);
    if (!label_.empty()) text += " Label[" + label_ + "]";
    return text + " [" + source_ + "]";
}

AssemblerLineData::AssemblerLineData(std::string_view pieces) {
    pieces.remove_prefix(leadingRun(pieces, kSourceBlanks).size());
    // After the last piece `comma` is npos, so comma + 1 wraps to 0 and nothing is removed before
    // the loop ends. An empty piece, as after a closing comma, becomes a fault.
    for (size_t comma = 0; comma != std::string_view::npos; pieces.remove_prefix(comma + 1)) {
        comma = pieces.find(',');
        addPiece(pieces.substr(0, comma));
    }
}

void AssemblerLineData::addPiece(std::string_view piece) {
    std::optional<uint8_t> value;
    if (piece.starts_with('$') || piece.starts_with('%')) {
        value = byteOfNumber(piece);
    } else if (piece.starts_with('\'') && piece.size() > 2) {
        value = piece[1];
    } else if (namesLabel(piece)) {
        // The byte holds the label's place, so that the data after it keeps its address.
        value = 0xFF;
        addFault("Label in data is not resolved[" + std::string(piece) + "]");
    }
    if (value) {
        bytes_.push_back(*value);
    } else {
        addFault("Dropped data[" + std::string(piece) + "]");
    }
}

AssemblerLineBinaryFile::AssemblerLineBinaryFile(std::string_view path) {
    path = withoutTrailingBlanks(path);
    if (const auto content = platform::readFile(path)) {
        // One byte more than there are addresses is enough to tell that the file does not fit.
        std::copy_n(content->begin(), std::min<size_t>(content->size(), Databus::kSize + 1), back_inserter(bytes_));
    } else {
        addFault("Failed to read file[" + std::string(path) + "]");
    }
}

// The name ends at the first character that is no letter or digit, just as in an operand, so that
// both compare equal.
AssemblerLineLabel::AssemblerLineLabel(std::string_view text) : name_(leadingRun(text, kNameCharacters)) {}

AssemblerLineAddress::AssemblerLineAddress(std::string_view text) {
    text = withoutTrailingBlanks(text);
    // The whole text has to be one number of two bytes, such as $C000. Labels are ruled out first,
    // because operandAtStartOf() would accept one that starts with &.
    if (!namesLabel(text) && operandAtStartOf(text, 2) == text) {
        setAddress(valueOf(text.front(), text.substr(1)));
    } else {
        addFault("Malformed origin[" + std::string(text) + "]");
    }
}

}  // namespace zelk
