#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

/// A parsed line of source text.
class AssemblerLine {
public:
    virtual ~AssemblerLine() = default;

    virtual size_t getByteCount() const { return 0; }
    virtual uint8_t getByte(size_t /*index*/) const { return 0; }
    virtual bool isLabel() const { return false; }
    virtual bool isInstruction() const { return false; }
    virtual bool isAddress() const { return false; }
    virtual std::string toString() const;

    uint32_t getAddress() const { return address_; }
    void setAddress(uint32_t address) { address_ = address; }

    /// What was wrong with a line that is assembled all the same.
    const std::vector<std::string>& getFaults() const { return faults_; }

protected:
    void addFault(std::string fault) { faults_.push_back(std::move(fault)); }

private:
    uint32_t address_ = 0;
    std::vector<std::string> faults_;
};

class AssemblerLineInstruction final : public AssemblerLine {
public:
    /// `operand` is what operandAtStartOf found, or empty.
    AssemblerLineInstruction(uint8_t opcode, std::string_view operand, std::string_view source);

    size_t getByteCount() const override { return length_; }
    uint8_t getByte(size_t index) const override;
    bool isInstruction() const override { return true; }
    std::string toString() const override;

    /// Empty when the operand is a number.
    const std::string& getLabel() const { return label_; }
    /// Makes the operand that address, or the distance to it where there is only one byte.
    void setTarget(uint32_t target);
    bool hasTarget() const { return operandA_ != kUnresolved; }
    bool reachesTarget() const { return reachesTarget_; }

private:
    static constexpr uint32_t kUnresolved = 0xFFFFFFFF;

    uint8_t opcode_;
    size_t length_;
    uint32_t operandA_ = 0;  ///< the only byte, or the high one
    uint32_t operandB_ = 0;
    bool reachesTarget_ = true;
    std::string label_;
    std::string source_;
};

/// A line that stands for bytes which are known as soon as it is read.
class AssemblerLineBytes : public AssemblerLine {
public:
    size_t getByteCount() const override { return bytes_.size(); }
    uint8_t getByte(size_t index) const override { return index < bytes_.size() ? bytes_[index] : 0; }

protected:
    std::vector<uint8_t> bytes_;
};

/// BYTE $01,%00000010,'C'
class AssemblerLineData final : public AssemblerLineBytes {
public:
    explicit AssemblerLineData(std::string_view pieces);

private:
    void addPiece(std::string_view piece);
};

/// !path
class AssemblerLineBinaryFile final : public AssemblerLineBytes {
public:
    explicit AssemblerLineBinaryFile(std::string_view path);
};

/// @name
class AssemblerLineLabel final : public AssemblerLine {
public:
    explicit AssemblerLineLabel(std::string_view text);

    bool isLabel() const override { return true; }
    const std::string& getName() const { return name_; }

private:
    std::string name_;
};

/// *$C000
class AssemblerLineAddress final : public AssemblerLine {
public:
    explicit AssemblerLineAddress(std::string_view text);

    bool isAddress() const override { return true; }
    bool isValid() const { return getFaults().empty(); }
};

inline constexpr std::string_view kSourceBlanks = " \t\r\n";

/// The operand of one or two bytes that `text` starts with, or nothing: $ or % with exactly as many digits as that
/// takes, or a name after @ for one byte and after & for two.
std::optional<std::string_view> operandAtStartOf(std::string_view text, size_t bytes);

}  // namespace zelk
