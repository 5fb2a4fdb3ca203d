#pragma once

#include <cstdint>
#include <memory>

#include "framework/memory.hpp"

namespace zelk {

/// The memory read and the memory written in a range of addresses. Its owner switches banks by changing the two;
/// neither is ever null, and each covers the whole range.
struct MemorySlot {
    NativeMemory* read = nullptr;
    NativeMemory* write = nullptr;
};

class DatabusEntry {
public:
    /// Shown in the Memory module's trace lines; null when there is none.
    const char* getComment() const { return comment_ ? comment_->text() : nullptr; }
    void setComment(std::string_view comment) { comment_ = std::make_unique<String>(comment); }

private:
    friend class Databus;

    MemorySlot* slot_ = nullptr;
    std::unique_ptr<String> comment_;
};

/// A machine's 64 KB address decoder. Accesses through it are traced and trip memory breakpoints.
class Databus : Pinned {
public:
    static constexpr int kSize = 0x10000;

    explicit Databus(TraceContext* trace) : trace_(*trace), entries_(std::make_unique<DatabusEntry[]>(kSize)) {}

    /// Both ends are included. The slot stays the caller's.
    void map(uint16_t first, uint16_t last, MemorySlot* slot);

    // Null where nothing is mapped.
    DatabusEntry* getEntry(uint16_t address) const;
    NativeMemory* getReadMemory(uint16_t address) const;
    NativeMemory* getWriteMemory(uint16_t address) const;

    uint8_t read(uint16_t address) {
        const MemorySlot* slot = entries_[address].slot_;
        if (!slot || trace_.watchesBus()) [[unlikely]] {
            return readWatched(address);
        }
        return slot->read->fetch(address);
    }

    void write(uint16_t address, uint8_t value) {
        const MemorySlot* slot = entries_[address].slot_;
        if (!slot || trace_.watchesBus()) [[unlikely]] {
            return writeWatched(address, value);
        }
        slot->write->store(address, value);
    }

    /// The cell that read() would fetch, for a reader that goes through read() where there is none: while anything
    /// could watch the bus, where nothing is mapped, and where the memory has behaviour of its own.
    const uint8_t* plainCell(uint16_t address) const {
        const MemorySlot* slot = entries_[address].slot_;
        if (!slot || trace_.watchesBus() || !slot->read->readsPlainly()) return nullptr;
        return &slot->read->cell(address);
    }

    /// Both bytes come from the memory at `address`. No breakpoint applies.
    uint16_t readWord(uint16_t address);

private:
    uint8_t readWatched(uint16_t address);
    void writeWatched(uint16_t address, uint8_t value);

    TraceContext& trace_;
    std::unique_ptr<DatabusEntry[]> entries_;
};

}  // namespace zelk
