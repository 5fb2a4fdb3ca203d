#pragma once

#include <array>
#include <cstdint>

#include "vic/raster.hpp"
#include "vic/registers.hpp"

namespace zelk::vic {

/// The work that has one place in the line.
enum class Duty : uint8_t {
    None,
    StartLine,
    StartFrame,
    StartRow,
    ForgetYExpandCleared,
    AdvanceSprites,
    StartSprites,
    ToggleYExpansion,
    EndRow,
    CheckVerticalBorder,
};

/// Whom the chip holds the bus for. Only the first half of a cycle changes that.
enum class Claim : uint8_t { Unchanged, BadLine, Sprites };

enum class Access : uint8_t { None, Matrix, Graphics, SpritePointer, SpriteData };

/// What happens in a half-cycle, in this order.
struct Slot {
    Duty duty = Duty::None;
    Claim claim = Claim::Unchanged;
    uint8_t claimingSprites = 0;  ///< the bus is held if any of these has its DMA on
    Access access = Access::None;
    uint8_t sprite = 0;
    uint8_t byte = 0;
};

using Schedule = std::array<Slot, kMaxHalfCycles>;

/// The processor may finish up to three writes after the bus is claimed, so the claim comes that much early.
inline constexpr int kBusHandoverCycles = 3;

/// Cycles count from 1. Each sprite has two: its pointer and three bytes of data.
constexpr Schedule makeSchedule(const Geometry& geometry, int firstSpriteCycle) {
    constexpr int kFirstMatrixCycle = 15;
    constexpr int kLastMatrixCycle = 54;
    constexpr struct {
        int cycle;
        Duty duty;
    } kDuties[] = {
        {1, Duty::StartLine},
        {2, Duty::StartFrame},
        {14, Duty::StartRow},
        {15, Duty::ForgetYExpandCleared},
        {16, Duty::AdvanceSprites},
        {55, Duty::StartSprites},
        {56, Duty::ToggleYExpansion},
        {58, Duty::EndRow},
        {63, Duty::CheckVerticalBorder},
    };

    Schedule slots{};
    const auto half = [&](int cycle, int later = 0) -> Slot& {
        return slots[(2 * (cycle - 1) + later) % geometry.halfCycles];
    };

    for (const auto& entry : kDuties) half(entry.cycle).duty = entry.duty;
    for (int cycle = 1; cycle <= geometry.halfCycles / 2; ++cycle) {
        const bool forMatrix = cycle >= kFirstMatrixCycle - kBusHandoverCycles && cycle <= kLastMatrixCycle;
        half(cycle).claim = forMatrix ? Claim::BadLine : Claim::Sprites;
    }
    for (int cycle = kFirstMatrixCycle; cycle <= kLastMatrixCycle; ++cycle) {
        half(cycle, 1).access = Access::Matrix;
        half(cycle + 1).access = Access::Graphics;
    }
    for (uint8_t sprite = 0; sprite < kSprites; ++sprite) {
        const int pointerCycle = firstSpriteCycle + 2 * sprite;
        for (int cycle = pointerCycle - kBusHandoverCycles; cycle <= pointerCycle + 1; ++cycle) {
            half(cycle).claimingSprites |= 1 << sprite;
        }
        for (int later = 0; later < 4; ++later) {
            Slot& slot = half(pointerCycle, later);
            slot.access = later == 0 ? Access::SpritePointer : Access::SpriteData;
            slot.sprite = sprite;
            slot.byte = later == 0 ? 0 : later - 1;
        }
    }
    return slots;
}

inline constexpr Schedule kPalSchedule = makeSchedule(kPal, 58);
inline constexpr Schedule kNtscSchedule = makeSchedule(kNtsc, 59);

}  // namespace zelk::vic
