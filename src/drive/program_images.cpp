/*
 * Copies programs from PRG and T64 images into memory. Both classes keep the file's bytes, list
 * names through nextEntry() until it gives null, and pass the bytes of an entry to inject(), which
 * reports the range it wrote. An entry that cannot be read gives a default result.
 */
#include "drive/program_images.hpp"

#include <algorithm>
#include <utility>

#include "framework/byte_reader.hpp"
#include "framework/databus.hpp"

namespace zelk {
namespace {

constexpr size_t kLoadAddressSize = 2;

namespace tape {

constexpr size_t kDirectorySize = 34;
constexpr size_t kUsedEntries = 36;
constexpr size_t kDirectory = 64;

// Within an entry.
constexpr size_t kStart = 2;
constexpr size_t kEnd = 4;
constexpr size_t kDataOffset = 8;
constexpr size_t kName = 16;
constexpr size_t kNameSize = 16;
constexpr size_t kEntrySize = 32;

constexpr size_t entry(int index) {
    return kDirectory + kEntrySize * index;
}

}  // namespace tape

InjectResult inject(std::span<const uint8_t> program, uint16_t start, NativeMemory& memory) {
    // Wider than 16 bits, so that a program that fills memory to the top can end at $10000 rather
    // than wrap to 0.
    uint32_t address = start;
    for (const uint8_t byte : ByteReader(program).bytes(0, Databus::kSize - start)) memory.write(address++, byte);
    return {start, address, true};
}

}  // namespace

const char* PRG::nextEntry() {
    return std::exchange(listed_, true) ? nullptr : name_.c_str();
}

InjectResult PRG::injectEntry(int, NativeMemory& memory) {
    const ByteReader file(bytes_);
    if (!file.has(0, kLoadAddressSize)) return {};
    // The first two bytes are the load address, low byte first: 01 08 loads at $0801.
    return inject(file.bytes(kLoadAddressSize, file.size()), file.u16le(0), memory);
}

bool T64::hasEntry(int index) const {
    const ByteReader file(bytes_);
    // Many tapes with one program leave the count at 0.
    const int used = std::max<int>(file.u16le(tape::kUsedEntries), 1);
    // Entry 1 starts at 64 + 32 = 96, so the file must hold 128 bytes for it.
    return index < used && file.has(tape::entry(index), tape::kEntrySize);
}

const char* T64::nextEntry() {
    if (!hasEntry(nextIndex_)) return nullptr;
    const auto name = ByteReader(bytes_).bytes(tape::entry(nextIndex_++) + tape::kName, tape::kNameSize);
    entryName_.assign(name.begin(), name.end());
    return entryName_.c_str();
}

InjectResult T64::injectEntry(int index, NativeMemory& memory) {
    const ByteReader file(bytes_);
    if (index < 0 || index >= file.u16le(tape::kDirectorySize)) return {};
    // Set before hasEntry() is asked, so the list moves on even if this entry is missing.
    nextIndex_ = index + 1;
    if (!hasEntry(index)) return {};

    const size_t entry = tape::entry(index);
    const uint16_t start = file.u16le(entry + tape::kStart);
    const uint16_t end = file.u16le(entry + tape::kEnd);
    const uint32_t offset = file.u32le(entry + tape::kDataOffset);
    // One byte is enough, so a tape that was cut short still loads what it holds.
    if (!file.has(offset, end > start ? 1 : 0)) return {};
    // An empty range succeeds without writing, and the subtraction below stays positive.
    if (end <= start) return {start, end, true};
    return inject(file.bytes(offset, end - start), start, memory);
}

}  // namespace zelk
