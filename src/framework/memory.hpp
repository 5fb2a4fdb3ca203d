#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "framework/state_archive.hpp"
#include "framework/trace_context.hpp"

namespace zelk {

class NativeMemory;

/// What is read where nothing drives the bus.
inline constexpr uint8_t kUnmappedByte = 0xFF;

class INativeMemoryWriteCallback {
public:
    virtual void onWrite(NativeMemory* memory, uint32_t address, uint8_t value) = 0;

protected:
    ~INativeMemoryWriteCallback() = default;
};

class INativeMemoryReadCallback {
public:
    virtual void onRead(NativeMemory* memory, uint32_t address, uint8_t value) = 0;
    virtual void onReadWord(NativeMemory* memory, uint32_t address, uint16_t word) = 0;

protected:
    ~INativeMemoryReadCallback() = default;
};

/// A named range of addresses with a cell for each: the base of every memory and memory-mapped chip.
/// It keeps its size and range for life, whatever state is loaded.
class NativeMemory : public IPersistentState, Pinned {
public:
    /// The first cells take the `initial` bytes, as many as fit; the others are 0.
    NativeMemory(bool writable, std::string_view name, uint32_t start, uint32_t end, std::span<const uint8_t> initial,
                 TraceContext* trace);
    /// A view on the cells of `source`, which outlives it. Without a name it takes the source's.
    NativeMemory(NativeMemory* source, const char* name);

    void describeState(StateArchive& state) override;

    /// Outside the range nothing is stored and kUnmappedByte is read.
    virtual uint8_t read(uint32_t address);
    virtual uint16_t readWord(uint32_t address);
    virtual void write(uint32_t address, uint8_t value);
    /// The name of the register at an address, or null.
    virtual const char* getAddressDescription(uint32_t address, bool forWrite) const;

    /// read() and write() for an address that is known to be in range, with no virtual call for a PlainMemory.
    uint8_t fetch(uint32_t address) {
        return plainReadBase_ ? *reinterpret_cast<const uint8_t*>(plainReadBase_ + address) : read(address);
    }
    void store(uint32_t address, uint8_t value) {
        if (plainWriteBase_) {
            *reinterpret_cast<uint8_t*>(plainWriteBase_ + address) = value;
        } else {
            write(address, value);
        }
    }

    /// Whether fetch() goes straight to the cells.
    bool readsPlainly() const { return plainReadBase_ != 0; }
    /// Where fetch() goes straight to the cells, the number that gives a cell's address when the bus address is
    /// added to it; otherwise 0.
    uintptr_t plainReadBase() const { return plainReadBase_; }
    /// The same for store().
    uintptr_t plainWriteBase() const { return plainWriteBase_; }
    /// The cells themselves, past all behaviour and observers. The address must be in range.
    uint8_t& cell(uint32_t address) { return cells_[address - start_]; }
    uint8_t cell(uint32_t address) const { return cells_[address - start_]; }
    std::span<uint8_t> cells() { return cells_; }
    std::span<const uint8_t> cells() const { return cells_; }
    bool hasCell(uint32_t address) const { return address - start_ < cells_.size(); }

    /// Copies the second 4 KB of `source` to `address`, if this memory has room for 4 KB there.
    void copyUpper4K(uint32_t address, const NativeMemory& source);
    String toString() const;

    const char* getName() const { return name_.text(); }
    uint32_t getStart() const { return start_; }
    uint32_t getEnd() const { return end_; }
    size_t getCount() const { return count_; }
    bool isWritable() const { return writable_; }

    INativeMemoryWriteCallback* getWriteCallback() const { return writeCallback_; }
    void setWriteCallback(INativeMemoryWriteCallback* callback) {
        writeCallback_ = callback;
        updatePlainAccess();
    }

protected:
    /// No cells and no range.
    NativeMemory(std::string_view name, TraceContext* trace) : trace_(trace), name_(name) {}

    TraceContext& trace() const { return *trace_; }
    TraceLog* stateLog() override { return trace_; }

    void notifyWrite(uint32_t address, uint8_t value) {
        if (writeCallback_) writeCallback_->onWrite(this, address, value);
    }
    /// write() for a memory that may be a ROM: its observer is told even when nothing is stored.
    void writeIfWritable(uint32_t address, uint8_t value);

private:
    friend class PlainMemory;
    friend class NativeRedirectMemory;

    /// Sets the two bases from what the memory does. A PlainMemory reads plainly, and writes plainly while it is
    /// writable and nothing observes its writes; a cell's address is then its base plus the bus address. The bases
    /// are kept as numbers, since they point before the cells wherever the range does not start at 0; a base is
    /// never 0, as no cell lies at an address below 64 KB, and so 0 stands for none.
    void updatePlainAccess();

    std::span<uint8_t> cells_;
    uint32_t start_ = 0;
    bool plainReads_ = false;
    bool plainWrites_ = false;
    uintptr_t plainReadBase_ = 0;
    uintptr_t plainWriteBase_ = 0;
    bool writable_ = false;
    INativeMemoryWriteCallback* writeCallback_ = nullptr;
    TraceContext* trace_ = nullptr;
    uint32_t end_ = 0;
    size_t count_ = 0;
    String name_;
    std::vector<uint8_t> ownCells_;
};

/// RAM, or a ROM that ignores writes. Nothing can derive from it, which lets the bus go straight to its cells.
class PlainMemory final : public NativeMemory {
public:
    PlainMemory(bool writable, std::string_view name, uint32_t start, uint32_t end, std::span<const uint8_t> initial,
                TraceContext* trace);
    PlainMemory(NativeMemory* source, const char* name);

    void write(uint32_t address, uint8_t value) override { writeIfWritable(address, value); }
};

/// Unmapped pages.
class BlankMemory final : public NativeMemory {
public:
    explicit BlankMemory(TraceContext* trace) : NativeMemory(true, "Blank", 0x0000, 0xFFFF, {}, trace) {}

    uint8_t read(uint32_t) override { return kUnmappedByte; }
    void write(uint32_t, uint8_t) override {}
};

/// A window onto a memory that changes at run time. With none it reads 0 and ignores writes.
class NativeRedirectMemory : public NativeMemory {
public:
    NativeRedirectMemory(std::string_view name, TraceContext* trace) : NativeMemory(name, trace) {}

    void setTarget(const std::shared_ptr<NativeMemory>& target);
    NativeMemory* getTarget() const { return target_.get(); }

    /// A window has no cells to save; which memory it shows is its owner's state.
    void describeState(StateArchive&) override {}

    uint8_t read(uint32_t address) override { return target_ ? target_->read(address) : 0; }
    uint16_t readWord(uint32_t address) override { return target_ ? target_->readWord(address) : 0; }
    void write(uint32_t address, uint8_t value) override;

private:
    std::shared_ptr<NativeMemory> target_;
};

/// A memory whose reads can be observed. Reads for display are not, since an observer may switch banks.
class ObservedMemory : public NativeMemory {
public:
    uint8_t read(uint32_t address) override;
    uint16_t readWord(uint32_t address) override;

    INativeMemoryReadCallback* getReadCallback() const { return readCallback_; }
    void setReadCallback(INativeMemoryReadCallback* callback) { readCallback_ = callback; }

protected:
    using NativeMemory::NativeMemory;

private:
    INativeMemoryReadCallback* readCallback_ = nullptr;
};

/// A chip of a cartridge.
class ExpansionMemory final : public ObservedMemory {
public:
    ExpansionMemory(bool writable, std::string_view name, uint32_t start, uint32_t end,
                    std::span<const uint8_t> initial, TraceContext* trace, uint32_t bank)
        : ObservedMemory(writable, name, start, end, initial, trace), bank_(bank) {}

    uint32_t getBank() const { return bank_; }
    void write(uint32_t address, uint8_t value) override { writeIfWritable(address, value); }

private:
    uint32_t bank_;
};

}  // namespace zelk
