#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "framework/memory.hpp"

namespace zelk {

/// The memory that a slot reads, with its plain read base beside it; so the bus finds the base with one load less,
/// and the owner still banks by assigning a memory. The rule that keeps the copy exact: a memory has its read base
/// from its constructor on and keeps it for life, and goes into a slot only once it is constructed.
class ReadMemory {
public:
    ReadMemory(NativeMemory* memory = nullptr) : memory_(memory), plainBase_(memory ? memory->plainReadBase() : 0) {}

    operator NativeMemory*() const { return memory_; }
    NativeMemory* operator->() const { return memory_; }
    uintptr_t plainReadBase() const { return plainBase_; }

private:
    NativeMemory* memory_;
    uintptr_t plainBase_;
};

/// The memory read and the memory written in a range of addresses. Its owner switches banks by changing the two;
/// neither is ever null, and each covers the whole range.
struct MemorySlot {
    ReadMemory read = nullptr;
    NativeMemory* write = nullptr;
};

class DatabusEntry {
public:
    /// Shown in the Memory module's trace lines; null when there is none.
    const char* getComment() const { return comment_ ? comment_->text() : nullptr; }
    void setComment(std::string_view comment) { comment_ = std::make_unique<String>(comment); }

private:
    friend class Databus;

    std::unique_ptr<String> comment_;
};

/// A machine's 64 KB address decoder. Accesses through it are traced and trip memory breakpoints.
///
/// An address where nothing is mapped has a slot of the bus's own, whose memory reads kUnmappedByte and warns of a
/// write, as the watched ways do; so the plain ways need not look for one.
class Databus : Pinned {
public:
    static constexpr int kSize = 0x10000;

    explicit Databus(TraceContext* trace);
    ~Databus();

    /// Both ends are included. The slot stays the caller's; null leaves the range unmapped.
    void map(uint16_t first, uint16_t last, MemorySlot* slot);

    // Null where nothing is mapped.
    DatabusEntry* getEntry(uint16_t address) const;
    NativeMemory* getReadMemory(uint16_t address) const;
    NativeMemory* getWriteMemory(uint16_t address) const;

    uint8_t read(uint16_t address) {
        const uintptr_t base = slots_[address]->read.plainReadBase();
        if (base && !watched_) return *reinterpret_cast<const uint8_t*>(base + address);
        return readThrough(address);
    }

    void write(uint16_t address, uint8_t value) {
        const MemorySlot* slot = slots_[address];
        if (watched_) [[unlikely]] {
            return writeWatched(address, value);
        }
        slot->write->store(address, value);
    }

    /// The read memory's plainReadBase(), or 0 while the bus is watched.
    uintptr_t plainReadBase(uint16_t address) const {
        if (watched_) return 0;
        return slots_[address]->read.plainReadBase();
    }

    /// For a processor that tries the plain ways first. While the bus is not watched, read() reads the slot's memory,
    /// and goes straight to the cell where that memory has a plain read base.
    const ReadMemory& readSlot(uint16_t address) const { return slots_[address]->read; }

    /// A table of slots for such a processor, kept in `*copy` until it is detached: the bus's own while it is not
    /// watched, and while it is, one whose memory has no plain way and reads and writes through the bus; so the
    /// processor finds a plain way in it only where the bus would take one, with no test of whether it is watched.
    /// A bus has one such copy at most.
    using SlotTable = const MemorySlot* const*;
    void attachSlots(SlotTable* copy) {
        slotsCopy_ = copy;
        updateSlotsCopy();
    }
    void detachSlots() { slotsCopy_ = nullptr; }

    /// The trace context's watchesBus().
    void setWatched(bool watched) {
        watched_ = watched;
        updateSlotsCopy();
    }

    /// read() and write() for a caller that has found no plain way.
    uint8_t readThrough(uint16_t address);
    void writeThrough(uint16_t address, uint8_t value) {
        if (watched_) [[unlikely]] {
            return writeWatched(address, value);
        }
        slots_[address]->write->write(address, value);
    }

    /// Both bytes come from the memory at `address`. No breakpoint applies.
    uint16_t readWord(uint16_t address);

private:
    /// What the slot of the addresses where nothing is mapped shows.
    class Unmapped final : public NativeMemory {
    public:
        explicit Unmapped(TraceContext* trace) : NativeMemory("Unmapped", trace) {}

        uint8_t read(uint32_t) override { return kUnmappedByte; }
        void write(uint32_t address, uint8_t value) override;
    };

    /// What every slot of the table shows a processor while the bus is watched.
    class Watched final : public NativeMemory {
    public:
        Watched(Databus& bus, TraceContext* trace) : NativeMemory("Watched", trace), bus_(bus) {}

        uint8_t read(uint32_t address) override { return bus_.readThrough(address); }
        void write(uint32_t address, uint8_t value) override { bus_.writeThrough(address, value); }

    private:
        Databus& bus_;
    };

    bool isMapped(uint16_t address) const { return slots_[address] != &unmappedSlot_; }
    void updateSlotsCopy();
    uint8_t readWatched(uint16_t address);
    void writeWatched(uint16_t address, uint8_t value);

    TraceContext& trace_;
    /// The trace context's watchesBus(), which the context keeps here for the bus's life, so that an access tests it
    /// without a load of where the context is.
    bool watched_ = false;
    Unmapped unmapped_;
    MemorySlot unmappedSlot_{&unmapped_, &unmapped_};
    /// Apart from the entries, so that finding an address's slot takes one load; and inside the bus, so that it
    /// takes no load of where the table is.
    std::array<const MemorySlot*, kSize> slots_;
    std::unique_ptr<DatabusEntry[]> entries_;
    Watched watchedMemory_;
    MemorySlot watchedSlot_{&watchedMemory_, &watchedMemory_};
    /// Made when the bus is first watched.
    std::unique_ptr<const MemorySlot*[]> watchedSlots_;
    SlotTable* slotsCopy_ = nullptr;
};

}  // namespace zelk
