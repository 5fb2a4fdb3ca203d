/*
 * Runs the whole emulated computer and checks what can be seen from outside: memory, registers,
 * the screen, the log and exact cycle counts. A test makes its own Machine, starts a small program
 * or writes registers, runs for a number of cycles or until a condition holds, and then reads the
 * results. Calls with a dot go to the test rig, and calls with an arrow go through it to the
 * emulated computer. The started programs leave their results in low memory, often with address 2
 * as a counter or as the sign that they have finished.
 */
#include <gmock/gmock.h>

#include <set>

#include "support/machine.hpp"
#include "support/traced.hpp"

namespace zelk {
namespace {

using test::Machine;
using test::Standard;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The Kernal keeps the video standard here: 1 for PAL, 0 for NTSC.
constexpr uint16_t kPalFlag = 0x02A6;

TEST(Board, BootsInBothStandardsAndTakesTypedText) {
    struct Case {
        Standard standard;
        int width, height, palFlag;
        uint32_t cyclesPerFrame;
    };
    // A frame is cycles per line times lines: 63 * 312 = 19656 for PAL and 65 * 263 = 17095 for
    // NTSC.
    for (const Case& c : {Case{Standard::Pal, 504, 312, 1, 63 * 312}, Case{Standard::Ntsc, 520, 263, 0, 65 * 263}}) {
        Machine machine(c.standard);
        // The flag must be right even before the Kernal has run. After booting it is looked at
        // again, because by then the Kernal has measured the standard and stored its own answer.
        EXPECT_EQ(machine.ram(kPalFlag), c.palFlag);
        machine.boot();
        EXPECT_EQ(machine.ram(kPalFlag), c.palFlag) << "as the Kernal measured it";
        EXPECT_EQ(machine.frame().width, c.width);
        EXPECT_EQ(machine.frame().height, c.height);
        const uint32_t start = machine.cycle();
        machine.runFrames(1);
        EXPECT_EQ(machine.cycle() - start, c.cyclesPerFrame);

        // The question mark is BASIC's short form of PRINT. The awaited text has a line break
        // right before HELLO, so the echo of the typed line, where a quote stands there, can't
        // match it.
        machine.type("?\"HELLO!\"\n");
        EXPECT_TRUE(machine.runUntilText("\nHELLO!\n", 10)) << machine.screenText();
    }
}

TEST(Board, TextTypedInsideAClockTurnIsTypedAsIfItHadComeBeforeThatCycle) {
    // In one run the text comes in the sound chip's part of a cycle, from a receiver of its samples; in the other
    // between the cycle before and that cycle. Both have the queue count from that cycle on, and the samples come in
    // the same cycles.
    static uint32_t firstPress;
    struct Typist final : ZelkRuntime::IAudioSampleCallback {
        Typist(Machine& rig, bool typing) : machine(rig), types(typing) {}
        bool addSample(uint16_t, uint16_t) override {
            sampledIn.push_back(machine.trace().cycle());
            // A typedIn of 0 means nothing has been typed yet, so the key is typed once, in the
            // first sample from cycle 5000 on.
            if (types && typedIn == 0 && machine.trace().cycle() >= 5'000) {
                typedIn = machine.trace().cycle();
                machine->getKeyboard().typeText("A");
            }
            return true;
        }
        void setSampleRate(int) override {}
        Machine& machine;
        bool types;
        uint32_t typedIn = 0;
        std::vector<uint32_t> sampledIn;
    };
    struct Run {
        uint32_t typedIn, pressedIn;
        std::vector<uint32_t> sampledIn;
    };
    // With 0 the typist types from inside the clock turn. With another value it stays quiet, and
    // the text is typed from outside once the clock has come to that cycle.
    const auto run = [](uint32_t typedBefore) {
        Machine machine;
        Typist typist(machine, typedBefore == 0);
        machine->getSID().setSampleCallback(&typist);
        machine.trace().setLevel(Module::Keyboard, TraceLevel::Info);
        // The variable is static and would otherwise still hold the press of the run before.
        firstPress = 0;
        machine.trace().setTraceCallback(
            [](uint64_t, signed char, const char*, const char*, uint32_t cycle, int, const char* message) {
                // The lambda captures nothing, so it can reach firstPress only because that is
                // static. The first press is kept and later ones are passed over.
                if (!firstPress && std::string_view(message).starts_with("Press")) firstPress = cycle;
            });
        ClockTurn turn;
        const auto runTo = [&](uint32_t cycle) {
            // The loop ends only on the exact cycle, so the last turn is cut short: from cycle
            // 4990 to 5001 it asks for 11 cycles rather than 64.
            while (turn.cycle != cycle) {
                turn.end = std::min(turn.cycle + 64, cycle);
                machine->clockTurn(turn);
            }
        };
        if (typedBefore) {
            runTo(typedBefore);
            machine->getKeyboard().typeText("A");
        }
        runTo(200'000);
        // The typist is declared after the machine and so is destroyed before it. Both callbacks
        // are taken out while what they use still exists.
        machine.trace().setTraceCallback(nullptr);
        machine->getSID().setSampleCallback(nullptr);
        return Run{typist.typedIn, firstPress, typist.sampledIn};
    };
    const Run inside = run(0);
    ASSERT_NE(inside.typedIn, 0U);
    EXPECT_GT(inside.pressedIn, inside.typedIn);
    // The second run depends on the first: it types at the very cycle in which the sample receiver
    // typed.
    const Run before = run(inside.typedIn);
    EXPECT_EQ(before.pressedIn, inside.pressedIn);
    // Equal sample cycles show that splitting the turns differently has not moved the sound chip's
    // output.
    EXPECT_EQ(before.sampledIn, inside.sampledIn);
}

TEST(Board, OnlyAHardResetReachesMemoryAndChips) {
    Machine machine;
    machine.boot();
    machine.write(0xC000, 42);
    machine.write(0xD020, 1);
    machine.write(0xDC0C, 42);
    machine->getJoystick(2)->setJoystick(JoystickPort::kFire);
    // Pulls an expansion line without a cartridge, so that what is mapped at $8000 tells whether a
    // reset lets go of it.
    machine->onOutputChanged(nullptr, "ExpansionPort", Computer::kCartridgeLines, Computer::kGame, 3);
    const auto look = [&] {
        return std::vector<int>{machine.read(0xC000), machine.read(0xD020), machine.read(0xDC0C)};
    };

    // A soft reset leaves the RAM byte, the border colour, the CIA register and the expansion line
    // as they were.
    machine->reset(false);
    EXPECT_THAT(look(), ElementsAre(42, 1, 42));
    EXPECT_STREQ(machine->getDatabus()->getReadMemory(0x8000)->getName(), "ExtROM Low");

    machine->reset(true);
    EXPECT_THAT(look(), ElementsAre(0, 14, 0));
    EXPECT_STREQ(machine->getDatabus()->getReadMemory(0x8000)->getName(), "RAM");
    // 0xEF has bit 4 low, which is the fire button of joystick 2. The stick is held from outside,
    // so even a hard reset doesn't let it go.
    EXPECT_EQ(machine.read(0xDC00), 0xEF) << "the button is still held";
    EXPECT_THAT(machine.screenText(), Not(HasSubstr("READY.")));
    // The prompt was gone just before, so finding it now proves that the machine has booted again.
    EXPECT_TRUE(machine.runUntilText("READY."));
}

TEST(Board, TheTimersOfCia1RaiseIrqAndThoseOfCia2Nmi) {
    Machine machine;
    machine.start("cia_interrupts.prg");
    // Address 2 counts the IRQs and address 3 the NMIs. The counts fit an IRQ about every 1000
    // cycles and an NMI about every 2500, with 500 cycles over for the program to set up.
    machine.runCycles(250'500);
    EXPECT_EQ(machine.ram(0x02), 250);
    EXPECT_EQ(machine.ram(0x03), 100);
}

TEST(Board, AnAcknowledgedIrqIsNotTakenAndAStoppedTimerStandsAtOnce) {
    Machine machine;
    machine.start("cia_timing.prg");
    ASSERT_TRUE(machine.runUntil([&] { return machine.ram(0x02) != 0; }, 100'000));

    // With latch n the timer underflows 7 - n cycles before the read. Up to latch 2 the IRQ is taken before the
    // reading instruction; from latch 3 to 7, from the cycle before that instruction to its last, the read finds the
    // flag and the IRQ never comes; later underflows come after the read.
    for (int latch = 1; latch <= 12; ++latch) {
        // Latch 3 underflows 7 - 3 = 4 cycles before the read and latch 7 in the very cycle of it.
        // Latch 8 would come one cycle after it and is too late.
        const bool acknowledged = latch >= 3 && latch <= 7;
        // 0x81 is the interrupt bit together with the bit of timer A. The read finds 0 both when
        // the IRQ was taken first, which has cleared the flag, and when the underflow is still to
        // come.
        EXPECT_EQ(machine.ram(0x10 + latch - 1), acknowledged ? 0x81 : 0x00) << latch;
        EXPECT_EQ(machine.ram(0x20 + latch - 1), acknowledged ? 0 : 1) << latch;
    }

    // It counts down in the four cycles up to the write that stops it, and not after.
    EXPECT_EQ(machine.ram(0x30) - machine.ram(0x31), 4);
    EXPECT_EQ(machine.ram(0x32), machine.ram(0x31));
}

TEST(Board, EachCiaKeepsItsOwnTimeWhileTheOtherCountsAndIsWritten) {
    Machine machine;
    machine.start("cia_pair.prg");
    ASSERT_TRUE(machine.runUntil([&] { return machine.ram(0x02) != 0; }, 100'000));
    for (const uint16_t reads : {0x10, 0x20}) {
        for (int round = 1; round < 16; ++round) {
            // The timer counts down, so the earlier reading less the later one gives the 21 cycles
            // between them. The cast keeps this right when the low byte wraps: 5 - 240 = -235,
            // which is 21 as a byte.
            EXPECT_EQ(uint8_t(machine.ram(reads + round - 1) - machine.ram(reads + round)), 21)
                << reads << " " << round;
        }
    }
}

TEST(Board, RestoreRaisesOneNmiForEachPress) {
    Machine machine;
    machine.start("cia_interrupts.prg");
    machine.runCycles(200);
    machine.write(0xDD0F, 0);  // stops the other source
    for (int press = 1; press <= 2; ++press) {
        // An NMI comes from the change of the line and not from its level. The key is held for 500
        // cycles and must still count once, and it has to be let go before the next press can
        // count.
        machine->setKeyboardMask(true, kRestoreKeyCode);
        machine.runCycles(500);
        EXPECT_EQ(machine.ram(0x03), press);
        // Makes port A all outputs, as a scan of the keyboard does, so a key in the matrix would
        // pull a bit of port B low.
        machine.write(0xDC02, 0xFF);
        EXPECT_EQ(machine.read(0xDC01), 0xFF) << "no key of the matrix";
        machine->setKeyboardMask(false, kRestoreKeyCode);
        machine.runCycles(500);
    }
}

TEST(Board, AProgramScansKeysAndJoysticks) {
    Machine machine;
    machine.start("key_scan.prg");
    const auto scanned = [&](uint16_t results) {
        // Gives the running program time for a full scan with the new keys before its eight
        // results are copied out.
        machine.runCycles(2000);
        return std::vector<int>(&machine.ram(results), &machine.ram(results + 8));
    };
    constexpr uint16_t kByColumn = 0x10;
    constexpr uint16_t kByRow = 0x18;

    // The code holds two bit masks: 0x04 is what a scan by column finds, 0x02 what a scan by row
    // finds. So the key shows as 0x04 in entry 1 of the first table and as 0x02 in entry 2 of the
    // second.
    machine->setKeyboardMask(true, 0x0402);  // A
    // Here the numbers are bit positions: bit 4, 0x10, in entry 7 by column, and bit 7, 0x80, in
    // entry 4 by row.
    machine->keyPressed(4, 7);               // space
    EXPECT_THAT(scanned(kByColumn), ElementsAre(0, 0x04, 0, 0, 0, 0, 0, 0x10));
    EXPECT_THAT(scanned(kByRow), ElementsAre(0, 0, 0x02, 0, 0x80, 0, 0, 0));

    machine->setKeyboardMask(false, 0x0402);
    machine->keyReleased(4, 7);
    machine->getJoystick(1)->setJoystick(JoystickPort::kLeft | JoystickPort::kDown);
    // Releasing one direction must leave the other held, so joystick 1 still gives left, 0x04.
    machine->getJoystick(1)->releaseJoystick(JoystickPort::kDown);
    machine->getJoystick(2)->setJoystick(JoystickPort::kFire | JoystickPort::kUp);
    // A joystick pulls its port's lines whatever the scan selects, so it shows in all eight
    // entries. For joystick 2 that is fire and up: 0x10 | 0x01 = 0x11.
    EXPECT_THAT(scanned(kByColumn), ::testing::Each(0x04));
    EXPECT_THAT(scanned(kByRow), ::testing::Each(0x11));
}

TEST(Board, AProgramThatWaitsOnVoice3GoesOnAboveRealTimeAsInIt) {
    const auto finish = [](double speed) {
        Machine machine;
        machine->setSpeed(speed);
        machine.start("voice3_waits.prg");
        EXPECT_TRUE(machine.runUntil([&] { return machine.ram(0x02) != 0; }, 1'000'000)) << speed;
        // The cycle of the end is compared along with the eight values, so a wait that ends early
        // or late at high speed shows even if the values agree.
        return std::pair{machine.cycle(), std::vector<int>(&machine.ram(0x10), &machine.ram(0x18))};
    };
    const auto inRealTime = finish(1);
    EXPECT_EQ(finish(100), inRealTime);
    // More than four different values among the eight prove that voice 3 was moving. A silent one
    // would give equal results at both speeds too.
    EXPECT_GT(std::set(inRealTime.second.begin(), inRealTime.second.end()).size(), 4);
}

TEST(Board, Cia2SelectsTheVideoBankAndDrivesTheSerialBus) {
    struct Case {
        uint8_t direction, latch;
        uint32_t bank;
        uint8_t readBack;
    };
    // The bank is the inverse of the two lowest bits: 0x0A ends in binary 10 and gives bank 1.
    // Bits 6 and 7 read the serial lines, which bits 4 and 5 pull low when set: 0x11 reads 0x91
    // with bit 6 low, and 0x23 reads 0x63 with bit 7 low. With all pins as inputs, the bank bits
    // read high, which gives bank 0.
    const Case cases[] = {
        {0x3F, 0x07, 0, 0xC7}, {0x3F, 0x00, 3, 0xC0}, {0x3F, 0x0A, 1, 0xCA},
        {0x3F, 0x11, 2, 0x91}, {0x3F, 0x23, 0, 0x63}, {0x00, 0x00, 0, 0xC3},
    };
    Machine machine;
    for (const Case& c : cases) {
        machine.write(0xDD02, c.direction);
        machine.write(0xDD00, c.latch);
        EXPECT_EQ(machine->getVIC().getBank(), c.bank) << int{c.latch};
        EXPECT_EQ(machine.read(0xDD00), c.readBack) << int{c.latch};
        // Port B has nothing of port A's: its inputs are pulled up.
        EXPECT_EQ(machine.read(0xDD01), 0xFF) << int{c.latch};
    }
}

TEST(Board, TheProcessorWaitsUntilBothBusMastersLetGo) {
    struct Device final : NativeDevice {
        using NativeDevice::NativeDevice;
        // Stands in for an expansion device that is told when the video chip takes the bus. Once
        // broken is set it throws instead, to show what the machine does with a failing device.
        void setBusAvailable(bool available) override {
            if (broken) throw PinError("No pins for device");
            busAvailable = available;
        }
        bool busAvailable = true;
        bool broken = false;
    };
    Machine machine;
    Device device("Device", 0xDF00, 0xDFFF, 8, &machine.trace());
    machine->insertPortDevice(2, device);
    const auto dma = [&](bool on) { device.notifyOutput("REU_DMA", Computer::kDmaRequest, on, 1); };
    // True means that the bus is claimed, as in the video chip's own changeBA.
    const auto ba = [&](bool on) { machine->getVIC().notifyOutput("BA", 1, on, 1); };
    // A reference, so the checks below see the processor's state at that moment.
    const bool& ready = machine->getCPU()->core().ready;

    dma(true);
    ba(true);
    EXPECT_FALSE(device.busAvailable);
    // The two masters let go in one order here and in the other order further down. Either one
    // alone must keep the processor waiting.
    dma(false);
    EXPECT_FALSE(ready);
    dma(true);
    ba(false);
    EXPECT_FALSE(ready);
    dma(false);
    EXPECT_TRUE(ready);

    test::LogCapture log(machine.trace());
    device.broken = true;
    ba(true);
    // The device's exception must not leave the machine: it ends as one error line in the log.
    EXPECT_THAT(log.take(), ElementsAre("E onOutputChanged[BA]"));
    machine->removePortDevice(2);
}

TEST(Board, HasAllGlyphsWhateverTheRoms) {
    const test::TempDir directory;
    // Ten bytes cover glyph 0 and the first two rows of glyph 1. The rest of the 512 glyphs have
    // no data and must come out blank.
    const std::vector<uint8_t> characters = {0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x01};
    const auto computer = std::make_unique<Computer>(std::span<const uint8_t>(), characters, std::span<const uint8_t>(),
                                                     directory.path());
    std::vector<uint32_t> glyph(64);
    EXPECT_THAT(std::span(computer->getCharBitmap(511), 64), ::testing::ElementsAreArray(glyph));
    // 0x80 sets the leftmost pixel of row 0, which is index 0, and 0x01 the rightmost of row 1,
    // which is 8 + 7 = 15. Set pixels are opaque black, the others 0.
    glyph[0] = glyph[15] = 0xFF000000;
    EXPECT_THAT(std::span(computer->getCharBitmap(1), 64), ::testing::ElementsAreArray(glyph));
    EXPECT_EQ(computer->getCharBitmap(512), nullptr);
}

TEST(Board, NamesAddressesForTheDebugger) {
    Machine machine;
    EXPECT_STREQ(machine.trace().getAddressName(0xE37B), "Basic warm start (Runstop+Restore)");
    // A name belongs to one exact address, so the next address has none.
    EXPECT_EQ(machine.trace().getAddressName(0xE37C), nullptr);
    const auto comment = [&](uint16_t address) { return machine->getDatabus()->getEntry(address)->getComment(); };
    EXPECT_THAT(comment(0x0013), ::testing::StartsWith("Active I/O-Device"));
    // This comment describes a range and is found even at its last address.
    EXPECT_STREQ(comment(0x0258), "Basic input buffer (0x0200-0x0258)");

    char name[64];
    machine->getReadMemoryName(0xDD0D, name, sizeof name);
    EXPECT_STREQ(name, "CIA2.Get Interrupt mask and clear");
    // $DC1D repeats register $DC0D, but outside the chip's first 16 addresses the name is that of
    // the chip alone.
    machine->getWriteMemoryName(0xDC1D, name, sizeof name);
    EXPECT_STREQ(name, "CIA1");
}

TEST(Board, AssemblesIntoRam) {
    Machine machine;
    ASSERT_TRUE(machine->assemble("@loop\nINC $02\nJMP &loop\n", 0xE000));
    // The code lies in the RAM under the Kernal, so the ROMs must be switched out before the
    // processor can run it. 0x35 does that and keeps the I/O area in.
    machine.write(0x0001, 0x35);
    machine.jump(0xE000);
    machine.runCycles(80);
    // INC on the zero page takes 5 cycles and JMP 3, so 80 cycles make 80 / 8 = 10 rounds.
    EXPECT_EQ(machine.ram(0x02), 10);
}

}  // namespace
}  // namespace zelk
