/*
 * Builds, while compiling, the two tables of steps that run each opcode and the NMI and IRQ
 * sequences, one step to a cycle. An addressing mode supplies the cycles that form an address and
 * the place to find it; templates for each kind of instruction append the cycles that use it,
 * which gives a row. The builder files each row under its opcode in both tables at once, so a step
 * has the same index in either, and changing tables when RDY changes keeps the position. A row has
 * room for step 0 and seven more.
 */
#include "cpu/micro_ops.hpp"

#include <algorithm>
#include <initializer_list>

#include "cpu/opcode_table.hpp"
#include "cpu/steps.hpp"

namespace zelk::steps {

namespace {

constexpr Then kDone = Then::Done;

/// A row of the two tables while it is put together: the one of steps that wait for RDY, and the one for while it is
/// high.
class Row {
public:
    /// Step 0, for the few rows that have one.
    template <Action Act>
    static constexpr Row startingWith() {
        // Step 0 is the same in both tables, and the length stays 1, so the next cycle added still
        // becomes step 1.
        Row row;
        row.steps_[0] = row.readySteps_[0] = always<Act>;
        row.hasStepZero_ = true;
        return row;
    }

    /// These add a cycle: one that waits for RDY, and one that does not.
    template <Action Act>
    constexpr Row then() const {
        return with(whenReady<Act>, always<Act>);
    }
    template <Action Act>
    constexpr Row thenAlways() const {
        // In this code it serves the cycles that write: the 6502 heeds RDY in read cycles only, so
        // a write goes through while RDY is low.
        return with(always<Act>, always<Act>);
    }

    // A cycle without a use for the bus still waits for RDY, like a read.
    constexpr Row thenIdle() const { return then<internal<nop>>(); }
    /// Kept apart from the steps, since whether a function's address is null is no constant for every compiler.
    constexpr bool hasStepZero() const { return hasStepZero_; }
    constexpr const auto& steps() const { return steps_; }
    constexpr const auto& readySteps() const { return readySteps_; }

private:
    // Works on a copy, so a shared beginning such as kFetchLow can be extended in several ways.
    // The length goes up only with the second store, which keeps both tables in line. A ninth step
    // would index past the arrays, which is an error in a constant expression and so stops the
    // build.
    constexpr Row with(MicroOp step, MicroOp readyStep) const {
        Row longer = *this;
        longer.readySteps_[longer.length_] = readyStep;
        longer.steps_[longer.length_++] = step;
        return longer;
    }

    std::array<MicroOp, kMicroOpSteps> steps_{};
    std::array<MicroOp, kMicroOpSteps> readySteps_{};
    // Starts at 1 because slot 0 is left for startingWith; in other rows it stays null.
    size_t length_ = 1;
    bool hasStepZero_ = false;
};

// Addressing modes: the cycles that form an address, and where it is found after them. Which latch holds what is
// part of the format of a saved state, and so are the odd ones out among them.

template <auto Latch>
struct ZeroPageIn {
    // The address needs one cycle, and the latch that receives it is also where it is used from.
    // kCarries tells whether adding an index can leave the high byte wrong for a cycle.
    static constexpr Row kCycles = Row().then<fetch<latch<Latch>>>();
    static constexpr Address kAddress = at<Latch>;
    static constexpr bool kCarries = false;
};
using ZeroPage = ZeroPageIn<kEffective>;
using ZeroPageInParameter = ZeroPageIn<kParameter>;

template <Register Index>
struct ZeroPageIndexed {
    // The sum stays in page 0: $F0 with an index of $20 gives $10, not $110. So there is no carry
    // to put right.
    static constexpr Row kCycles = ZeroPageInParameter::kCycles.then<internal<indexInZeroPage<Index, kEffective>>>();
    static constexpr Address kAddress = at<kEffective>;
    static constexpr bool kCarries = false;
};

constexpr Row kFetchLow = Row().then<fetch<latch<kLow>>>();

struct Absolute {
    static constexpr Row kCycles = kFetchLow.then<fetch<latch<kHigh>>>();
    static constexpr Address kAddress = highAndLow;
    static constexpr bool kCarries = false;
};

template <Register Index>
struct AbsoluteIndexed {
    // The index is added in the cycle that fetches the high byte. $12F0 with an index of $20
    // reaches $1310, and the carry into the high byte costs the 6502 one more cycle, which the
    // users of this mode add.
    static constexpr Row kCycles = kFetchLow.then<fetch<takeHighAndIndex<Index>>>();
    static constexpr Address kAddress = at<kEffective>;
    static constexpr bool kCarries = true;
};

struct IndirectX {
    // The index moves the pointer, not the address it points to. The sum replaces the pointer in
    // kParameter, and the two reads then take the low and the high byte from there.
    static constexpr Row kCycles = ZeroPageInParameter::kCycles.then<internal<indexInZeroPage<kX, kParameter>>>()
                                       .then<read<at<kParameter>, latch<kLow>>>()
                                       .then<read<after<kParameter>, latch<kHigh>>>();
    static constexpr Address kAddress = highAndLow;
    static constexpr bool kCarries = false;
};

template <auto Pointer>
struct IndirectYIn {
    // The index is added to the address that was read from the pointer, so here it can carry. The
    // pointer's latch is a parameter because modifying instructions keep it in kParameter and the
    // others in kOperand.
    static constexpr Row kCycles = ZeroPageIn<Pointer>::kCycles.template then<read<at<Pointer>, latch<kLow>>>()
                                       .template then<read<after<Pointer>, takeHighAndIndex<kY>>>();
    static constexpr Address kAddress = at<kEffective>;
    static constexpr bool kCarries = true;
};
using IndirectY = IndirectYIn<kOperand>;

using ZeroPageX = ZeroPageIndexed<kX>;
using ZeroPageY = ZeroPageIndexed<kY>;
using AbsoluteX = AbsoluteIndexed<kX>;
using AbsoluteY = AbsoluteIndexed<kY>;

// Kinds of instruction: a mode and an operation make a row.

template <Implied Operation>
constexpr Row implied() {
    return Row().then<internal<Operation, kDone>>();
}

template <Consumer Operation>
constexpr Row immediate() {
    return Row().then<fetch<Operation, kDone>>();
}

template <class Mode, Consumer Operation>
constexpr Row reading() {
    // With an index that can carry, the first read bets on no carry and ends the instruction if
    // that holds. LDA $12F0,X takes 4 cycles with X at $05. With X at $20 the first read goes to
    // $1210, and a fifth cycle reads $1310.
    constexpr Row kAddressed = Mode::kCycles;
    if constexpr (Mode::kCarries) {
        constexpr Row kTried = kAddressed.then<readUncorrected<Operation, kDone>>();
        return kTried.then<read<Mode::kAddress, keepAnd<Operation>, kDone>>();
    } else if constexpr (std::same_as<Mode, IndirectX>) {
        return kAddressed.then<read<Mode::kAddress, keepAnd<Operation>, kDone>>();
    } else {
        return kAddressed.then<read<Mode::kAddress, Operation, kDone>>();
    }
}

/// The cycles after which the address is right. An instruction that writes cannot bet on there being no carry.
template <class Mode>
constexpr Row settled() {
    // Where a carry is possible the extra read is made whether there is one or not, so STA $12F0,X
    // takes 5 cycles for any X. Writing at the uncorrected address would damage a byte in the
    // wrong page.
    constexpr Row kAddressed = Mode::kCycles;
    return Mode::kCarries ? kAddressed.then<readUncorrected<ignore, Then::Next>>() : kAddressed;
}

template <class Mode, Producer Value>
constexpr Row storing() {
    return settled<Mode>().template thenAlways<write<Mode::kAddress, Value, kDone>>();
}

/// The two writes of a read-modify-write instruction: the old byte, then the new one.
template <class Mode, Producer Old, Producer New>
constexpr Row writingTwice(const Row& row) {
    // Both writes reach the bus, and a device can react to each of them, so they must not be
    // merged into one.
    const Row first = row.thenAlways<write<Mode::kAddress, Old>>();
    return first.thenAlways<write<Mode::kAddress, New, kDone>>();
}

template <class Mode>
constexpr Row withOperand() {
    return settled<Mode>().template then<read<Mode::kAddress, latch<kOperand>>>();
}

/// The registers change with the second write.
template <class Mode, Modifier Modify>
constexpr Row modifyingLate() {
    // The first write sends the latched byte as it was read, and the operation runs only in the
    // second. A state saved between the two still has the old registers.
    return writingTwice<Mode, latched<kOperand>, modified<Modify>>(withOperand<Mode>());
}

/// The registers change with the first write.
template <class Mode, Modifier Modify, auto New = kOperand>
constexpr Row modifyingEarly() {
    // The new byte waits in the latch New for the second write. With the default it takes the
    // place of the old byte in kOperand.
    return writingTwice<Mode, oldWhileModifying<Modify, New>, latched<New>>(withOperand<Mode>());
}

/// The registers change with the read, and there is only one where the index does not carry.
template <class Mode, Modifier Modify, auto Old = kOperand, auto New = kParameter>
constexpr Row modifyingAtOnce() {
    // One consumer leaves both the old and the new byte in latches, so the two writes have nothing
    // left to work out.
    constexpr Consumer kTake = latchBoth<Modify, Old, New>;
    // False only for the mode whose pointer lies in kParameter, the latch that its old byte goes
    // to.
    constexpr bool kKeepsByte = !std::same_as<Mode, IndirectYIn<kParameter>>;
    Row row = Mode::kCycles;
    // Without a carry the first read already has the right byte, and SkipOne passes over the
    // second: SLO $12F0,X takes 6 cycles, or 7 with a carry.
    if (Mode::kCarries) row = row.then<readUncorrected<kTake, Then::SkipOne, kKeepsByte>>();
    return writingTwice<Mode, latched<Old>, latched<New>>(row.then<read<Mode::kAddress, kTake>>());
}

template <Flag Condition, bool TakenWhen>
constexpr Row branch() {
    // The three steps account for the 6502's timing: 2 cycles for a branch not taken, 3 for one
    // within the page and 4 for one to another page, with the opcode's own cycle counted. The
    // first two steps carry no kDone, since whether the row ends there is decided as they run.
    constexpr Decider kDecide = decideBranch<Condition, TakenWhen>;
    constexpr Row kDecided = Row().then<fetch<kDecide>>();
    return kDecided.then<branchWithinPage>().then<internal<branchToOtherPage, kDone>>();
}

template <Implied Start, auto Vector>
constexpr Row interrupt() {
    // Seven cycles, of which step 0 is the first. The pushes take the return address from kHigh
    // and kLow, and the idle cycle does not fill these, so Start has to.
    constexpr Row kStarted = Row::startingWith<internal<Start>>();
    // The status is pushed with the break bit clear, by which a handler tells an IRQ from a BRK,
    // as the two share a vector.
    constexpr Row kPushed = kStarted.thenIdle()
                                .thenAlways<push<latched<kHigh>>>()
                                .thenAlways<push<latched<kLow>>>()
                                .thenAlways<push<statusWith<0>>>();
    constexpr Row kHalfVector = kPushed.then<read<at<Vector>, latch<kLow>>>();
    return kHalfVector.then<read<highOf<Vector>, enterHandler<Vector == kNmiVector>, kDone>>();
}

/// Fills the table. Most opcodes hold their operation in bits 7-5, 1 and 0, and their mode in bits 4-2.
class TableBuilder {
public:
    // The order of these calls does not matter, because no opcode is added twice.
    constexpr TableBuilder() {
        addArithmetic();
        addLoads();
        addStores();
        addModifying();
        addImplied();
        addBranches();
        addJumps();
        addStack();
        addInterrupts();
        addNops();
    }

    // A count of 0 means a row of null steps, and 2 means that one instruction has overwritten
    // another.
    constexpr bool hasEveryRowOnce() const {
        return std::ranges::all_of(uses_, [](int uses) { return uses == 1; });
    }
    constexpr const MicroOpTable& table() const { return table_; }
    constexpr const MicroOpTable& readyTable() const { return readyTable_; }
    constexpr bool hasStepZero(size_t row) const { return hasStepZero_[row]; }

private:
    // These are combined with a base opcode whose bits 4-2 are clear: 0xA1 | kAbsolute is 0xAD,
    // LDA absolute. Immediate and accumulator share a value, and the low two bits of the base
    // decide which of them it means.
    enum ModeBits : uint8_t {
        kIndirectX = 0x00,
        kZeroPage = 0x04,
        kImmediate = 0x08,
        kAccumulator = 0x08,
        kAbsolute = 0x0C,
        kIndirectY = 0x10,
        kZeroPageIndexed = 0x14,
        kAbsoluteY = 0x18,
        kAbsoluteIndexed = 0x1C,
    };

    // The one place that writes to the tables, so the count in uses_ covers every row.
    constexpr void add(uint32_t opcode, const Row& row) {
        table_[opcode] = row.steps();
        readyTable_[opcode] = row.readySteps();
        hasStepZero_[opcode] = row.hasStepZero();
        ++uses_[opcode];
    }
    constexpr void addEach(std::initializer_list<uint32_t> opcodes, const Row& row) {
        for (const uint32_t opcode : opcodes) add(opcode, row);
    }

    template <Consumer Operation, class ZeroPageMode = ZeroPage>
    constexpr void addDirectReads(uint32_t base) {
        add(base | kZeroPage, reading<ZeroPageMode, Operation>());
        add(base | kAbsolute, reading<Absolute, Operation>());
    }

    // The index is a parameter because LDX and LAX use Y where the others use X.
    template <Consumer Operation, Register Index>
    constexpr void addIndexedReads(uint32_t base) {
        add(base | kZeroPageIndexed, reading<ZeroPageIndexed<Index>, Operation>());
        add(base | kAbsoluteIndexed, reading<AbsoluteIndexed<Index>, Operation>());
    }

    template <Consumer Operation>
    constexpr void addIndirectReads(uint32_t base) {
        add(base | kIndirectX, reading<IndirectX, Operation>());
        add(base | kIndirectY, reading<IndirectY, Operation>());
    }

    // Fills the eight modes that the accumulator's instructions share: from base 0x01 these are
    // 0x09, 0x19, 0x05, 0x0D, 0x15, 0x1D, 0x01 and 0x11.
    template <Consumer Operation>
    constexpr void addAllReads(uint32_t base) {
        add(base | kImmediate, immediate<Operation>());
        add(base | kAbsoluteY, reading<AbsoluteY, Operation>());
        addDirectReads<Operation>(base);
        addIndexedReads<Operation, kX>(base);
        addIndirectReads<Operation>(base);
    }

    // Only the modes that STA, STX, STY and SAX have in common. The rest are added one by one,
    // since at those opcodes the operations differ.
    template <Producer Value, Register Index, class ZeroPageMode = ZeroPage>
    constexpr void addCommonStores(uint32_t base) {
        add(base | kZeroPage, storing<ZeroPageMode, Value>());
        add(base | kZeroPageIndexed, storing<ZeroPageIndexed<Index>, Value>());
        add(base | kAbsolute, storing<Absolute, Value>());
    }

    // The zero-page row comes from the caller: shifts change the registers with the second write
    // there, INC and DEC with the first.
    template <Modifier Modify>
    constexpr void addDocumentedModifier(uint32_t base, const Row& zeroPage) {
        add(base | kZeroPage, zeroPage);
        add(base | kZeroPageIndexed, modifyingEarly<ZeroPageX, Modify>());
        add(base | kAbsolute, modifyingLate<Absolute, Modify>());
        add(base | kAbsoluteIndexed, modifyingLate<AbsoluteX, Modify>());
    }

    template <Modifier Modify>
    constexpr void addShift(uint32_t base) {
        // On the accumulator there is no address and no write, so the row is that of an implied
        // instruction.
        add(base | kAccumulator, implied<modify<kA, Modify>>());
        addDocumentedModifier<Modify>(base, modifyingLate<ZeroPage, Modify>());
    }

    // The defaults fit most of these instructions. The arguments exist for the ones that differ,
    // in the latch of the zero-page mode or in when the absolute mode changes the registers.
    template <Modifier Modify, auto ZeroPageLatch = kOperand>
    constexpr void addUndocumentedModifier(uint32_t base, const Row& absolute = modifyingLate<Absolute, Modify>()) {
        add(base | kZeroPage, modifyingEarly<ZeroPage, Modify, ZeroPageLatch>());
        add(base | kZeroPageIndexed, modifyingEarly<ZeroPageX, Modify>());
        add(base | kAbsolute, absolute);
        add(base | kAbsoluteIndexed, modifyingAtOnce<AbsoluteX, Modify>());
        add(base | kAbsoluteY, modifyingAtOnce<AbsoluteY, Modify>());
        add(base | kIndirectX, modifyingAtOnce<IndirectX, Modify>());
        // The latches are swapped against the other modes: the old byte goes to kParameter and the
        // new one to kOperand.
        add(base | kIndirectY, modifyingAtOnce<IndirectYIn<kParameter>, Modify, kParameter, kOperand>());
    }

    constexpr void addArithmetic() {
        addAllReads<ora>(0x01);
        addAllReads<andA>(0x21);
        addAllReads<eor>(0x41);
        addAllReads<adc>(0x61);
        addAllReads<compare<kA>>(0xC1);
        addAllReads<sbc>(0xE1);
        addDirectReads<bit, ZeroPageInParameter>(0x20);
        // The immediate forms of CPY and CPX have mode bits of 0, not kImmediate, so they are
        // added by their full opcode.
        add(0xC0, immediate<compare<kY>>());
        addDirectReads<compare<kY>, ZeroPageInParameter>(0xC0);
        add(0xE0, immediate<compare<kX>>());
        addDirectReads<compare<kX>, ZeroPageInParameter>(0xE0);

        addEach({0x0B, 0x2B}, immediate<anc>());
        add(0x4B, immediate<asr>());
        add(0x6B, immediate<arr>());
        add(0x8B, immediate<ane>());
        add(0xCB, immediate<sbx>());
        // Does the same as the documented 0xE9, which addAllReads adds from base 0xE1.
        add(0xEB, immediate<sbc>());
    }

    constexpr void addLoads() {
        add(0xA0, immediate<load<kY>>());
        addDirectReads<load<kY>, ZeroPageInParameter>(0xA0);
        addIndexedReads<load<kY>, kX>(0xA0);
        addAllReads<load<kA>>(0xA1);
        add(0xA2, immediate<load<kX>>());
        addDirectReads<load<kX>>(0xA2);
        addIndexedReads<load<kX>, kY>(0xA2);

        addDirectReads<lax>(0xA3);
        addIndexedReads<lax, kY>(0xA3);
        addIndirectReads<lax>(0xA3);
        // LAX takes its modes piece by piece because two places in its column belong to operations
        // of their own, here and at 0xBB.
        add(0xAB, immediate<lxa>());
        add(0xBB, reading<AbsoluteY, las>());
    }

    constexpr void addStores() {
        addCommonStores<valueOf<kY>, kX, ZeroPageInParameter>(0x80);
        addCommonStores<valueOf<kA>, kX>(0x81);
        add(0x81, storing<IndirectX, valueOf<kA>>());
        add(0x91, storing<IndirectY, valueOf<kA>>());
        add(0x99, storing<AbsoluteY, valueOf<kA>>());
        add(0x9D, storing<AbsoluteX, valueOf<kA>>());
        addCommonStores<valueOf<kX>, kY>(0x82);

        addCommonStores<sax, kY>(0x83);
        add(0x83, storing<IndirectX, sax>());
        add(0x93, reading<IndirectY, writeShaAtOnce>());
        add(0x9B, storing<AbsoluteY, shs>());
        add(0x9C, storing<AbsoluteX, masked<valueOf<kY>>>());
        add(0x9E, storing<AbsoluteX, masked<valueOf<kX>>>());
        add(0x9F, storing<AbsoluteY, sha>());
    }

    constexpr void addModifying() {
        addShift<asl>(0x02);
        addShift<rol>(0x22);
        addShift<lsr>(0x42);
        addShift<ror>(0x62);
        addDocumentedModifier<dec>(0xC2, modifyingEarly<ZeroPage, dec>());
        addDocumentedModifier<inc>(0xE2, modifyingEarly<ZeroPage, inc>());

        addUndocumentedModifier<slo>(0x03);
        addUndocumentedModifier<rla>(0x23, modifyingEarly<Absolute, rla>());
        addUndocumentedModifier<sre>(0x43, modifyingEarly<Absolute, sre>());
        addUndocumentedModifier<rra>(0x63);
        addUndocumentedModifier<dcp, kParameter>(0xC3);
        addUndocumentedModifier<isb, kParameter>(0xE3);
    }

    constexpr void addImplied() {
        add(0x18, implied<setFlag<&CpuCore::flagC, false>>());
        add(0x38, implied<setFlag<&CpuCore::flagC, true>>());
        add(0x58, implied<setFlag<&CpuCore::flagI, false>>());
        add(0x78, implied<setFlag<&CpuCore::flagI, true>>());
        add(0xB8, implied<setFlag<&CpuCore::flagV, false>>());
        add(0xD8, implied<setFlag<&CpuCore::flagD, false>>());
        add(0xF8, implied<setFlag<&CpuCore::flagD, true>>());
        add(0xAA, implied<transfer<kA, kX>>());
        add(0xA8, implied<transfer<kA, kY>>());
        add(0x8A, implied<transfer<kX, kA>>());
        add(0x98, implied<transfer<kY, kA>>());
        add(0xBA, implied<transfer<kS, kX>>());
        // TXS leaves N and Z alone, unlike the other transfers, so it has its own operation.
        add(0x9A, implied<txs>());
        add(0xE8, implied<modify<kX, inc>>());
        add(0xC8, implied<modify<kY, inc>>());
        add(0xCA, implied<modify<kX, dec>>());
        add(0x88, implied<modify<kY, dec>>());
    }

    constexpr void addBranches() {
        // The second argument is the value of the flag at which the branch is taken, and bit 5 of
        // the opcode has the same value: 0x10 is BPL, taken with N clear, and 0x30 is BMI.
        add(0x10, branch<&CpuCore::flagN, false>());
        add(0x30, branch<&CpuCore::flagN, true>());
        add(0x50, branch<&CpuCore::flagV, false>());
        add(0x70, branch<&CpuCore::flagV, true>());
        add(0x90, branch<&CpuCore::flagC, false>());
        add(0xB0, branch<&CpuCore::flagC, true>());
        add(0xD0, branch<&CpuCore::flagZ, false>());
        add(0xF0, branch<&CpuCore::flagZ, true>());
    }

    constexpr void addJumps() {
        add(opcodes::kJmpAbsolute, kFetchLow.then<fetch<takeHighAndJump, kDone>>());
        // The first two cycles fetch the pointer and the next two read the target through it.
        add(0x6C, Absolute::kCycles.then<readJumpPointer>().then<read<after<kEffective>, takeHighAndJump, kDone>>());
        // The pushes come between the fetches of the two address bytes, so the address pushed is
        // that of the last byte: JSR at $1000 pushes $1002. RTS makes up for it by going on one
        // further, at $1003.
        add(opcodes::kJsr, kFetchLow.thenIdle()
                               .thenAlways<push<pcHigh>>()
                               .thenAlways<push<pcLow>>()
                               .then<fetch<takeHighAndJump, kDone>>());

        constexpr Row kReturning = Row().then<fetch<ignore>>().thenIdle();
        add(opcodes::kRts, kReturning.then<pull<latch<kLow>>>()
                               .then<pull<latch<kHigh>>>()
                               .then<internal<returnFromSubroutine, kDone>>());
        // The status comes off the stack first, since an interrupt pushes it last. The address is
        // used as it is, so RTI needs no closing cycle like that of RTS.
        add(opcodes::kRti,
            kReturning.then<pull<loadStatus>>().then<pull<latch<kLow>>>().then<pull<takeHighAndJump, kDone>>());
    }

    constexpr void addStack() {
        // Reads at the program counter without moving it. These instructions are one byte long, so
        // a fetch here would step over the next opcode.
        constexpr Row kLookAhead = Row().then<read<at<&CpuCore::pc>, ignore>>();
        add(0x48, kLookAhead.thenAlways<push<valueOf<kA>, kDone>>());
        // PHP pushes the break bit set, as BRK does; the flag is not kept in the processor.
        add(0x08, kLookAhead.thenAlways<push<statusWith<kStatusBreak>, kDone>>());
        add(0x68, kLookAhead.thenIdle().then<pull<load<kA>, kDone>>());
        add(0x28, kLookAhead.thenIdle().then<pull<loadStatus, kDone>>());
    }

    constexpr void addInterrupts() {
        add(kNmiRow, interrupt<startNmi, kNmiVector>());
        add(kIrqRow, interrupt<startIrq, kIrqVector>());
        // The ignored fetch moves past the byte after the opcode, so BRK at $1000 pushes $1002 as
        // its return address.
        add(opcodes::kBrk, Row::startingWith<internal<startBreak>>()
                               .then<fetch<ignore>>()
                               .thenAlways<push<pcHigh>>()
                               .thenAlways<push<pcLow>>()
                               .thenAlways<pushBreakStatus>()
                               .then<readBreakVector>()
                               .then<read<highOf<kIrqVector>, takeHighAndJump, kDone>>());
        addEach({0x02, 0x12, 0x22, 0x32, 0x42, 0x52, 0x62, 0x72, 0x92, 0xB2, 0xD2, 0xF2},
                Row::startingWith<internal<kil, kDone>>());
    }

    constexpr void addNops() {
        addEach({0xEA, 0x1A, 0x3A, 0x5A, 0x7A, 0xDA, 0xFA}, implied<nop>());
        // The operand has to be fetched although nothing uses it, or it would be run as the next
        // opcode.
        addEach({0x80, 0x82, 0x89, 0xC2, 0xE2}, immediate<ignore>());
        addEach({0x04, 0x44, 0x64}, ZeroPageInParameter::kCycles.then<internal<nop, kDone>>());
        addEach({0x14, 0x34, 0x54, 0x74, 0xD4, 0xF4}, ZeroPageX::kCycles.then<internal<nop, kDone>>());
        add(0x0C, reading<Absolute, ignore>());
        // Built as real reads, so these touch the bus at their address and take a cycle more when
        // the index carries.
        addEach({0x1C, 0x3C, 0x5C, 0x7C, 0xDC, 0xFC}, reading<AbsoluteX, ignore>());
    }

    MicroOpTable table_{};
    MicroOpTable readyTable_{};
    std::array<int, kMicroOpRows> uses_{};
    std::array<bool, kMicroOpRows> hasStepZero_{};
};

constexpr TableBuilder kBuilt;
// A missing or doubled opcode stops the build here, rather than leaving a null step to be called
// at run time.
static_assert(kBuilt.hasEveryRowOnce());

}  // namespace

}  // namespace zelk::steps

// constinit guarantees that the tables are complete before any code runs, so other static objects
// can use them while they are being set up.
constinit const zelk::MicroOpTable zelk::microOpTable = steps::kBuilt.table();
constinit const zelk::MicroOpTable zelk::readyOpTable = steps::kBuilt.readyTable();
// Where to go on once an opcode has been fetched with RDY high: 0xA9 gives step 1 of its row in
// readyOpTable. Rows that have a step 0, those of BRK and the KIL opcodes, give null, and whoever
// uses this has to test for it.
constinit const std::array<const zelk::MicroOp*, 256> zelk::readyStepsAfterFetch = [] {
    std::array<const zelk::MicroOp*, 256> after{};
    for (size_t opcode = 0; opcode < after.size(); ++opcode) {
        if (!zelk::steps::kBuilt.hasStepZero(opcode)) after[opcode] = &zelk::readyOpTable[opcode][1];
    }
    return after;
}();
