#pragma once

#include "framework/memory.hpp"

namespace zelk {

/// A memory as it appears again where the high address lines are not decoded. It starts at 0, its size is a power
/// of two, and it outlives its mirror.
class MirroredMemory final : public NativeMemory {
public:
    explicit MirroredMemory(NativeMemory& target) : NativeMemory(&target, nullptr), target_(target) {}

    uint8_t read(uint32_t address) override { return target_.read(address & getEnd()); }
    void write(uint32_t address, uint8_t value) override { target_.write(address & getEnd(), value); }

private:
    NativeMemory& target_;
};

}  // namespace zelk
