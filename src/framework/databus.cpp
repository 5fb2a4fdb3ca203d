/*
 * Routes each access to the memory in its address's slot, and adds tracing and breakpoints while
 * the bus is watched. slots_ holds the real mapping throughout; a processor's attached table is
 * switched between it and a second table whose slots all lead back to the bus. That way ends in
 * readWatched() or writeWatched(), which use slots_ and so do not loop.
 */
#include "framework/databus.hpp"

#include <algorithm>

namespace zelk {

Databus::Databus(TraceContext* trace)
    : trace_(*trace),
      unmapped_(trace),
      entries_(std::make_unique<DatabusEntry[]>(kSize)),
      watchedMemory_(*this, trace) {
    slots_.fill(&unmappedSlot_);
    // Comes last, so that the context gets a bus whose table is already filled.
    trace_.attachBus(this);
}

Databus::~Databus() {
    trace_.detachBus(this);
}

void Databus::updateSlotsCopy() {
    // Built once and then kept, so turning watching on again only swaps a pointer.
    if (watched_ && !watchedSlots_) {
        watchedSlots_ = std::make_unique<const MemorySlot*[]>(kSize);
        std::fill_n(watchedSlots_.get(), kSize, &watchedSlot_);
    }
    if (slotsCopy_) *slotsCopy_ = watched_ ? watchedSlots_.get() : slots_.data();
}

void Databus::Unmapped::write(uint32_t address, uint8_t value) {
    // Serves the unwatched ways only. writeWatched() gives its own warning and returns before it
    // reaches this memory, so a write is not reported twice.
    ZELK_WARNING(trace(), Module::Memory, "Invalid address for writing $%04X=$%02X", address, value);
}

void Databus::map(uint16_t first, uint16_t last, MemorySlot* slot) {
    // An int, because a 16-bit counter would wrap from 0xFFFF to 0 and never pass a last address
    // of 0xFFFF.
    for (int address = first; address <= last; ++address) {
        slots_[address] = slot ? slot : &unmappedSlot_;
        // Mapping drops the old comments, so set comments after the range is mapped.
        entries_[address].comment_.reset();
    }
}

DatabusEntry* Databus::getEntry(uint16_t address) const {
    return isMapped(address) ? &entries_[address] : nullptr;
}

NativeMemory* Databus::getReadMemory(uint16_t address) const {
    return isMapped(address) ? slots_[address]->read : nullptr;
}

NativeMemory* Databus::getWriteMemory(uint16_t address) const {
    return isMapped(address) ? slots_[address]->write : nullptr;
}

uint8_t Databus::readThrough(uint16_t address) {
    return watched_ ? readWatched(address) : slots_[address]->read->read(address);
}

uint8_t Databus::readWatched(uint16_t address) {
    // Leaves before the trace and the breakpoint, so neither applies to an unmapped address.
    if (!isMapped(address)) return kUnmappedByte;
    const uint8_t value = slots_[address]->read->fetch(address);
    if (trace_.isOn(Module::Memory, TraceLevel::Debug)) {
        if (const char* comment = entries_[address].getComment()) {
            trace_.logVerbose(Module::Memory, "Read $%04X=$%02X %s", address, value, comment);
        } else {
            trace_.logDebug(Module::Memory, "Read $%04X=$%02X", address, value);
        }
    }
    // The read has already happened, with its side effects, and its value is still returned.
    // Peeking does not pause the machine.
    if (trace_.getBreakpoint(Breakpoint::Read, address) && !trace_.isPeeking()) trace_.setPaused(true, "MemoryRead");
    return value;
}

void Databus::writeWatched(uint16_t address, uint8_t value) {
    const bool mapped = isMapped(address);
    // An unmapped address takes this branch with a fixed text, and is then warned of below.
    if (const char* comment = mapped ? entries_[address].getComment() : "Invalid address") {
        ZELK_DEBUG(trace_, Module::Memory, "Write $%04X=$%02X %s", address, value, comment);
    } else {
        ZELK_DEBUG(trace_, Module::Memory, "Write $%04X=$%02X", address, value);
    }
    if (!mapped) {
        ZELK_WARNING(trace_, Module::Memory, "Invalid address for writing $%04X=$%02X", address, value);
        return;
    }
    slots_[address]->write->store(address, value);
    if (trace_.getBreakpoint(Breakpoint::Write, address)) trace_.setPaused(true, "MemoryWrite");
}

uint16_t Databus::readWord(uint16_t address) {
    if (!isMapped(address)) return kUnmappedByte << 8 | kUnmappedByte;
    // Asks one memory for both bytes, even where the next address belongs to another slot.
    const uint16_t word = slots_[address]->read->readWord(address);
    if (const char* comment = entries_[address].getComment()) {
        ZELK_DEBUG(trace_, Module::Memory, "Read $%04X=$%04X %s", address, word, comment);
    }
    return word;
}

}  // namespace zelk
