/*
 * Stores bytes for ranges of addresses, reports accesses to observers and works out the bases that
 * the inline fetch() and store() use. A memory owns its cells or shares those of another through a
 * span, while a redirect has none and passes reads and writes to its target. Setting a write
 * callback takes the direct path away from store(), so that the observer hears of each write.
 */
#include "framework/memory.hpp"

#include <algorithm>

namespace zelk {

// The end is inclusive: 0xE000 to 0xFFFF makes 0x2000 cells. An end below the start makes none.
NativeMemory::NativeMemory(bool writable, std::string_view name, uint32_t start, uint32_t end,
                           std::span<const uint8_t> initial, TraceContext* trace)
    : start_(start),
      writable_(writable),
      trace_(trace),
      end_(end),
      count_(end >= start ? size_t{end} - start + 1 : 0),
      name_(name),
      ownCells_(count_) {
    cells_ = ownCells_;
    std::copy_n(initial.begin(), std::min(initial.size(), count_), cells_.begin());
}

// The write callback is not taken over, so a write through the view tells only the view's own
// observer. Without a source there are no cells and no trace context.
NativeMemory::NativeMemory(NativeMemory* source, const char* name) {
    name_.assign(name ? name : source ? source->getName() : "Unknown");
    if (!source) return;
    cells_ = source->cells_;
    start_ = source->start_;
    end_ = source->end_;
    count_ = source->count_;
    writable_ = source->writable_;
    trace_ = source->trace_;
}

void NativeMemory::describeState(StateArchive& state) {
    state.bytes("Data", cells_);
    // The bus and any views rely on the range, so a stored one can only agree or be wrong.
    state.field("Start", start_, {start_, start_});
    state.field("End", end_, {end_, end_});
}

uint8_t NativeMemory::read(uint32_t address) {
    // An address below the start wraps in hasCell(): 0xCFFF - 0xD000 is 0xFFFFFFFF, which the one
    // comparison rejects.
    return hasCell(address) ? cell(address) : kUnmappedByte;
}

uint16_t NativeMemory::readWord(uint32_t address) {
    // A statement of its own fixes the order of the two reads, which matters where read() is
    // overridden with side effects. Bytes 0x34, 0x12 give 0x1234.
    const uint8_t low = read(address);
    return low | read(address + 1) << 8;
}

void NativeMemory::write(uint32_t address, uint8_t value) {
    // Stored first, so an observer that looks at the cell finds the new value.
    if (hasCell(address)) cell(address) = value;
    notifyWrite(address, value);
}

void NativeMemory::writeIfWritable(uint32_t address, uint8_t value) {
    if (writable_ && hasCell(address)) cell(address) = value;
    notifyWrite(address, value);
}

const char* NativeMemory::getAddressDescription(uint32_t, bool) const {
    return nullptr;
}

void NativeMemory::copyUpper4K(uint32_t address, const NativeMemory& source) {
    constexpr size_t k4K = 0x1000;
    if (source.cells_.size() < 2 * k4K || cells_.size() < address + k4K) return;
    std::ranges::copy(source.cells_.subspan(k4K, k4K), cells_.begin() + address);
}

String NativeMemory::toString() const {
    return String::format("%s[0x%x-0x%x]", getName(), start_, end_);
}

void NativeMemory::updatePlainAccess() {
    // With cells at 0x500000 and a start of 0xD000 the base is 0x4F3000, and address 0xD020 leads
    // to 0x500020.
    const uintptr_t base = reinterpret_cast<uintptr_t>(cells_.data()) - start_;
    plainReadBase_ = plainReads_ ? base : 0;
    plainWriteBase_ = plainWrites_ && !writeCallback_ ? base : 0;
}

PlainMemory::PlainMemory(bool writable, std::string_view name, uint32_t start, uint32_t end,
                         std::span<const uint8_t> initial, TraceContext* trace)
    : NativeMemory(writable, name, start, end, initial, trace) {
    // An empty span may have no data to point at, so it stays on the virtual path.
    plainReads_ = !cells_.empty();
    plainWrites_ = plainReads_ && writable;
    updatePlainAccess();
}

PlainMemory::PlainMemory(NativeMemory* source, const char* name) : NativeMemory(source, name) {
    plainReads_ = !cells_.empty();
    plainWrites_ = plainReads_ && writable_;
    updatePlainAccess();
}

void NativeRedirectMemory::setTarget(const std::shared_ptr<NativeMemory>& target) {
    // Setting the same target again keeps the write callback; a real change drops it.
    if (target == target_) return;
    target_ = target;
    count_ = target ? target->count_ : 0;
    start_ = target ? target->start_ : 0;
    end_ = target ? target->end_ : 0;
    if (target) writable_ = target->writable_;
    writeCallback_ = nullptr;
}

void NativeRedirectMemory::write(uint32_t address, uint8_t value) {
    if (target_) target_->write(address, value);
}

uint8_t ObservedMemory::read(uint32_t address) {
    const uint8_t value = NativeMemory::read(address);
    if (readCallback_ && !trace().isPeeking()) readCallback_->onRead(this, address, value);
    return value;
}

uint16_t ObservedMemory::readWord(uint32_t address) {
    // The base reads both bytes through the virtual read(), so the observer gets two onRead()
    // calls before onReadWord().
    const uint16_t word = NativeMemory::readWord(address);
    if (readCallback_ && !trace().isPeeking()) readCallback_->onReadWord(this, address, word);
    return word;
}

}  // namespace zelk
