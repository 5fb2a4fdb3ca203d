/*
 * Tests a MIDI interface built on a 6850, plugged into port 1 of a whole machine. Received bytes
 * enter through queue and appear in the data register at the pace set by clock and divider;
 * written bytes leave through the callback and collect in sent_. Most tests clock the device alone
 * to count exact cycles, while the echo test runs a program on the processor. Register offsets and
 * interrupt line can be changed at any time with setRegisters.
 */
#include "c64/expansion/midi6850.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

#include "support/machine.hpp"
#include "support/traced.hpp"

namespace zelk::test {
namespace {

using testing::ElementsAre;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kControl = 0xDE00;
constexpr uint16_t kStatus = 0xDE00;
constexpr uint16_t kData = 0xDE01;

class Midi6850Test : public testing::Test {
protected:
    Midi6850Test() {
        machine_->insertPortDevice(1, midi_);
        midi_.setTransmitCallback(this, [](void* context, const uint8_t* bytes, int count) {
            auto& self = *static_cast<Midi6850Test*>(context);
            self.sent_.insert(self.sent_.end(), bytes, bytes + count);
            // A result other than 0 makes the device log a transmit error.
            return self.transmitResult_;
        });
    }

    void queue(const Bytes& bytes) { midi_.queueReceivedData(bytes.data(), bytes.size()); }

    /// Clocks the device alone.
    int cyclesUntilStatus(uint8_t bit) {
        int cycles = 0;
        for (; !(machine_.read(kStatus) & bit) && cycles < 5000; ++cycles) midi_.clock();
        return cycles;
    }

    const CpuCore& cpu() { return machine_->getCPU()->core(); }

    Machine machine_;
    // Declared after the machine whose trace it uses, and so destroyed before it. The four small
    // numbers after the address range are the offsets of control, status, receive and transmit;
    // then come the clock choice and the line, 0 for IRQ and 1 for NMI.
    MIDI6850 midi_{"MIDI6850", 0xDE00, 0xDEFF, 0, 0, 1, 1, 0, 0, &machine_.trace()};
    Bytes sent_;
    int transmitResult_ = 0;
};

TEST_F(Midi6850Test, AProgramEchoesBytesByIrqAndByNmi) {
    Bytes bytes(100);
    // The bytes run from 0x70 to 0xD3 and so include both MIDI data and status bytes.
    std::iota(bytes.begin(), bytes.end(), 0x70);
    for (const int line : {0, 1}) {
        midi_.setRegisters(0, 0, 1, 1, 0, line);
        sent_.clear();
        machine_.ram(4) = 0;
        machine_.start("midi_echo.prg");
        ASSERT_TRUE(machine_.runUntil([&] { return machine_.ram(4) != 0; }));

        queue(bytes);
        // The device's interrupt shows as source bit 4 on whichever line it is wired to.
        ASSERT_TRUE(machine_.runUntil([&] { return (line ? cpu().nmi : cpu().irq).sources == 4; }, 300));
        EXPECT_TRUE(machine_.runUntil([&] { return sent_ == bytes; }, 32'000)) << line;
        machine_.runCycles(300);
    }
}

TEST_F(Midi6850Test, TheClockAndTheDividerSetTheByteRate) {
    // Dividers 0, 1 and 2 stand for 1, 16 and 64. Clock 0 needs 16 cycles a byte before division,
    // so 16, 256 and 1024; clock 1 is four times as fast and clock 7 sixteen times.
    for (const auto& [frequency, divider, cycles] :
         {std::tuple{0, 0, 16}, {0, 1, 256}, {0, 2, 1024}, {1, 0, 4}, {1, 2, 256}, {1, 1, 64}, {7, 2, 64}}) {
        midi_.setRegisters(0, 0, 1, 1, frequency, 0);
        machine_.write(kControl, divider);
        queue({1, 2});
        // Waits out the first byte so that the count below starts on a byte boundary.
        cyclesUntilStatus(0x01);
        machine_.read(kData);
        EXPECT_EQ(cyclesUntilStatus(0x01), cycles + 1);
        machine_.read(kData);

        sent_.clear();
        machine_.write(kData, 9);
        midi_.clock();
        EXPECT_THAT(sent_, ElementsAre(9));
        EXPECT_EQ(cyclesUntilStatus(0x02), cycles + 1);
    }
}

TEST_F(Midi6850Test, AnOverrunKeepsTheNewerByteAndPeekingTakesNothing) {
    machine_.write(kControl, 0x95);
    queue({1, 2, 3});
    // Nobody reads byte 1, so byte 2 replaces it and sets the overrun bit.
    cyclesUntilStatus(0x20);
    {
        const auto peeking = machine_.trace().peek();
        EXPECT_EQ(machine_.read(kData), 2);
    }
    // Interrupt 0x80, overrun 0x20, transmitter empty 0x02 and receiver full 0x01. The real read
    // that follows, through a mirror, clears all but the transmitter bit.
    EXPECT_EQ(machine_.read(kStatus), 0xA3);
    EXPECT_EQ(machine_.read(kData + 0x10), 2);
    EXPECT_EQ(machine_.read(kStatus), 0x02);

    machine_.write(kControl, 0x03);
    EXPECT_EQ(cyclesUntilStatus(0x01), 5000) << "a master reset empties the queue";
}

TEST_F(Midi6850Test, MisuseAndLossAreLogged) {
    // Four separate offsets, so that each register can be accessed in its wrong direction.
    midi_.setRegisters(0, 2, 3, 1, 0, 0);
    transmitResult_ = 0x21;
    // Fills the buffer before the capture begins, so that the log starts with the loss of one more
    // byte.
    queue(Bytes(10'001, 1));
    LogCapture log(machine_.trace());
    queue({2});
    for (const int offset : {0, 1, 4}) EXPECT_EQ(machine_.read(0xDE00 + offset), 0xFF);
    // The first write to offset 1 is accepted and the second comes too early. The accepted byte
    // goes out on the next clock and meets the error result.
    for (const int offset : {1, 1, 2, 3, 4}) machine_.write(0xDE00 + offset, 0x55);
    midi_.clock();
    EXPECT_THAT(
        log.take(),
        ElementsAre("W Receive buffer full. C64 program doesn't read data fast enough.",
                    "W Control Register[0x00] can not be read", "W TransmitData Register[0x01] can not be read",
                    "W Register[0x04] not mapped for reading", "W Can not set TransmitData[0x55], because not ready",
                    "W Status Register[0x02] can not be written[0x55]",
                    "W ReceiveData Register[0x03] can not be written[0x55]",
                    "W Register[0x04] not mapped for writing[0x55]", "E Transmit[0x55] Error[0x0021]"));
}

TEST_F(Midi6850Test, ItsInterruptEndsWithRewiringOrUnpluggingAndReturnsWithAState) {
    midi_.setRegisters(0, 0, 1, 1, 0, 1);
    machine_.write(kControl, 0x35);  // interrupt while the transmitter is empty
    queue({7, 8});
    cyclesUntilStatus(0x01);
    ConfigurationMap state;
    machine_->saveState(&state);
    machine_.read(kData);

    midi_.setRegisters(4, 4, 5, 5, 0, 0);
    EXPECT_EQ(cpu().nmi.sources, 0);
    machine_->loadState(&state);
    EXPECT_EQ(cpu().nmi.sources, 4);
    // The old address answers again, so a state also restores the register offsets and the line.
    EXPECT_EQ(machine_.read(kStatus), 0x83);
    EXPECT_EQ(machine_.read(kData), 7);
    EXPECT_EQ(cyclesUntilStatus(0x01), 5000) << "the queue is not part of a state";

    machine_->removePortDevice(1);
    EXPECT_EQ(cpu().nmi.sources, 0);
    // With the port empty, the saved interrupt must not be raised, as no device could ever clear
    // it.
    machine_->loadState(&state);
    EXPECT_EQ(cpu().nmi.sources, 0);
}

}  // namespace
}  // namespace zelk::test
