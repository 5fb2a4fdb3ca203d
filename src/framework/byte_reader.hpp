#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace zelk {

/// How every parser reads a file from outside. No offset or length, however wild, reaches past the bytes: what
/// lies outside reads as 0, and has() tells whether it is really there.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t size() const { return bytes_.size(); }
    bool has(uint64_t offset, uint64_t count) const { return offset <= size() && count <= size() - offset; }

    uint8_t u8(uint64_t offset) const { return offset < size() ? bytes_[offset] : 0; }
    uint16_t u16le(uint64_t offset) const { return u8(offset) | u8(offset + 1) << 8; }
    uint16_t u16be(uint64_t offset) const { return u8(offset) << 8 | u8(offset + 1); }
    uint32_t u32le(uint64_t offset) const { return u16le(offset) | uint32_t{u16le(offset + 2)} << 16; }
    uint32_t u32be(uint64_t offset) const { return uint32_t{u16be(offset)} << 16 | u16be(offset + 2); }

    /// As many of the `count` bytes at `offset` as there are.
    std::span<const uint8_t> bytes(uint64_t offset, uint64_t count) const {
        if (offset >= size()) return {};
        return bytes_.subspan(offset, std::min<uint64_t>(count, size() - offset));
    }

private:
    std::span<const uint8_t> bytes_;
};

}  // namespace zelk
