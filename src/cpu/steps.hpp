#pragma once

#include <type_traits>

#include "cpu/micro_ops.hpp"
#include "cpu/operations.hpp"

// What can happen in one cycle. The rows of the micro-operation table are strung together from these.
namespace zelk::steps {

using namespace operations;

/// Where an instruction goes on after a cycle. A cycle that has gone on by itself gives `Moved`.
enum class Then { Next, SkipOne, Done, Moved };

using Action = Then (*)(CpuCore&);
using Address = uint16_t (*)(const CpuCore&);
/// Takes a byte, and tells where the instruction goes on.
using Decider = Then (*)(CpuCore&, uint8_t);

/// Written as two ways, so that where a decider goes on in its row, that costs one addition to the step in memory.
inline void moveOn(CpuCore& c, Then then) {
    if (then == Then::Done) {
        c.nextStep = &boundaryStep;
    } else {
        c.nextStep += then == Then::SkipOne ? 2 : 1;
    }
}

/// A cycle that writes, which RDY cannot hold up.
template <Action Act>
void always(CpuCore& c) {
    const Then then = Act(c);
    if (then != Then::Moved) moveOn(c, then);
}

/// Any other cycle: it is put off for as long as RDY is low.
template <Action Act>
void whenReady(CpuCore& c) {
    if (c.ready) [[likely]] {
        always<Act>(c);
    }
}

// The latches, and the addresses that they make.

inline constexpr auto kLow = &CpuCore::low;
inline constexpr auto kHigh = &CpuCore::high;
inline constexpr auto kOperand = &CpuCore::operand;
inline constexpr auto kParameter = &CpuCore::parameter;
inline constexpr auto kEffective = &CpuCore::effectiveAddress;

template <auto Latch>
uint16_t at(const CpuCore& c) {
    return c.*Latch;
}

/// The second byte of a pointer, which never leaves the page of the first.
template <auto Latch>
uint16_t after(const CpuCore& c) {
    return (c.*Latch & 0xFF00) | ((c.*Latch + 1) & 0xFF);
}

inline uint16_t highAndLow(const CpuCore& c) {
    return c.high << 8 | c.low;
}

template <auto Latch>
void latch(CpuCore& c, uint8_t value) {
    c.*Latch = value;
}

template <auto Latch>
uint8_t latched(CpuCore& c) {
    return c.*Latch;
}

// The kinds of cycle.

template <Implied Operation, Then After = Then::Next>
Then internal(CpuCore& c) {
    Operation(c);
    return After;
}

/// Hands a byte to a Consumer, which goes on `After`, or to a Decider.
template <auto Take, Then After>
Then take(CpuCore& c, uint8_t value) {
    if constexpr (std::is_same_v<decltype(Take), Decider>) {
        return Take(c, value);
    } else {
        Take(c, value);
        return After;
    }
}

// The rest of a cycle that reads where the byte is not plain to read, out of line, so that the plain way of its
// step keeps nothing for after a call: from a memory with behaviour of its own, or, through the slots that the bus
// shows while it is watched, from the bus.

template <auto Take, Then After>
[[gnu::noinline]] void readFrom(CpuCore& c, NativeMemory* memory, uint16_t address) {
    moveOn(c, take<Take, After>(c, memory->read(address)));
}

/// A read as the bus does it, with the plain cell read at once. Inlined into each step, as its plain way is the
/// point of it. The core's table of slots has no plain way while the bus is watched, so that it needs no test of
/// its own for that.
template <auto Take, Then After>
[[gnu::always_inline]] inline Then readAt(CpuCore& c, uint16_t address) {
    const ReadMemory& memory = c.slots[address]->read;
    if (const uintptr_t base = memory.plainReadBase()) [[likely]] {
        return take<Take, After>(c, *reinterpret_cast<const uint8_t*>(base + address));
    }
    readFrom<Take, After>(c, memory, address);
    return Then::Moved;
}

template <auto Take, Then After = Then::Next>
Then fetch(CpuCore& c) {
    return readAt<Take, After>(c, c.pc++);
}

template <Address From, auto Take, Then After = Then::Next>
Then read(CpuCore& c) {
    return readAt<Take, After>(c, From(c));
}

/// The same for a cycle that writes.
template <Then After>
[[gnu::noinline]] void writeThrough(CpuCore& c, uint16_t address, uint8_t value) {
    c.bus->writeThrough(address, value);
    moveOn(c, After);
}

template <Then After>
[[gnu::always_inline]] inline Then writeAt(CpuCore& c, uint16_t address, uint8_t value) {
    if (const uintptr_t base = c.slots[address]->write->plainWriteBase()) [[likely]] {
        *reinterpret_cast<uint8_t*>(base + address) = value;
        return After;
    }
    writeThrough<After>(c, address, value);
    return Then::Moved;
}

template <Address To, Producer Value, Then After = Then::Next>
Then write(CpuCore& c) {
    const uint16_t address = To(c);
    return writeAt<After>(c, address, Value(c));
}

template <Producer Value, Then After = Then::Next>
Then push(CpuCore& c) {
    const uint8_t value = Value(c);
    return writeAt<After>(c, CpuCore::kStackPage + c.s--, value);
}

template <Consumer Take, Then After = Then::Next>
Then pull(CpuCore& c) {
    ++c.s;
    return readAt<Take, After>(c, CpuCore::kStackPage + c.s);
}

// Indexing.

template <Register Index, auto Latch>
void indexInZeroPage(CpuCore& c) {
    c.*Latch = static_cast<uint8_t>(c.parameter + c.*Index);
}

/// The index goes into the low byte alone; a carry costs another cycle.
template <Register Index>
void takeHighAndIndex(CpuCore& c, uint8_t high) {
    const unsigned sum = c.low + c.*Index;
    c.high = high << 8;
    c.low = sum;
    c.pageCrossed = sum > 0xFF;
    c.effectiveAddress = c.high + c.low;
}

/// Reads the address as it is before that carry. Where there is none, the byte is the operand and goes to `Take`.
template <Consumer Take, Then WithoutCarry, bool KeepsByte>
Then takeUncorrected(CpuCore& c, uint8_t value) {
    if (KeepsByte) c.operand = value;
    if (!c.pageCrossed) {
        Take(c, value);
        return WithoutCarry;
    }
    c.high = (c.high + 0x100) & 0xFF00;
    c.effectiveAddress = c.high + c.low;
    return Then::Next;
}

template <Consumer Take, Then WithoutCarry, bool KeepsByte = true>
Then readUncorrected(CpuCore& c) {
    constexpr Decider kTake = takeUncorrected<Take, WithoutCarry, KeepsByte>;
    return read<at<kEffective>, kTake>(c);
}

template <Consumer Take>
void keepAnd(CpuCore& c, uint8_t value) {
    c.operand = value;
    Take(c, value);
}

// Reading, modifying and writing.

template <Modifier Modify>
uint8_t modified(CpuCore& c) {
    return Modify(c, c.operand);
}

/// Gives the old byte, and leaves the new one in a latch.
template <Modifier Modify, auto New>
uint8_t oldWhileModifying(CpuCore& c) {
    const uint8_t old = c.operand;
    c.*New = Modify(c, old);
    return old;
}

template <Modifier Modify, auto Old, auto New>
void latchBoth(CpuCore& c, uint8_t value) {
    c.*Old = value;
    c.*New = Modify(c, value);
}

inline void writeShaAtOnce(CpuCore& c, uint8_t) {
    c.bus->write(c.effectiveAddress, masked<sax>(c));
}

// Branches and jumps.

template <Flag Condition, bool TakenWhen>
Then decideBranch(CpuCore& c, uint8_t offset) {
    c.parameter = offset;
    return c.*Condition == TakenWhen ? Then::Next : Then::Done;
}

inline Then branchWithinPage(CpuCore& c) {
    c.operand = c.pc + static_cast<int8_t>(c.parameter);
    if ((c.operand ^ c.pc) & 0xFF00) return Then::Next;
    // The chip does not look at its interrupt inputs in this cycle.
    ++c.irq.stamp;
    ++c.nmi.stamp;
    c.pc = c.operand;
    return Then::Done;
}

inline void branchToOtherPage(CpuCore& c) {
    c.pc = c.operand;
}

inline void takeHighAndJump(CpuCore& c, uint8_t high) {
    c.high = high;
    c.pc = highAndLow(c);
}

inline Then readJumpPointer(CpuCore& c) {
    c.effectiveAddress = highAndLow(c);
    return read<at<kEffective>, latch<kLow>>(c);
}

inline void returnFromSubroutine(CpuCore& c) {
    c.pc = highAndLow(c) + 1;
}

inline uint8_t pcHigh(CpuCore& c) {
    return c.pc >> 8;
}

inline uint8_t pcLow(CpuCore& c) {
    return c.pc;
}

// Interrupts.

inline constexpr auto kNmiVector = &CpuCore::nmiVector;
inline constexpr auto kIrqVector = &CpuCore::irqVector;

template <auto Vector>
uint16_t highOf(const CpuCore& c) {
    return c.*Vector + 1;
}

inline void latchReturnAddress(CpuCore& c) {
    c.low = pcLow(c);
    c.high = pcHigh(c);
}

inline void startIrq(CpuCore& c) {
    latchReturnAddress(c);
    ZELK_VERBOSE(*c.trace, Module::Cpu, "Execute IRQ Start A:%02X X:%02X Y:%02X S:%02X IRQ:%02X CPU-C[%d] IRQ-C[%d]",
                 c.a, c.x, c.y, c.s, c.irq.sources, static_cast<int>(c.cycle), static_cast<int>(c.irq.stamp));
}

inline void startNmi(CpuCore& c) {
    latchReturnAddress(c);
    ZELK_VERBOSE(*c.trace, Module::Cpu, "Execute NMI Start A:%02X X:%02X Y:%02X S:%02X", c.a, c.x, c.y, c.s);
}

template <bool IsNmi>
void enterHandler(CpuCore& c, uint8_t high) {
    takeHighAndJump(c, high);
    c.markInstruction();
    c.flagI = true;
    if (IsNmi) {
        c.nmi.drop(~0U, c.clocks);
        c.updateAttention();
    }
    ZELK_VERBOSE(*c.trace, Module::Cpu, "Execute %s Done A:%02X X:%02X Y:%02X S:%02X", IsNmi ? "NMI" : "IRQ", c.a, c.x,
                 c.y, c.s);
}

inline void startBreak(CpuCore& c) {
    ZELK_WARNING(*c.trace, Module::Cpu, "Executing Break");
}

inline Then pushBreakStatus(CpuCore& c) {
    c.push(statusWith<kStatusBreak>(c));
    c.flagI = true;
    return Then::Next;
}

/// An NMI that is pending by now takes the BRK over, however lately it came.
inline Then readBreakVector(CpuCore& c) {
    if (c.nmi.sources) c.switchRow(kNmiRow);
    c.low = c.bus->read(c.nmi.sources ? c.nmiVector : c.irqVector);
    return Then::Next;
}

inline void kil(CpuCore& c) {
    ZELK_ERROR(*c.trace, Module::Cpu, "Executing KILL");
    c.triggerReset = true;
    c.updateAttention();
}

}  // namespace zelk::steps
