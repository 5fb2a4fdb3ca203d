#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zelk::fuzz {

using Bytes = std::vector<uint8_t>;
using Input = std::span<const uint8_t>;

/// One kind of input from outside.
struct Target {
    std::string_view name;
    void (*run)(Input input);
    /// Sound inputs to start from.
    std::vector<Bytes> (*seeds)();
};

std::vector<Target> imageTargets();
std::vector<Target> machineTargets();
std::vector<Target> hostTargets();

/// A small cartridge of a hardware type, and a disc of two tracks.
Bytes cartridgeImage(uint8_t type);
Bytes bitStreamImage();

inline Bytes bytesOf(std::string_view text) {
    return {text.begin(), text.end()};
}

}  // namespace zelk::fuzz
