/*
 * Runs short 6502 programs on a bare machine and checks the program counter, registers, memory,
 * cycle counts and log lines that result. A test loads bytes with start, then moves on by whole
 * instructions or interrupt sequences with step and walk, or by single cycles with run, which lets
 * it change a line in the middle of an instruction. Expected values therefore depend on the exact
 * cycle of each call. The second fixture adds breakpoints and answers each stop from a list.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/bare_machine.hpp"

namespace zelk::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr uint16_t kStart = 0xC000;
constexpr uint16_t kIrqHandler = 0x8000;
constexpr uint16_t kNmiHandler = 0x9000;
constexpr uint8_t kNop = 0xEA;

/// Memory is full of NOPs, and both handlers return at once.
class Processor : public testing::Test, public BareMachine {
protected:
    Processor() {
        std::ranges::fill(ram.cells(), kNop);
        put(kIrqHandler, {0x40});
        put(kNmiHandler, {0x40});
        putWord(CpuCore::kIrqVector, kIrqHandler);
        putWord(CpuCore::kNmiVector, kNmiHandler);
    }

    /// The program counter after each of the next instructions or interrupt sequences.
    std::vector<int> walk(int count) {
        std::vector<int> addresses;
        while (count-- > 0) {
            step();
            addresses.push_back(core.pc);
        }
        return addresses;
    }

    LogCapture log{trace};
};

TEST_F(Processor, ASoftResetWaitsForTheBoundaryAndAHardOneDoesNot) {
    start(kStart, {0x78, 0xA2, 0x81, 0x9A, 0xFE, 0x00, 0x20});  // SEI, LDX #$81, TXS, INC $2000,X
    // SEI, LDX and TXS take 2 cycles each, so 8 cycles end two cycles into the 7 of INC. The soft
    // reset lets the other 5 run, and $2081 goes from $EA to $EB.
    run(8);
    cpu.reset(false);
    EXPECT_EQ(step(), 5);
    EXPECT_EQ(ram.cell(0x2081), kNop + 1);
    EXPECT_EQ(step(), 1);
    EXPECT_THAT(log.take(), ElementsAre("W Execute Reset"));
    EXPECT_EQ(std::tuple(core.pc, core.x, core.s, core.status()), std::tuple(kStart, 0x81, 0, 0xA0));

    run(8);
    cpu.reset(true);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(ram.cell(0x2081), kNop + 1);
    EXPECT_EQ(std::tuple(core.pc, core.x, core.s, core.status()), std::tuple(kStart, 0, 0, 0x20));
}

TEST_F(Processor, KilResetsAndResetWinsOverNmiWhichWinsOverIrq) {
    // Alone, with nothing else pending.
    start(kStart, {kNop, 0x02, kNop});
    EXPECT_THAT(walk(4), ElementsAre(kStart + 1, kStart + 2, kStart, kStart + 1));
    EXPECT_THAT(log.take(), ElementsAre("E Executing KILL", "W Execute Reset"));

    start(kStart, {kNop, 0x02});
    // Two cycles for the NOP and one for KIL, which leaves the reset pending at a boundary. Moving
    // the clock by 10 puts both interrupts past their delay, so only priority decides the order.
    // Both outlast the reset, and the IRQ waits for the RTI of the NMI handler.
    run(3);
    cpu.setIRQ(1, "Test");
    cpu.setNMI(1, "Test");
    cycle += 10;
    EXPECT_THAT(walk(4), ElementsAre(kStart, kNmiHandler, kStart, kIrqHandler));
    EXPECT_THAT(log.take(), ElementsAre("E Executing KILL", "W Execute Reset"));
}

TEST_F(Processor, AnInterruptIsServedOnceTwoCyclesHavePassed) {
    struct Case {
        std::vector<uint8_t> program;
        int raisedAfter;  ///< cycles
        int returnAddress;
    };
    // LDA takes 4 cycles. Raised after 2 of them, the interrupt has its two cycles by the end and
    // returns to $C003; raised after 3, it lets one more NOP run and returns to $C004. The last
    // branch crosses a page, from $C002 back to $BFF2, and takes 4 cycles.
    const Case cases[] = {
        {{0xAD, 0x00, 0x20}, 2, 0xC003}, {{0xAD, 0x00, 0x20}, 3, 0xC004}, {{0x4C, 0x10, 0xC0}, 1, 0xC010},
        {{0xD0, 0x0E}, 1, 0xC011},  // a taken branch within its page costs another cycle
        {{0xD0, 0xF0}, 2, 0xBFF2},
    };
    for (const uint32_t firstCycle : {100U, 0x7FFFFFFDU, 0xFFFFFFFDU}) {
        for (const auto raise : {&MOS6502::setIRQ, &MOS6502::setNMI}) {
            for (const Case& c : cases) {
                start(kStart, c.program);
                cycle = firstCycle;
                run(c.raisedAfter);
                (cpu.*raise)(1, "Test");
                for (int i = 0; i < 5 && !core.flagI; ++i) step();
                EXPECT_EQ(core.opCodePc, raise == &MOS6502::setIRQ ? kIrqHandler : kNmiHandler);
                // S starts at 0, so the high byte of the return address goes to $0100 and the low
                // byte, after S wraps, to $01FF.
                EXPECT_EQ(ram.cell(0x100) << 8 | ram.cell(0x1FF), c.returnAddress) << firstCycle;
            }
        }
    }
}

TEST_F(Processor, APendingInterruptOutlastsARestartOfTheClock) {
    start(kStart, {});
    cycle = 5'000'000;
    step();
    cpu.setNMI(1, "Test");
    cycle = 0;
    EXPECT_THAT(walk(1), ElementsAre(kNmiHandler));
}

TEST_F(Processor, IrqIsALevelThatAnySourceHolds) {
    start(kStart, {0x78, kNop, 0x58});  // SEI, NOP, CLI
    step();
    cpu.setIRQ(1, "First");
    EXPECT_THAT(walk(2), ElementsAre(0xC002, 0xC003));
    cpu.setIRQ(2, "Second");  // does not start the delay again
    cpu.clearIRQ(1, "First");
    EXPECT_THAT(walk(3), ElementsAre(kIrqHandler, 0xC003, kIrqHandler));
    cpu.clearIRQ(2, "Second");
    EXPECT_THAT(walk(2), ElementsAre(0xC003, 0xC004));
}

TEST_F(Processor, NmiIsAnEdge) {
    start(kStart, {0x78});
    cpu.setNMI(1, "Test");
    EXPECT_THAT(walk(4), ElementsAre(0xC001, kNmiHandler, 0xC001, 0xC002));
    cpu.setNMI(1, "Test");
    EXPECT_THAT(walk(2), ElementsAre(0xC003, kNmiHandler));
}

TEST_F(Processor, ASavedInterruptCountGoesDownInEachCycleThatStartsWithASourcePending) {
    // Saves the state once before running and again after each cycle, with both counts packed in
    // one number: 13 is an IRQ count of 1 and an NMI count of 3.
    const auto counts = [this](int cycles) {
        std::vector<int> seen;
        for (int round = 0; round <= cycles; ++round) {
            if (round) run(1);
            ConfigurationMap state;
            cpu.saveState(&state);
            int irq = -1;
            int nmi = -1;
            state.getInt("TriggerIRQCount", irq);
            state.getInt("TriggerNMICount", nmi);
            seen.push_back(irq * 10 + nmi);
        }
        return seen;
    };
    start(kStart, {0x78});  // SEI
    step();
    cpu.setIRQ(1, "First");
    EXPECT_THAT(counts(4), ElementsAre(30, 20, 10, 0, 0));
    cpu.setIRQ(2, "Second");  // the count goes on
    cpu.clearIRQ(1, "First");
    EXPECT_THAT(counts(1), ElementsAre(0, 0));
    cpu.clearIRQ(2, "Second");
    cpu.setIRQ(1, "First");
    run(1);
    cpu.clearIRQ(1, "First");  // it stops where it is
    EXPECT_THAT(counts(3), ElementsAre(20, 20, 20, 20));
    set({{"TriggerIRQ", 4}, {"TriggerIRQCount", 3}});
    EXPECT_THAT(counts(2), ElementsAre(30, 20, 10));
    cpu.clearIRQ(4, "Loaded");
    cpu.setNMI(1, "Test");
    EXPECT_THAT(counts(4), ElementsAre(13, 12, 11, 10, 10));
}

TEST_F(Processor, BrkSkipsAByteAndAnNmiTakesItOver) {
    start(kStart, {0x00, kNop, 0x00});
    EXPECT_THAT(walk(2), ElementsAre(kIrqHandler, 0xC002));
    EXPECT_THAT(log.take(), ElementsAre("W Executing Break"));
    // The NMI comes with two of the 7 cycles of the second BRK left, soon enough to swap the
    // vector. The pushed status still has B set: $30 is B with bit 5.
    run(5);
    cpu.setNMI(1, "Test");
    EXPECT_THAT(walk(3), ElementsAre(kNmiHandler, 0xC004, 0xC005));
    EXPECT_EQ(ram.cell(0x1FE), 0x30);
}

TEST_F(Processor, NothingStartsWhileRdyIsLow) {
    start(kStart, {});
    cpu.setReady(false);
    cpu.setIRQ(1, "Test");
    run(10);
    EXPECT_EQ(std::tuple(core.pc, core.s), std::tuple(kStart, 0));
    cpu.setReady(true);
    // The 10 cycles of waiting count towards the delay, so the sequence starts at once and takes
    // its 7 cycles with no NOP before it.
    EXPECT_EQ(step(), 7);
    EXPECT_EQ(core.pc, kIrqHandler);
}

TEST_F(Processor, EachTraceLevelShowsMore) {
    const auto linesAt = [this](TraceLevel level) {
        trace.setLevel(Module::Cpu, level);
        start(kStart, {0xAF, 0x20, 0xD0});
        set({{"RegX", 2}, {"FlagZ", 1}, {"FlagC", 1}, {"FlagI", 1}});
        step();
        return log.take();
    };
    const std::string illegal = "I Illegal opcode[af] at[c000]";
    EXPECT_THAT(linesAt(TraceLevel::Warning), IsEmpty());
    EXPECT_THAT(linesAt(TraceLevel::Info), ElementsAre(illegal));
    EXPECT_THAT(linesAt(TraceLevel::Verbose), ElementsAre(illegal, "V LAX D020"));
    EXPECT_THAT(linesAt(TraceLevel::Debug), ElementsAre(illegal, "V LAX D020; \t[Z__CB_I] \tA:00 X:02 Y:00 S:00"));
}

TEST_F(Processor, TheLogShowsTheInstructionInProgressAndTheOneBefore) {
    start(kStart, {kNop, 0xE8});
    walk(2);
    EXPECT_EQ(std::tuple(trace.pc(), trace.previousPc()), std::tuple(0xC001U, 0xC000U));
    cpu.setIRQ(1, "Test");
    EXPECT_THAT(walk(2), ElementsAre(0xC003, kIrqHandler));
    EXPECT_EQ(std::tuple(trace.pc(), trace.previousPc()), std::tuple(uint32_t{kIrqHandler}, 0xC003U));
}

TEST_F(Processor, InterruptsAreTracedAndRecordedForTheVideoDebugger) {
    start(kStart, {0xA9, 0x01});
    trace.setLevel(Module::Cpu, TraceLevel::Verbose);
    trace.setScreenTrace(true);
    int halfCycle = 0;
    // The trace reads the value through this pointer later: LDA goes to record 0, and setting
    // halfCycle to 4 sends the IRQ text to record 4.
    trace.showHalfCycleOf(&halfCycle);
    cpu.setIRQ(4, "Timer");
    cpu.setIRQ(4, "Timer");
    step();
    halfCycle = 4;
    step();
    cpu.clearIRQ(4, "Timer");
    cpu.clearIRQ(4, "Timer");
    EXPECT_THAT(log.take(), ElementsAre("I IRQ set by[Timer] to IRQ-Cycle[2]", "V LDA #01",
                                        "V Execute IRQ Start A:01 X:00 Y:00 S:00 IRQ:04 CPU-C[3] IRQ-C[2]",
                                        "V Execute IRQ Done A:01 X:00 Y:00 S:FD", "I IRQ cleared by[Timer]"));
    EXPECT_STREQ(trace.getScreenRecords()[0].cpuText, "$C000 LDA #01");
    EXPECT_STREQ(trace.getScreenRecords()[4].cpuText, "$C002 IRQ");
}

TEST_F(Processor, OnlyAFailureAtABoundaryIsCaught) {
    struct Failing : NativeMemory {
        explicit Failing(TraceContext* context) : NativeMemory("Failing", context) {}
        uint8_t read(uint32_t) override { throw PinError("no such pins"); }
    } failing(&trace);
    start(kStart, {});
    slot.read = &failing;
    // The failing read is the opcode fetch here, and it ends as a log line. The state loaded next
    // puts the processor at step 1 of LDA #, where the same failure passes out of run.
    run(1);
    EXPECT_THAT(log.take(), ElementsAre("E Execution failed"));
    set({{"OpCode", 0xA9}, {"NextOpIndex", 1}});
    EXPECT_THROW(run(1), PinError);
}

/// Notes what a front end is told, and answers each stop with the next of its requests.
class Debugging : public Processor, public IInfoCallback {
protected:
    Debugging() {
        current = this;
        cpu.setInfoSink(this);
        // The callback has no captures, so it finds the fixture through current. State 0 is a
        // stop: the next request runs inside the callback, and at() throws if the test gives too
        // few.
        cpu.setDebuggerCallback(
            [](uint64_t system, int state, int address, int, int, const char* reason, const char* message) {
                EXPECT_EQ(system, handleOf(current));
                current->events.push_back(formatText("%d %04X %s: %s", state, address, reason, message));
                if (state == 0) current->requests.at(current->stops++)();
            });
    }

    void info(InfoType type, uint8_t, const uint8_t* data, uint32_t length) override {
        EXPECT_EQ(std::tuple(type, length), std::tuple(InfoType::Paused, 1U));
        pausedInfo += std::to_string(*data);
    }

    static inline Debugging* current = nullptr;
    std::vector<std::function<void()>> requests;
    size_t stops = 0;
    std::vector<std::string> events;
    std::string pausedInfo;
};

TEST_F(Debugging, StopsStepsAndRunsToAnRts) {
    put(0xC100, {0xE8, 0xC8, 0xE8, 0x60});  // INX, INY, INX, RTS
    start(kStart, {0x20, 0x00, 0xC1});
    trace.setBreakpoint(Breakpoint::Execute, 0xC100, true);
    requests = {[&] { trace.step(); }, [&] { trace.runToRts(); }, [&] { trace.setPaused(false, "User"); }};
    EXPECT_THAT(walk(6), ElementsAre(0xC100, 0xC101, 0xC102, 0xC103, 0xC003, 0xC004));
    EXPECT_THAT(
        events,
        ElementsAre("0 C100 Operation: Break $C100 A[00] X[00] Y[00] S[FE] ____B__", "1 C100 Operation: Continue",
                    "0 C101 Operation: Break $C101 A[00] X[01] Y[00] S[FE] ____B__", "1 C101 Operation: Continue",
                    "1 C102 Operation: Continue", "0 C103 Operation: RTS at $C103", "1 C103 User: Continue"));
    // One digit for each event above, 1 for a stop and 0 for going on. The two zeros in a row are
    // $C101 and $C102, since the run to the RTS reports again without a stop between.
    EXPECT_EQ(pausedInfo, "1010010");
}

TEST_F(Debugging, AMemoryBreakpointStopsAtTheNextOpcodeOrAtTheOneThatItFetches) {
    const auto stopsOf = [&](Breakpoint kind, uint16_t address) {
        // LDA $C100, STA $C101, NOP
        start(kStart, {0xAD, 0x00, 0xC1, 0x8D, 0x01, 0xC1, kNop});
        trace.setBreakpoint(kind, address, true);
        requests = {[&] { trace.setPaused(false, "User"); }};
        stops = 0;
        events.clear();
        walk(3);
        trace.setBreakpoint(kind, address, false);
        return events;
    };
    // At $C003 the read is the fetch of STA itself, so it stops there. The read of $C100 belongs
    // to LDA, and its stop waits for the next opcode, which is at $C003 as well.
    EXPECT_THAT(stopsOf(Breakpoint::Read, 0xC003),
                ElementsAre("0 C003 MemoryRead: Break $C003 A[EA] X[00] Y[00] S[00] _N__B__", "1 C003 User: Continue"));
    EXPECT_THAT(stopsOf(Breakpoint::Read, 0xC100),
                ElementsAre("0 C003 MemoryRead: Break $C003 A[EA] X[00] Y[00] S[00] _N__B__", "1 C003 User: Continue"));
    EXPECT_THAT(
        stopsOf(Breakpoint::Write, 0xC101),
        ElementsAre("0 C006 MemoryWrite: Break $C006 A[EA] X[00] Y[00] S[00] _N__B__", "1 C006 User: Continue"));
}

TEST_F(Debugging, PoweringOnDuringAStopDropsTheFetchedOpcode) {
    start(kStart, {kNop, 0xE8});
    trace.setBreakpoint(Breakpoint::Execute, 0xC001, true);
    requests = {[&] {
        cpu.powerOn();
        trace.setPaused(false, "User");
    }};
    EXPECT_THAT(walk(3), ElementsAre(0xC001, kStart, 0xC001));
    EXPECT_EQ(core.x, 0);
}

TEST_F(Processor, AStateSavedAtAnyCycleResumesToTheSameEnd) {
    // Every opcode but KIL, with indexes that carry and that do not, under both interrupts and RDY.
    std::mt19937 random(1);
    for (uint8_t& cell : ram.cells()) cell = random();
    // The inputs depend on the cycle number alone, so both machines get the same changes at the
    // same cycles. RDY is low for one cycle in 17. The IRQ source is bit 31, so the top bit of the
    // mask has to survive a saved state too.
    const auto drive = [](BareMachine& machine) {
        if (machine.cycle % 97 == 0) machine.cpu.setIRQ(0x80000000, "Test");
        if (machine.cycle % 97 == 20) machine.cpu.clearIRQ(0x80000000, "Test");
        if (machine.cycle % 131 == 0) machine.cpu.setNMI(1, "Test");
        if (machine.cycle % 17 < 2) machine.cpu.setReady(machine.cycle % 17 == 1);
        machine.run(1);
    };
    BareMachine resumed;
    for (int round = 0; round < 1024; ++round) {
        if (opcodes::isKil(round & 0xFF)) continue;
        ram.cell(core.pc) = round;
        std::ranges::copy(ram.cells(), resumed.ram.cells().begin());
        resumed.cycle = cycle;
        do {
            // Whatever the state does not carry is lost to a new processor.
            ConfigurationMap state;
            (resumed.cycle == cycle ? cpu : resumed.cpu).saveState(&state);
            std::destroy_at(&resumed.cpu);
            std::construct_at(&resumed.cpu, &resumed, &resumed.bus, &resumed.trace);
            ASSERT_TRUE(resumed.cpu.loadState(&state));
            drive(resumed);
        } while (resumed.core.nextOpIndex());
        while (cycle != resumed.cycle) drive(*this);

        const auto summary = [](const CpuCore& c) {
            return std::tuple(c.pc, c.a, c.x, c.y, c.s, c.status(), c.nextOpIndex(), c.ready, c.irq.sources,
                              c.irq.stamp, c.nmi.sources, c.nmi.stamp);
        };
        ASSERT_EQ(summary(resumed.core), summary(core)) << round;
        ASSERT_TRUE(std::ranges::equal(resumed.ram.cells(), ram.cells())) << round;
    }
}

TEST_F(Processor, ALoadedPositionThatNamesNoStepBecomesABoundary) {
    // The pairs cover an index past the last step, a negative index and rows outside the table.
    // The loaded program counter is kept, and the NOP at $C100 runs from its start.
    for (const auto& [row, index] : {std::pair{0xEA, 2}, {0x02, 1}, {0xAD, 8}, {0xAD, -1}, {258, 1}, {-1, 0}}) {
        start(kStart, {0xAD, 0x00, 0x20});
        run(1);
        set({{"ProgramCount", 0xC100}, {"OpCode", row}, {"NextOpIndex", index}});
        EXPECT_THAT(log.take(), ElementsAre(HasSubstr("has no step"))) << row;
        EXPECT_THAT(walk(1), ElementsAre(0xC101)) << row;
    }
}

TEST_F(Processor, NoLoadedStateMakesItLeaveMemory) {
    for (int row = 0; row < 258; ++row) {
        for (int index = 0; index < 8; ++index) {
            start(kStart, {});
            set({{"OpCode", row},
                 {"NextOpIndex", index},
                 {"FetchHighAddress", -1},
                 {"FetchLowAddress", -1},
                 {"FetchOperand", 0x7FFFFFFF},
                 {"EffectiveAddress", -5},
                 {"PageBoundaryCrossed", 1},
                 {"RegS", 256}});
            ASSERT_EQ(core.s, 0);
            ASSERT_LE(step(), 8) << row << " " << index;
        }
    }
}

}  // namespace
}  // namespace zelk::test
