/*
 * Drives one MOS6526 without a machine around it and checks its timers, interrupt register, time
 * of day, saved state and log. The fixture is the chip's own interrupt sink and folds setIRQ and
 * clearIRQ into one flag that the tests read. Register writes take no time; the chip advances only
 * when a test clocks it. Reading the interrupt register clears it, so outside a peek each look at
 * it changes what the next one gives.
 */
#include <gmock/gmock.h>

#include <random>

#include "c64/mos6526.hpp"
#include "support/traced.hpp"

namespace zelk {
namespace {

using enum CiaRegister;
using ::testing::ElementsAre;

// Processor cycles in a tenth of a second, at about 985,248 Hz for PAL and 1,022,727 Hz for NTSC.
constexpr int kPalTenth = 98525;
constexpr int kNtscTenth = 102273;

class Cia : public ::testing::Test, IInterruptLines {
protected:
    Cia() {
        test::openForTest(trace);
        cia.setInterruptLines(this);
    }

    void write(std::initializer_list<std::pair<CiaRegister, uint8_t>> writes) {
        for (const auto& [index, value] : writes) cia.writeRegister(index, value);
    }
    void run(int cycles) {
        while (cycles--) cia.clock();
    }
    /// The cycles, counted from 1, in which any of these flags was set.
    std::vector<int> flagged(uint8_t flags, int cycles) {
        std::vector<int> found;
        for (int cycle = 1; cycle <= cycles; ++cycle) {
            cia.clock();
            // The read clears the flags, so a cycle is listed for a new event and not for one left
            // over from an earlier cycle.
            if (cia.readRegister(Interrupts) & flags) found.push_back(cycle);
        }
        return found;
    }
    std::string time() {
        return formatText("%02X:%02X:%02X.%X", cia.readRegister(Hours), cia.readRegister(Minutes),
                          cia.readRegister(Seconds), cia.readRegister(Tenths));
    }

    // Has to stand before the chip, which takes its address on construction and must not outlive
    // it.
    TraceContext trace{nullptr, "Test"};
    MOS6526 cia{"CIA1", 0xDC00, 0xDCFF, 1, &trace};
    bool irq = false;

private:
    void setIRQ(uint32_t, const char*) override { irq = true; }
    void clearIRQ(uint32_t, const char*) override { irq = false; }
    // This chip is wired for IRQ, so a call on either NMI method fails the running test.
    void setNMI(uint32_t, const char*) override { FAIL(); }
    void clearNMI(uint32_t, const char*) override { FAIL(); }
};

TEST_F(Cia, TimersUnderflowOnTheirCycles) {
    struct Case {
        const char* name;
        uint8_t latchA, controlA, latchB, controlB, flag;
        std::vector<int> cycles;
    };
    // A first underflows after latch + 3 cycles and then every latch + 1: latch 5 gives 8, 14, 20.
    // B repeats every latch + 3: 8, 16, 24. Latch 0 counts like latch 1, at 4, 6, 8. In the
    // cascade A underflows every 2 cycles and B needs 4 of those, hence the steps of 8.
    const Case cases[] = {
        {"A", 5, 0x01, 0, 0x00, 1, {8, 14, 20, 26}},
        {"B", 0, 0x00, 5, 0x01, 2, {8, 16, 24}},
        {"A once", 5, 0x09, 0, 0x00, 1, {8}},
        {"B once", 0, 0x00, 5, 0x09, 2, {8}},
        {"A with latch 0", 0, 0x01, 0, 0x00, 1, {4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26}},
        {"B on every fourth underflow of A", 1, 0x01, 1, 0x41, 2, {10, 18, 26}},
        {"A and B on CNT", 1, 0x21, 1, 0x21, 3, {}},
        {"B on A while CNT", 1, 0x01, 1, 0x61, 2, {}},
    };
    for (const Case& c : cases) {
        cia.reset();
        write({{TimerALow, c.latchA}, {TimerAHigh, 0}, {TimerBLow, c.latchB}, {TimerBHigh, 0}});
        write({{ControlB, c.controlB}, {ControlA, c.controlA}});
        EXPECT_EQ(flagged(c.flag, 26), c.cycles) << c.name;
    }
}

TEST_F(Cia, OnlyTheControlRegisterLoadsACounter) {
    const auto counter = [&] { return cia.read(0xDC15) << 8 | cia.read(0xDCF4); };  // through mirrors
    write({{TimerALow, 0x00}, {TimerAHigh, 0x10}});
    // Writing the latch leaves the stopped counter alone.
    EXPECT_EQ(counter(), 0xFFFF);
    write({{ControlA, 0x11}});
    // The load bit 0x10 acts once and is not kept, so only the start bit reads back.
    EXPECT_EQ(cia.readRegister(ControlA), 0x01);
    // Three cycles pass before the first count, so 103 cycles take 100 off.
    run(103);
    EXPECT_EQ(counter(), 0x1000 - 100);

    write({{ControlA, 0x01}});  // starts again, though it runs
    // The new start reloads the latch and costs three cycles again, which leaves two counts out of
    // five.
    run(5);
    write({{ControlA, 0x00}});
    run(50);
    EXPECT_EQ(counter(), 0x1000 - 2);

    write({{ControlA, 0x09}});
    // Three cycles to start and 0x1000 counts reach zero exactly, where one-shot mode clears the
    // start bit.
    run(0x1003);
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(cia.readRegister(ControlA), 0x08);
}

TEST_F(Cia, InterruptFollowsFlagsAndMask) {
    // With latch 1 the underflow falls on cycle 4. The mask is still empty, so the flag is set
    // without an interrupt.
    write({{TimerALow, 1}, {TimerAHigh, 0}, {ControlA, 0x09}});
    run(4);
    EXPECT_FALSE(irq);
    // Bit 7 chooses between setting and clearing the mask bits named below it. Enabling a flag
    // that is already pending raises the line at once, without another clock.
    write({{Interrupts, 0x81}});
    EXPECT_TRUE(irq);
    write({{Interrupts, 0x01}});
    EXPECT_FALSE(irq);
    write({{Interrupts, 0x81}});
    {
        const auto peeking = trace.peek();
        EXPECT_EQ(cia.readRegister(Interrupts), 0x81);
        EXPECT_TRUE(irq);
    }
    EXPECT_EQ(cia.readRegister(Interrupts), 0x81);
    EXPECT_FALSE(irq);
    EXPECT_EQ(cia.readRegister(Interrupts), 0x00);
}

TEST_F(Cia, TimeOfDayCountsCarriesAndRings) {
    write({{Tenths, 5}});
    EXPECT_EQ(time(), "00:00:00.0") << "the hours come first";
    // While bit 7 of control B is set, these writes go to the alarm, here 80:00:00.1, where 0x80
    // is the PM bit with hour 0. Clearing the bit sends the next ones to the clock.
    write({{ControlB, 0x80}, {Hours, 0x80}, {Minutes, 0}, {Seconds, 0}, {Tenths, 1}, {ControlB, 0}});
    write({{Hours, 0x11}, {Minutes, 0x59}, {Seconds, 0x59}});
    run(2 * kPalTenth);
    EXPECT_EQ(time(), "00:00:00.0") << "stopped until the tenths are written";
    write({{Tenths, 9}});
    run(kPalTenth);
    EXPECT_EQ(time(), "11:59:59.9");
    // One cycle past the full tenth, the carry runs through every digit and flips AM to PM.
    run(1);
    EXPECT_EQ(time(), "80:00:00.0");
    cia.setNTSC(true);
    // The clock stands at .0, so the next tenth meets the alarm at .1; the second tenth must not
    // ring again.
    EXPECT_THAT(flagged(4, 2 * kNtscTenth), ElementsAre(kNtscTenth));
}

// A state taken at any cycle has to hold the counts that the chip had put off.
TEST_F(Cia, ACopyLoadedAtAnyCycleRunsAlike) {
    // The fixed seed repeats the same sequence in each run, so a failing round can be reproduced.
    std::minstd_rand random(1);
    for (int round = 0; round < 300; ++round) {
        const auto index = CiaRegister(4 + random() % 12);
        // High latch bytes stay 0, which keeps periods short enough for underflows within the few
        // hundred cycles of a round.
        cia.writeRegister(index, index == TimerAHigh || index == TimerBHigh ? 0 : random());
        run(random() % 300);

        ConfigurationMap state;
        cia.saveState(&state);
        MOS6526 copy("CIA1", 0xDC00, 0xDCFF, 1, &trace);
        copy.loadState(&state);
        // The copy is looked at in every cycle, and so never puts off more than one.
        for (int cycles = random() % 300; cycles > 0; --cycles) {
            cia.clock();
            copy.clock();
            copy.readRegister(TimerALow);
        }
        for (uint32_t address = 0xDC00; address < 0xDC10; ++address) {
            ASSERT_EQ(copy.read(address), cia.read(address)) << "round " << round << ", address " << address;
        }
    }
}

TEST_F(Cia, LogsItsTimers) {
    trace.setLevel(Module::Cia, TraceLevel::Verbose);
    test::LogCapture log(trace);
    // A underflows on cycle 1 + 3 = 4 and B on 2 + 3 = 5, so five cycles are just enough to log
    // both.
    write({{TimerALow, 1}, {TimerAHigh, 0}, {TimerBLow, 2}, {TimerBHigh, 0}, {ControlA, 0x19}, {ControlB, 0x01}});
    run(5);
    EXPECT_THAT(log.take(), ElementsAre("V CIA1: Control Timer A: StopAtUnderlow Start LoadLatch",
                                        "V CIA1: Timer A latch[1] load at ", "I CIA1: Timer A start with 1 at 1",
                                        "V CIA1: Control Timer B", "I CIA1: Timer B start with 2",
                                        "V CIA1: Timer A underflow", "I CIA1: Timer A stop at 0",
                                        "V CIA1: Timer B underflow", "V CIA1: Timer B restart with 2"));
}

}  // namespace
}  // namespace zelk
