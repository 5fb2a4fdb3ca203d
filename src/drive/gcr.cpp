/*
 * Looks up a five-bit code for each nibble, gathers four bytes as 40 bits and writes those out
 * highest byte first.
 */
#include "drive/gcr.hpp"

#include "framework/byte_reader.hpp"

namespace zelk {

void gcrEncode(std::span<uint8_t> output, std::span<const uint8_t> input) {
    constexpr std::array<uint8_t, 16> kCodes = {0x0A, 0x0B, 0x12, 0x13, 0x0E, 0x0F, 0x16, 0x17,
                                                0x09, 0x19, 0x1A, 0x1B, 0x0D, 0x1D, 0x1E, 0x15};
    const ByteReader reader(input);
    size_t written = 0;
    for (size_t offset = 0; offset < input.size(); offset += 4) {
        const uint32_t nibbles = reader.u32be(offset);
        uint64_t bits = 0;
        // The highest nibble goes in first: four zero bytes give eight codes 01010, written as 52
        // 94 A5 29 4A.
        for (int shift = 28; shift >= 0; shift -= 4) bits = bits << 5 | kCodes[nibbles >> shift & 15];
        for (int shift = 32; shift >= 0; shift -= 8) output[written++] = static_cast<uint8_t>(bits >> shift);
    }
}

}  // namespace zelk
