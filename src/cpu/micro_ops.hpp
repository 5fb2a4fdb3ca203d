#pragma once

#include <array>
#include <cstdint>

#include "cpu/cpu_core.hpp"

namespace zelk {

/// One cycle of an instruction. It leaves in `nextOpIndex` which step comes next.
using MicroOp = void (*)(CpuCore&);

inline constexpr uint32_t kNmiRow = 256;
inline constexpr uint32_t kIrqRow = 257;
inline constexpr uint32_t kMicroOpRows = 258;
inline constexpr uint32_t kMicroOpSteps = 8;

using MicroOpTable = std::array<std::array<MicroOp, kMicroOpSteps>, kMicroOpRows>;

/// The steps of each opcode and of the two interrupt sequences; those past the end of a row are null. Step 0 shares
/// its cycle with the opcode fetch, and is null too where it would only go on to step 1, which is nearly everywhere.
extern const MicroOpTable microOpTable;

}  // namespace zelk
