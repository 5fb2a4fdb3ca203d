#pragma once

#include <array>
#include <cstdint>

#include "cpu/cpu_core.hpp"

namespace zelk {

/// The steps of each opcode and of the two interrupt sequences; those past the end of a row are null. Step 0 shares
/// its cycle with the opcode fetch, and is null too where it would only go on to step 1, which is nearly everywhere.
/// This is the table for while RDY is low, whose steps that do not write wait for it.
extern const MicroOpTable microOpTable;
/// The same rows for while RDY is high, in which no step waits for it. The next step of a processor always lies in
/// the table of its RDY input as it is: whatever sets the step or changes RDY keeps it there (setPosition() and
/// setReady() do, and the steps go on within their row).
extern const MicroOpTable readyOpTable;
/// For each opcode, the step of readyOpTable that follows its fetch; null where its row has a step 0.
extern const std::array<const MicroOp*, 256> readyStepsAfterFetch;

inline const MicroOpTable& CpuCore::table() const {
    return ready ? readyOpTable : microOpTable;
}

inline uint32_t CpuCore::nextOpIndex() const {
    return nextStep != &boundaryStep ? static_cast<uint32_t>(nextStep - table()[opCode].data()) : 0;
}

inline void CpuCore::setPosition(uint32_t row, uint32_t index) {
    opCode = row;
    nextStep = index ? &table()[row][index] : &boundaryStep;
}

inline void CpuCore::setReady(bool level) {
    const uint32_t index = nextOpIndex();
    ready = level;
    updateAttention();
    setPosition(opCode, index);
}

inline void CpuCore::switchRow(uint32_t row) {
    setPosition(row, nextOpIndex());
}

}  // namespace zelk
