/*
 * Checks the timers, ports, control lines and interrupts of a 6522 through its registers and input
 * pins, with a recorder that serves as both its device callback and its interrupt line. Tests set
 * up registers, move lines or clock the chip, and then compare flags and the texts of the recorded
 * events. A small model of the two timers runs beside one chip, or beside two that share a
 * countdown, through random register accesses. Cases that hold for both sides of the chip are
 * written once and run with the bits of each side.
 */
#include "drive/mos6522.hpp"

#include <gtest/gtest.h>

#include <random>

#include "recorders.hpp"
#include "support/traced.hpp"

namespace zelk::test {
namespace {

using enum ViaRegister;

class Via : public testing::Test {
protected:
    Via() {
        openForTest(trace);
        via.setDeviceCallback(&pins);
        via.setInterruptLines(&pins);
    }

    uint8_t read(ViaRegister reg) { return via.readRegister(reg); }
    void write(ViaRegister reg, uint8_t value) { via.writeRegister(reg, value); }
    void setLine(uint32_t group, bool level) { via.setInputPins(group, level, 1); }

    /// Clears the flag, and clocks until it is set again.
    int cyclesUntil(uint8_t flag) {
        // Reading the flags clears none of them, so the loop may poll. A flag that never comes
        // gives 100,000.
        write(InterruptFlags, flag);
        int cycles = 0;
        for (; !(read(InterruptFlags) & flag) && cycles < 100'000; ++cycles) via.clock();
        return cycles;
    }

    TraceContext trace{nullptr, "test"};
    PinRecorder pins;
    MOS6522 via{"VIA2", 0x1C00, 0x1C0F, 2, &trace};
};

TEST_F(Via, Timer1UnderflowsOneCycleLateAndThenEveryLatchCycles) {
    for (const uint8_t mode : {0x00, 0x40}) {
        write(AuxControl, mode);
        write(Timer1LatchLow, 0x10);
        write(Timer1High, 0x01);
        // The counter goes from 0x110 down to -1, which takes 0x111 cycles. The reload adds the
        // latch to that -1 and gives 0x10F, so later rounds take 0x110.
        EXPECT_EQ(cyclesUntil(0x40), 0x111);
        EXPECT_EQ(cyclesUntil(0x40), 0x110);
        // Changes only the latch: the running count stays at 0x10F and takes its 0x110 cycles, and
        // the new latch of 0x10 rules the round after.
        write(Timer1LatchHigh, 0x00);
        EXPECT_EQ(read(Timer1High), 0x01);
        // Reading the high byte leaves the flag alone, reading the low byte clears it.
        EXPECT_EQ(read(InterruptFlags) & 0x40, 0x40);
        EXPECT_EQ(read(Timer1Low), 0x0F);
        EXPECT_EQ(read(InterruptFlags) & 0x40, 0);
        EXPECT_EQ(cyclesUntil(0x40), 0x110);
        EXPECT_EQ(cyclesUntil(0x40), 0x10);
    }
}

TEST_F(Via, Timer1WithoutALatchRunsDownAndWraps) {
    ConfigurationMap state;
    // With a latch of 0 the reload adds nothing, so the count keeps falling. The second clock
    // passes INT32_MIN, which would read 0x00 here; wrapped to 0x7FFFFFFF it reads 0xFF.
    state.setInt("Counter1", INT32_MIN + 1);
    via.loadState(&state);
    via.clock();
    EXPECT_EQ(read(InterruptFlags) & 0x40, 0x40);
    via.clock();
    EXPECT_EQ(read(Timer1High), 0xFF);
}

TEST_F(Via, Timer1DrivesPB7) {
    write(Timer1Low, 2);
    write(AuxControl, 0xC0);
    write(Timer1High, 0);
    // A latch of 2 underflows after 3 cycles and again 2 later, so PB7 goes low at the start, high
    // in cycle 3 and low in cycle 5.
    for (int i = 0; i < 5; ++i) via.clock();
    EXPECT_EQ(pins.take(), (Texts{"Port B.7 3 00/80", "Port B.0-7 3 80/80", "Port B.0-7 3 00/80"}));

    write(AuxControl, 0x80);
    cyclesUntil(0x40);
    write(DirectionB, 0x80);
    cyclesUntil(0x40);
    EXPECT_EQ(pins.take(), (Texts{"Port B.0-7 3 00/80", "Port B.0-7 3 80/80"}));
}

TEST_F(Via, APortSinkTakesEveryOutputOfItsPortInPlaceOfTheCallback) {
    Texts sunk;
    via.setPortSink(
        MOS6522::kPortB,
        [](void* texts, uint8_t value, uint8_t mask) {
            static_cast<Texts*>(texts)->push_back(formatText("%02X/%02X", value, mask));
        },
        &sunk);
    write(DirectionB, 0x0F);
    write(PortB, 0x35);
    write(PortA, 0x12);
    write(Timer1Low, 2);
    write(AuxControl, 0xC0);
    write(Timer1High, 0);
    for (int i = 0; i < 5; ++i) via.clock();
    // The value is the whole port, and the mask tells which bits are meant: 35/0F comes from the
    // port register, B5/80 is the same with bit 7 set by the timer. Port A still goes to the
    // callback.
    EXPECT_EQ(sunk, (Texts{"00/0F", "35/0F", "35/80", "B5/80", "35/80"}));
    EXPECT_EQ(pins.take(), (Texts{"Port A.0-7 0 12/00"}));
}

TEST_F(Via, Timer2CountsCyclesOrPulses) {
    write(Timer2Low, 3);
    write(Timer2High, 0);
    EXPECT_EQ(cyclesUntil(0x20), 4);
    // Unlike timer 1 there is no latch to reload: -1 becomes 65534, and the next underflow is
    // 65535 cycles away. Reading the low byte clears the flag.
    EXPECT_EQ(read(Timer2High) << 8 | read(Timer2Low), 65534);
    EXPECT_EQ(read(InterruptFlags) & 0x20, 0);
    EXPECT_EQ(cyclesUntil(0x20), 65535);

    write(AuxControl, 0x20);
    write(Timer2High, 0);
    for (int pulse = 0; pulse < 4; ++pulse) {
        EXPECT_EQ(read(InterruptFlags) & 0x20, 0);
        // Only the fall from 0x40 to 0 is a pulse; the repeated 0 is not, nor is the clock below.
        // Four pulses take the count from 3 through 0 to 0xFFFF.
        for (const uint8_t level : {0x40, 0x00, 0x00}) via.setInputPins(MOS6522::kPortB, level, 0x40);
        via.clock();
    }
    EXPECT_EQ(read(InterruptFlags) & 0x20, 0x20);
    EXPECT_EQ(read(Timer2Low), 0xFF);
}

/// What the timers of one chip should show, cycle by cycle, while random things are done to them.
class TimerModel {
public:
    // Keeps a reference, so the chip must outlive the model, and expects it fresh, with timers and
    // flags at 0.
    TimerModel(MOS6522& via, uint32_t seed) : via_(via), random_(seed) {}

    /// Does something at random to the chip, or nothing, before a cycle.
    void act() {
        // Zero is made frequent because a timer that starts at 0 underflows in the very next
        // cycle.
        const uint8_t value = random_() % 4 ? random_() % 64 : 0;
        // Seven of 400 draws do something, so the timers mostly run undisturbed for a while
        // between two accesses.
        switch (random_() % 400) {
            case 0: via_.writeRegister(Timer1LatchLow, latch1_ = value); break;
            case 1:
                via_.writeRegister(Timer1High, 0);
                counter1_ = latch1_;
                flags_ &= ~0x40;
                break;
            case 2:
                via_.writeRegister(Timer2Low, value);
                via_.writeRegister(Timer2High, 0);
                counter2_ = value;
                flags_ &= ~0x20;
                break;
            case 3:
                via_.writeRegister(AuxControl, value & 0x20);
                // No pulses are ever sent to the chip, so outside timed mode timer 2 stands still.
                timed_ = !(value & 0x20);
                break;
            case 4:
                via_.writeRegister(InterruptFlags, 0x7F);
                flags_ = 0;
                break;
            case 5:
                ASSERT_EQ(via_.readRegister(Timer1Low), counter1_ & 0xFF);
                flags_ &= ~0x40;
                break;
            case 6:
                ASSERT_EQ(via_.readRegister(Timer2Low), counter2_ & 0xFF);
                flags_ &= ~0x20;
                break;
        }
    }
    /// The cycle has been clocked.
    void check(int cycle) {
        // With a latch of 0 the count stays negative and the flag is set again in every cycle.
        if (--counter1_ < 0) {
            counter1_ += latch1_;
            flags_ |= 0x40;
        }
        if (timed_ && --counter2_ < 0) {
            counter2_ += 65535;
            flags_ |= 0x20;
        }
        // Compared whole: no interrupt is enabled, so bit 7 stays clear.
        ASSERT_EQ(via_.readRegister(InterruptFlags), flags_) << via_.getName() << " cycle " << cycle;
    }

private:
    MOS6522& via_;
    std::mt19937 random_;
    int counter1_ = 0, counter2_ = 0, latch1_ = 0, flags_ = 0;
    bool timed_ = true;
};

TEST_F(Via, TimersKeepTimeWhateverIsDoneToThemBetweenCycles) {
    TimerModel model(via, 6522);
    for (int cycle = 0; cycle < 200'000; ++cycle) {
        // A failed ASSERT only leaves the helper it stands in; this wrapper makes it end the test
        // too.
        ASSERT_NO_FATAL_FAILURE(model.act());
        via.clock();
        ASSERT_NO_FATAL_FAILURE(model.check(cycle));
    }
}

TEST_F(Via, TwoThatShareACountdownKeepTimeEachAsIfAlone) {
    MOS6522 second{"VIA1", 0x1800, 0x180F, 1, &trace};
    second.shareCountdown(via);
    TimerModel first(via, 6522);
    TimerModel other(second, 1541);
    for (int cycle = 0; cycle < 200'000; ++cycle) {
        // Both act before either is clocked, because clocking the first moves the time of both.
        // Different seeds make their accesses fall in different cycles.
        ASSERT_NO_FATAL_FAILURE(first.act());
        ASSERT_NO_FATAL_FAILURE(other.act());
        via.clock();
        second.clock();  // clocked with the first, so this does nothing
        ASSERT_NO_FATAL_FAILURE(first.check(cycle));
        ASSERT_NO_FATAL_FAILURE(other.check(cycle));
    }
}

TEST_F(Via, InterruptFollowsEnabledFlags) {
    write(PeripheralControl, 0x01);
    setLine(MOS6522::kCA1, true);
    EXPECT_EQ(pins.take(), Texts{});
    // Bit 7 of the written value chooses between setting and clearing the enable bits named by the
    // others. Enabling CA1 raises the interrupt at once, as its flag is already set.
    write(InterruptEnable, 0x82);
    EXPECT_EQ(read(InterruptEnable), 0x82);
    EXPECT_EQ(read(InterruptFlags), 0x82);
    write(InterruptEnable, 0x02);
    EXPECT_EQ(read(InterruptFlags), 0x02);
    write(InterruptEnable, 0x82);
    write(InterruptFlags, 0x7F);
    EXPECT_EQ(read(InterruptFlags), 0);
    EXPECT_EQ(pins.take(), (Texts{"IRQ VIA2 2", "no IRQ", "IRQ VIA2 2", "no IRQ"}));
}

TEST_F(Via, PeekingClearsNoFlag) {
    // All four lines react to a rising edge, and none has an independent flag, so reading the
    // ports can clear them all.
    write(PeripheralControl, 0x55);
    for (const auto line : {MOS6522::kCA1, MOS6522::kCA2, MOS6522::kCB1, MOS6522::kCB2}) setLine(line, true);
    via.clock();
    const auto readAll = [&] {
        // These addresses lie 16 above the chip's own range and reach the same registers.
        for (uint32_t address = 0x1C10; address < 0x1C20; ++address) via.read(address);
    };
    {
        const auto peeking = trace.peek();
        readAll();
    }
    // Four line flags and, since both timers start at 0 and underflow in one clock, 0x40 and 0x20.
    EXPECT_EQ(read(InterruptFlags), 0x7B);
    readAll();
    EXPECT_EQ(read(InterruptFlags), 0);
}

struct SideCase {
    ViaRegister port;
    uint32_t c1, c2;
    int pcrShift, flagShift;
    uint8_t latch;
    std::string c2Name;
};

class ViaSide : public Via, public testing::WithParamInterface<SideCase> {
protected:
    void setControl(uint8_t bits) { write(PeripheralControl, bits << side.pcrShift); }
    // Shifted down, 1 is the flag of the second line and 2 that of the first, on either side.
    uint8_t flags() { return read(InterruptFlags) >> side.flagShift & 3; }
    std::string c2Event(const std::string& name, int level) {
        return formatText("%s %u %02X/01", name.c_str(), side.c2, level);
    }

    const SideCase& side = GetParam();
};

INSTANTIATE_TEST_SUITE_P(, ViaSide,
                         testing::Values(SideCase{PortA, MOS6522::kCA1, MOS6522::kCA2, 0, 0, 1, "CA2"},
                                         SideCase{PortAAgain, MOS6522::kCA1, MOS6522::kCA2, 0, 0, 1, "CA2"},
                                         SideCase{PortB, MOS6522::kCB1, MOS6522::kCB2, 4, 3, 2, "CB2"}));

TEST_P(ViaSide, LatchesThePortAtTheChosenEdge) {
    pins.input = 0x11;
    setLine(side.c1, true);
    EXPECT_EQ(flags(), 0);
    pins.input = 0x22;
    setLine(side.c1, false);
    pins.input = 0x33;
    setLine(side.c1, false);
    EXPECT_EQ(flags(), 2);
    EXPECT_EQ(read(side.port), 0x33);
    EXPECT_EQ(flags(), 0);
    // The port was caught at the falling edge even though latching was off, so switching it on
    // later still gives 0x22.
    write(AuxControl, side.latch);
    EXPECT_EQ(read(side.port), 0x22);
}

TEST_P(ViaSide, OnlyAnIndependentFlagOutlastsThePort) {
    for (const uint8_t control : {0x0, 0x2, 0x4, 0x6}) {
        const bool rising = control & 4;
        setControl(control);
        // Puts the line at the opposite level first; the flag that this may set is cleared before
        // the edge that counts.
        setLine(side.c2, !rising);
        write(InterruptFlags, 0x7F);
        setLine(side.c2, rising);
        EXPECT_EQ(flags(), 1);
        write(side.port, 0);
        EXPECT_EQ(flags(), control & 2 ? 1 : 0);
    }
}

TEST_P(ViaSide, DrivesItsSecondLine) {
    setControl(0xE);
    setControl(0xC);
    // An input level must not show on a line that the chip drives itself.
    setLine(side.c2, true);
    EXPECT_EQ(via.getOutputPins(side.c2), 0u);
    const std::string fixed = "PCR " + side.c2Name + " Fixed Output";
    EXPECT_EQ(pins.take(), (Texts{c2Event(fixed, 1), c2Event(fixed, 0)}));

    for (const auto& [control, end] : {std::pair{0x9, " Data Taken"}, {0xB, " Data Taken (Pulsed)"}}) {
        setControl(control);
        write(side.port, 0);
        // Only the last event is checked, since choosing the control mode may report a level of
        // its own.
        EXPECT_EQ(pins.take().back(), c2Event(side.c2Name + " Data Ready", 1));
        setLine(side.c1, true);
        setLine(side.c1, false);
        // With 0x9 the edge on the first line ends the handshake, with 0xB the clock does. Either
        // way it ends just once, though two cycles follow.
        via.clock();
        via.clock();
        EXPECT_EQ(pins.take(), Texts{c2Event(side.c2Name + end, 0)});
    }
}

TEST_F(Via, StateIsLoadedSilentlyAndGoesOn) {
    write(PeripheralControl, 0x0A);
    write(PortA, 0x5A);
    write(Timer1Low, 9);
    write(Timer1High, 0);
    write(InterruptEnable, 0xC0);
    ConfigurationMap state;
    via.saveState(&state);

    // Everything the state holds is changed here, so what follows can only come from the load: the
    // pulse begun before saving still ends, and the timer needs 9 + 1 cycles.
    write(PeripheralControl, 0xCC);
    write(Timer1High, 7);
    pins.take();
    via.loadState(&state);
    EXPECT_EQ(pins.take(), Texts{});
    EXPECT_EQ(cyclesUntil(0x40), 10);
    EXPECT_EQ(pins.take(), (Texts{"CA2 Data Taken (Pulsed) 2 00/01", "IRQ VIA2 2"}));
}

TEST_F(Via, TheLoadedControlRegisterChoosesWhatReadingThePortClears) {
    write(PeripheralControl, 0x02);  // CA2 an input of its own, set by a falling edge
    ConfigurationMap state;
    via.saveState(&state);
    write(PeripheralControl, 0x00);
    via.loadState(&state);
    setLine(MOS6522::kCA2, true);
    setLine(MOS6522::kCA2, false);
    read(PortA);
    // Under the control value 0x00 that was replaced by the load, reading the port would have
    // cleared this flag.
    EXPECT_EQ(read(InterruptFlags), 0x01);
}

}  // namespace
}  // namespace zelk::test
