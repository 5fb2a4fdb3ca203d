#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "c64/disc.hpp"

// Images whose entries are copied straight into the computer's memory. Only bytes that the file holds and that fit
// below $10000 are written, and the result's end address says where they ended.
namespace zelk {

/// A load address and a program. Its one entry is named after the file.
class PRG final : public IDisc {
public:
    PRG(std::vector<uint8_t> bytes, std::string_view path) : bytes_(std::move(bytes)), name_(path) {}

    void resetEntry() override { listed_ = false; }
    const char* nextEntry() override;
    /// The index is ignored.
    InjectResult injectEntry(int index, NativeMemory& memory) override;
    bool isValid() const override { return !bytes_.empty(); }

private:
    std::vector<uint8_t> bytes_;
    std::string name_;
    bool listed_ = false;
};

/// A tape: a directory of programs.
class T64 final : public IDisc {
public:
    explicit T64(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    void resetEntry() override { nextIndex_ = 0; }
    /// The name keeps its fill characters, and is valid until the next call.
    const char* nextEntry() override;
    /// The list goes on after that entry.
    InjectResult injectEntry(int index, NativeMemory& memory) override;
    bool isValid() const override { return !bytes_.empty(); }

private:
    bool hasEntry(int index) const;

    std::vector<uint8_t> bytes_;
    std::string entryName_;
    int nextIndex_ = 0;
};

}  // namespace zelk
