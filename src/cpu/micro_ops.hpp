#pragma once

#include <array>
#include <cstdint>

#include "cpu/cpu_core.hpp"

namespace zelk {

inline constexpr uint32_t kNmiRow = 256;
inline constexpr uint32_t kIrqRow = 257;
inline constexpr uint32_t kMicroOpRows = 258;
inline constexpr uint32_t kMicroOpSteps = 8;

using MicroOpTable = std::array<std::array<MicroOp, kMicroOpSteps>, kMicroOpRows>;

/// The steps of each opcode and of the two interrupt sequences; those past the end of a row are null. Step 0 shares
/// its cycle with the opcode fetch, and is null too where it would only go on to step 1, which is nearly everywhere.
extern const MicroOpTable microOpTable;

inline uint32_t CpuCore::nextOpIndex() const {
    return nextStep ? static_cast<uint32_t>(nextStep - microOpTable[opCode].data()) : 0;
}

inline void CpuCore::setPosition(uint32_t row, uint32_t index) {
    opCode = row;
    nextStep = index ? &microOpTable[row][index] : nullptr;
}

inline void CpuCore::switchRow(uint32_t row) {
    setPosition(row, nextOpIndex());
}

}  // namespace zelk
