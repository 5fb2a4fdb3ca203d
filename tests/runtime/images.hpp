#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

// The smallest image of each kind that a front end mounts.
namespace zelk::test {

using Bytes = std::vector<uint8_t>;

inline void place(Bytes& image, size_t offset, const auto& bytes) {
    image.resize(std::max(image.size(), offset + bytes.size()));
    std::ranges::copy(bytes, image.begin() + static_cast<ptrdiff_t>(offset));
}

inline Bytes blankD64() {
    return Bytes(174'848);
}

/// A tape with one entry, which holds a PRG file's program.
inline Bytes tapeOf(const Bytes& prg, std::string_view name) {
    constexpr uint8_t kDataOffset = 96;
    const size_t end = prg[0] + 256U * prg[1] + prg.size() - 2;
    Bytes image;
    place(image, 34, Bytes{1, 0, 1, 0});
    place(image, 64, Bytes{1, 0x82, prg[0], prg[1], uint8_t(end), uint8_t(end >> 8), 0, 0, kDataOffset});
    place(image, 80, name);
    place(image, kDataOffset, Bytes(prg.begin() + 2, prg.end()));
    return image;
}

/// An 8 KB cartridge whose chip at $8000 begins with `code`. Type 19 has a bank register at $DE00.
inline Bytes cartridgeOf(const Bytes& code, uint8_t type = 0) {
    Bytes image(0x50 + 0x2000);
    place(image, 0, std::string_view("C64 CARTRIDGE   "));
    place(image, 0x10, Bytes{0, 0, 0, 0x40, 1, 0, 0, type, 0, 1});
    place(image, 0x40, Bytes{'C', 'H', 'I', 'P', 0, 0, 0x20, 0x10, 0, 0, 0, 0, 0x80, 0, 0x20, 0});
    place(image, 0x50, code);
    return image;
}

}  // namespace zelk::test
