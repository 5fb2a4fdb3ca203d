#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "framework/databus.hpp"

namespace zelk {

enum StatusBit : uint8_t {
    kStatusCarry = 0x01,
    kStatusZero = 0x02,
    kStatusInterrupt = 0x04,
    kStatusDecimal = 0x08,
    kStatusBreak = 0x10,  ///< not stored: it exists only in the bytes that BRK and PHP push
    kStatusAlwaysSet = 0x20,
    kStatusOverflow = 0x40,
    kStatusNegative = 0x80,
};

/// One of the two interrupt inputs.
///
/// Its count goes down by one in each cycle that starts with a source pending, until it reaches 0. Nothing but a
/// saved state reads it, so it is not counted cycle by cycle: it is worked out from the cycles clocked since it was
/// last set. The rule that keeps this exact: whatever takes the last source away, or reads or loads the count, first
/// settles it (drop() and settle() do).
struct InterruptInput {
    static constexpr int kCountStart = 3;
    static constexpr uint32_t kRecognitionCycles = 2;
    static constexpr uint32_t kFurthestStamp = 256;

    /// The first source to arrive starts the time that the processor takes to notice. `clocks` is CpuCore::clocks.
    void raise(uint32_t mask, uint32_t cycle, uint32_t clocks) {
        if (!sources) {
            count = kCountStart;
            countedAt = clocks;
            stamp = cycle + kRecognitionCycles;
        }
        sources |= mask;
    }
    /// Takes sources away. Once none is left, the count stays where it is.
    void drop(uint32_t mask, uint32_t clocks) {
        if (sources && !(sources & ~mask)) settle(clocks);
        sources &= ~mask;
    }
    /// Brings the count up to `clocks`.
    void settle(uint32_t clocks) {
        if (sources) {
            const uint32_t passed = clocks - countedAt;
            count = passed < static_cast<uint32_t>(count) ? count - static_cast<int>(passed) : 0;
        }
        countedAt = clocks;
    }
    /// The comparison survives the wrap of the cycle number. A stamp is never more than a few cycles ahead; one that
    /// seems to be is from before the clock started again at 0, and must not hold the interrupt back for minutes.
    bool isDue(uint32_t cycle) const { return sources && stamp - cycle > kFurthestStamp; }

    uint32_t sources = 0;  ///< a bit for each source that is pending
    uint32_t stamp = 0;    ///< the last cycle in which they are not yet noticed
    int count = 0;         ///< as it was at `countedAt`; part of a saved state, and nothing depends on it
    uint32_t countedAt = 0;
};

struct CpuCore;
class MOS6502;

/// One cycle of an instruction. It leaves in `nextStep` which step comes next.
using MicroOp = void (*)(CpuCore&);

/// The step of an instruction boundary, which lies in neither table of steps: the last step of a row leaves it next,
/// and so does a position at step 0. It waits for as long as RDY is low.
extern const MicroOp boundaryStep;

inline constexpr uint32_t kNmiRow = 256;
inline constexpr uint32_t kIrqRow = 257;
inline constexpr uint32_t kMicroOpRows = 258;
inline constexpr uint32_t kMicroOpSteps = 8;

using MicroOpTable = std::array<std::array<MicroOp, kMicroOpSteps>, kMicroOpRows>;

/// All that the micro-operations work on. Every field is as narrow as its hardware, so addresses wrap by themselves.
struct CpuCore {
    static constexpr uint16_t kStackPage = 0x0100;
    static constexpr uint16_t kNmiVector = 0xFFFA;
    static constexpr uint16_t kResetVector = 0xFFFC;
    static constexpr uint16_t kIrqVector = 0xFFFE;

    uint8_t fetch() { return bus->read(pc++); }
    void push(uint8_t value) { bus->write(kStackPage + s--, value); }
    uint8_t pull() { return bus->read(kStackPage + ++s); }

    /// Sets N and Z from a result, and hands it on.
    uint8_t withNZ(uint8_t value) {
        flagZ = value == 0;
        flagN = value & 0x80;
        return value;
    }

    uint8_t status() const {
        return kStatusAlwaysSet | flagN * kStatusNegative | flagV * kStatusOverflow | flagD * kStatusDecimal |
               flagI * kStatusInterrupt | flagZ * kStatusZero | flagC * kStatusCarry;
    }
    void setStatus(uint8_t bits) {
        flagN = bits & kStatusNegative;
        flagV = bits & kStatusOverflow;
        flagD = bits & kStatusDecimal;
        flagI = bits & kStatusInterrupt;
        flagZ = bits & kStatusZero;
        flagC = bits & kStatusCarry;
    }

    // The reasons of the processor's own in `attention`.
    static constexpr uint32_t kIrqAttention = 1;     ///< a source of `irq` is pending
    static constexpr uint32_t kUrgentAttention = 2;  ///< so is one of `nmi`, or `triggerReset` is set
    static constexpr uint32_t kHeldAttention = 4;    ///< RDY is low
    static constexpr uint32_t kPendingAttention = kIrqAttention | kUrgentAttention;
    static constexpr uint32_t kOwnAttention = kPendingAttention | kHeldAttention;

    /// Nothing can be due while no reset is asked for and no interrupt source is pending.
    bool isAnythingPending() const { return attention.load(std::memory_order_relaxed) & kPendingAttention; }
    /// Whether a boundary can start the next instruction at once: nothing else is asked of it, or only an IRQ that I
    /// holds back.
    bool isPlainBoundary() const {
        const uint32_t reasons = attention.load(std::memory_order_relaxed);
        return !reasons || (reasons == kIrqAttention && flagI);
    }
    /// To be called after whatever changes `triggerReset`, `ready` or the sources of `irq` or `nmi`. Only the
    /// processor's thread changes its own bits, so that a change of them is found with a plain load.
    void updateAttention() {
        const uint32_t own = (irq.sources ? kIrqAttention : 0) | (nmi.sources || triggerReset ? kUrgentAttention : 0) |
                             (ready ? 0 : kHeldAttention);
        const uint32_t change = (attention.load(std::memory_order_relaxed) ^ own) & kOwnAttention;
        if (change) attention.fetch_xor(change, std::memory_order_relaxed);
    }

    /// Makes the program counter the address of the instruction in progress. The log shows both where they are.
    void markInstruction() {
        previousPc = opCodePc;
        opCodePc = pc;
    }

    Databus* bus = nullptr;
    /// The bus's table of slots for a processor, which the bus keeps here (Databus::attachSlots()).
    Databus::SlotTable slots = nullptr;
    TraceContext* trace = nullptr;
    MOS6502* processor = nullptr;  ///< whose boundary step this is

    /// The table that the next step is in, which goes with RDY.
    const MicroOpTable& table() const;
    /// The step of that row that comes next, as a saved state has it: 0 at an instruction boundary.
    uint32_t nextOpIndex() const;
    /// Goes on at that step of a row; 0 makes the next cycle a boundary.
    void setPosition(uint32_t row, uint32_t index);
    /// Goes on in another row, at the step that comes next in this one.
    void switchRow(uint32_t row);
    /// The RDY input. The step that comes next moves to the table that goes with it.
    void setReady(bool level);

    uint32_t opCode = 0;                      ///< the row of the micro-operation table that is being run
    const MicroOp* nextStep = &boundaryStep;  ///< its next step, in the table, or the boundary step
    uint32_t cycle = 0;
    bool ready = true;  ///< the RDY input
    /// The cycles clocked so far, by which the interrupt inputs count; it wraps. It is kept apart from `cycle`, so
    /// that a cycle's entry sets the two with plain stores rather than packing them into one.
    uint32_t clocks = 0;

    uint16_t pc = 0;
    uint16_t opCodePc = 0;
    uint16_t previousPc = 0;  ///< that of the instruction before, which warnings show
    uint8_t a = 0;
    uint8_t x = 0;
    uint8_t y = 0;
    uint8_t s = 0;
    bool flagZ = false;
    bool flagN = false;
    bool flagI = false;
    bool flagC = false;
    bool flagV = false;
    bool flagD = false;

    // What an instruction carries from one cycle to the next.
    uint8_t low = 0;
    uint8_t parameter = 0;
    uint16_t high = 0;     ///< a byte, or in the indexed modes that byte times 256
    uint16_t operand = 0;  ///< a byte, or the target of a branch
    uint16_t effectiveAddress = 0;
    bool pageCrossed = false;

    bool triggerReset = false;
    InterruptInput irq{};
    InterruptInput nmi{};
    /// A bit for each reason why a boundary cannot go the plain way: those of the processor's own above (the three
    /// fields before and RDY), and from RunControl::kWatchShift on those of the trace context, which keeps them
    /// there. So a boundary tests them all in one. The rule that keeps it exact: whatever changes one of its own
    /// calls updateAttention() after.
    std::atomic<uint32_t> attention = 0;
    uint16_t nmiVector = kNmiVector;
    uint16_t resetVector = kResetVector;
    uint16_t irqVector = kIrqVector;
};

}  // namespace zelk
