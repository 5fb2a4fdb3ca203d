/*
 * Tests the REU memory expansion, whose transfers halt the processor and move bytes between its
 * own memory and the computer's. Tests fill the address and length registers, write the command
 * last to start, and let cycles pass before looking at either side. ReuMachine keeps the processor
 * in an idle loop for this, while the parameterized test runs a program that times the transfer.
 * The state tests share one snapshot taken in mid-transfer and load it into matching, differing
 * and absent units.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "c64/expansion/reu1750.hpp"
#include "support/machine.hpp"
#include "support/traced.hpp"

namespace zelk::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kReu = 0xDF00;
constexpr uint16_t kBlock = 0x0400;
// Bit 7 starts the transfer, bit 4 makes it start at once instead of waiting for a write to $FF00,
// and the lowest two bits choose the kind.
constexpr uint8_t kStash = 0x90;
constexpr uint8_t kFetch = 0x91;

/// A machine that idles, with an REU plugged in.
class ReuMachine : public Machine {
public:
    explicit ReuMachine(int sizeKB = 128)
        : reu(std::make_unique<REU1750>("REU1750", computer().getDatabus(), sizeKB, &trace())) {
        computer().insertPortDevice(2, *reu);
        // With interrupts disabled, a raised IRQ line stays visible to the tests and no handler
        // runs. The five cycles below cover SEI (2) and the first jump (3).
        write(0x0300, {0x78, 0x4C, 0x01, 0x03});  // SEI, then jump on the spot
        jump(0x0300);
        runCycles(5);
    }

    void begin(uint8_t command, uint16_t address, uint32_t reuAddress, uint16_t length) {
        write(kReu + 2, {uint8_t(address), uint8_t(address >> 8), uint8_t(reuAddress), uint8_t(reuAddress >> 8),
                         uint8_t(reuAddress >> 16), uint8_t(length), uint8_t(length >> 8)});
        // The command has to come last because it starts the transfer with whatever the other
        // registers hold.
        write(kReu + 1, command);
    }

    void stash(uint32_t reuAddress, const Bytes& bytes) {
        write(0x0800, bytes);
        begin(kStash, 0x0800, reuAddress, bytes.size());
        runCycles(bytes.size() + 1);
        // Reading the status clears it and drops any interrupt, so the next transfer starts fresh.
        read(kReu);
    }

    Bytes fetch(uint32_t reuAddress, uint16_t length) {
        // Clears the interrupt mask and the address control; a fixed address left by an earlier
        // transfer would repeat one byte.
        write(kReu + 9, {0, 0});
        begin(kFetch, 0x0800, reuAddress, length);
        runCycles(length + 1);
        return bytesAt(0x0800, length);
    }

    Bytes bytesAt(uint16_t address, size_t length) {
        Bytes bytes(length);
        // Reads through the bus, so a block that includes the status register clears it outside a
        // peek.
        for (uint8_t& byte : bytes) byte = read(address++);
        return bytes;
    }

    bool halted() { return !computer().getCPU()->core().ready; }
    bool interrupted() { return computer().getCPU()->core().irq.sources != 0; }

    // Belongs to the derived class and is therefore destroyed before the machine it is plugged
    // into.
    std::unique_ptr<REU1750> reu;
};

/// Four bytes: 1 2 3 4 at kBlock, against 1 2 7 8 at $010000 in the REU.
struct Transfer {
    const char* name;
    uint8_t command, length, irqMask, control;
    int stolenCycles;
    Bytes computer, expansion;
    // Full transfers advance by their length: Stash gives 4, 4, 0. Autoload restores the starting
    // values 0, 0, 4, and a fixed address keeps its 0. VerifyDiffers stops at the third byte with
    // 2, 2 and a remaining length of 2.
    std::array<uint8_t, 3> lowBytes;  ///< of the two address registers and the length, afterwards
    uint8_t status;
};

class ReuTransfer : public testing::TestWithParam<Transfer> {
protected:
    /// Gives the cycles that the program measured.
    static int run(ReuMachine& machine, const Transfer& t) {
        machine.stash(0x010000, {1, 2, 7, 8});
        machine.write(kBlock, {1, 2, 3, 4});
        // An image of REU registers 0 to 10 for the program: computer address $0400, REU address
        // $010000, and the case's command, length, mask and control.
        machine.write(0x10, {0, t.command, 0x00, 0x04, 0, 0, 1, t.length, 0, t.irqMask, t.control});
        machine.start("reu_transfer.prg");
        // The program's results are read from low memory: $02 the measured time, $03 the status,
        // $04 whether an interrupt came, and $05 set when it is done.
        EXPECT_TRUE(machine.runUntil([&] { return machine.ram(5) != 0; }, 2000));
        machine.runCycles(100);
        return machine.ram(2);
    }
};

TEST_P(ReuTransfer, MovesItsBytesWhileTheProcessorWaits) {
    const Transfer& t = GetParam();
    ReuMachine idle;
    ReuMachine machine;
    // The idle run has command 0 and moves nothing, so the difference is what the transfer alone
    // took. A swap needs two cycles a byte, 8 for four bytes.
    EXPECT_EQ(run(machine, t) - run(idle, Transfer{}), t.stolenCycles);

    const bool interrupts = t.status & 0x80;
    EXPECT_EQ(machine.ram(4), interrupts);
    // Reading clears the status, so after an interrupt the value is taken from the program's copy.
    EXPECT_EQ(interrupts ? machine.ram(3) : machine.read(kReu), t.status);
    // The status is down to 0x10 after the earlier read, the start bit is gone from the command,
    // and bits without a function read as 1.
    EXPECT_THAT(machine.bytesAt(kReu, 16),
                ElementsAre(0x10, t.command & 0x33, t.lowBytes[0], 4, t.lowBytes[1], 0, 1, t.lowBytes[2], 0,
                            t.irqMask | 0x1F, t.control | 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF));
    // The program leaves the command value in $FF00 in every case; only AtFF00, with bit 4 clear,
    // waits for that write.
    EXPECT_EQ(machine.ram(0xFF00), t.command);
    EXPECT_EQ(machine.bytesAt(kBlock, 4), t.computer);
    // Comes last because fetch overwrites the registers checked above.
    EXPECT_EQ(machine.fetch(0x010000, 4), t.expansion);
}

// The first byte moves in the cycle of the command itself, and one more cycle ends the transfer.
INSTANTIATE_TEST_SUITE_P(
    Each, ReuTransfer,
    testing::Values(Transfer{"Stash", 0x90, 4, 0xC0, 0, 4, {1, 2, 3, 4}, {1, 2, 3, 4}, {4, 4, 0}, 0xD0},
                    Transfer{"Fetch", 0x91, 3, 0x40, 0, 3, {1, 2, 7, 4}, {1, 2, 7, 8}, {3, 3, 0}, 0x50},
                    Transfer{"Swap", 0x92, 4, 0xA0, 0, 8, {1, 2, 7, 8}, {1, 2, 3, 4}, {4, 4, 0}, 0x50},
                    Transfer{"VerifyEqual", 0x93, 2, 0xE0, 0, 2, {1, 2, 3, 4}, {1, 2, 7, 8}, {2, 2, 0}, 0x50},
                    Transfer{"VerifyDiffers", 0x93, 4, 0xA0, 0, 2, {1, 2, 3, 4}, {1, 2, 7, 8}, {2, 2, 2}, 0xF0},
                    Transfer{"Autoload", 0xB0, 4, 0, 0, 4, {1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 4}, 0x50},
                    Transfer{"FixedComputer", 0x90, 3, 0, 0x80, 3, {1, 2, 3, 4}, {1, 1, 1, 8}, {0, 3, 0}, 0x50},
                    Transfer{"FixedReu", 0x91, 3, 0, 0x40, 3, {1, 1, 1, 4}, {1, 2, 7, 8}, {3, 0, 0}, 0x50},
                    Transfer{"NoLength", 0x90, 0, 0, 0, 0, {1, 2, 3, 4}, {1, 2, 7, 8}, {0, 0, 0}, 0x50},
                    Transfer{"AtFF00", 0x81, 4, 0xC0, 0, 4, {1, 2, 7, 8}, {1, 2, 7, 8}, {4, 4, 0}, 0xD0}),
    [](const auto& row) { return row.param.name; });

TEST(Reu, ADelayedFetchWaitsForFF00AndMayPassOverIt) {
    ReuMachine machine;
    machine.stash(0, {5, 6, 7});
    machine.begin(0x81, 0xFEFF, 0, 3);
    // A write next to $FF00 must not trigger it.
    machine.write(0xFF01, 1);
    machine.runCycles(20);
    EXPECT_EQ(machine.ram(0xFEFF), 0);

    // The three bytes land on $FEFF, $FF00 and $FF01. The REU's own write to $FF00 replaces the 1
    // and must not start anything again.
    machine.write(0xFF00, 1);
    machine.runCycles(4);
    EXPECT_FALSE(machine.halted());
    EXPECT_THAT(std::span(&machine.ram(0xFEFF), 3), ElementsAre(5, 6, 7));

    // Drives EXROM high and GAME low. Cartridge ROM now covers $FF00, yet the write there must
    // still start the transfer.
    machine->onOutputChanged(nullptr, "ExpansionPort", Computer::kCartridgeLines, Computer::kExrom, 3);
    machine.begin(0x81, kBlock, 0, 3);
    machine.write(0xFF00, 1);
    EXPECT_TRUE(machine.halted()) << "in Ultimax mode";
}

TEST(Reu, GivesWayToTheVideoChip) {
    ReuMachine machine;
    machine.write(0xD011, 0x1B);
    // Starts at a frame boundary, so that all 25 character rows fall within the transfer.
    machine.runFrames(1);
    const uint32_t start = machine.cycle();
    machine.begin(kStash, 0x1000, 0, 18'000);
    ASSERT_TRUE(machine.runUntil([&] { return !machine.reu->holdsBus(); }));
    // 18,000 bytes at a cycle each, plus 43 cycles lost on each of 25 rows, make 19,075.
    EXPECT_NEAR(machine.cycle() - start, 18'000 + 25 * 43, 30);
}

TEST(Reu, AddressesWrapAtItsSize) {
    // 96 is not a power of two, and 16,384 KB fills the whole range of the 24-bit address.
    for (const int sizeKB : {1, 96, 512, 16'384}) {
        ReuMachine machine(sizeKB);
        const uint32_t size = sizeKB * 1024;
        // With 1 KB the bytes land at 1023, 0 and 1, so address 1025 reads 3.
        machine.stash(size - 1, {1, 2, 3});
        // This address differs from the last one by half the size; wrapping too early would
        // overwrite the 1 stored there.
        machine.stash(size / 2 - 1, {4});
        EXPECT_EQ(machine.fetch(size - 1, 1), Bytes{1}) << sizeKB;
        EXPECT_EQ(machine.fetch(size / 2 - 1, 1), Bytes{4}) << sizeKB;
        EXPECT_EQ(machine.fetch(size + 1, 1), Bytes{3}) << sizeKB;
    }
    EXPECT_THROW(ReuMachine(0), std::invalid_argument);
    EXPECT_THROW(ReuMachine(16'385), std::invalid_argument);
}

TEST(Reu, PeekingLeavesTheInterruptAndUnpluggingReleasesEveryLine) {
    ReuMachine machine;
    machine.write(kReu + 9, 0xC0);
    machine.begin(kStash, kBlock, 0, 1);
    machine.runCycles(2);
    {
        const auto peeking = machine.trace().peek();
        // Offset 16 repeats the status. Finding 0xD0 twice shows that the first read cleared
        // nothing.
        EXPECT_THAT(machine.bytesAt(kReu, 17), Contains(0xD0).Times(2));
    }
    // Leaves the unit holding both the processor and the interrupt line when it is destroyed.
    machine.begin(kStash, kBlock, 0, 1000);
    machine.runCycles(10);
    ASSERT_TRUE(machine.halted() && machine.interrupted());

    machine.reu.reset();
    EXPECT_FALSE(machine.halted() || machine.interrupted());
    EXPECT_EQ(machine->getPortWindow(2)->getDevice(), nullptr);
}

/// A state from between the two cycles of a swap, with an earlier interrupt still raised.
class ReuState : public testing::Test {
protected:
    ReuState() {
        ReuMachine machine;
        machine.stash(0, {5, 6, 7, 8});
        machine.write(kReu + 9, 0xC0);
        // A length of 0 moves nothing but still reports the end of a block, which raises the
        // interrupt that the snapshot needs.
        machine.begin(kStash, kBlock, 0, 0);
        machine.runCycles(1);
        machine.write(kBlock, {1, 2, 3, 4});
        machine.begin(0x92, kBlock, 0, 4);
        // By now the first byte is exchanged and the block reads 5, 2, 3, 4.
        machine.runCycles(3);
        machine->saveState(&state_);
    }

    ConfigurationMap state_;
};

TEST_F(ReuState, FinishesItsTransfer) {
    ReuMachine machine;
    machine->loadState(&state_);
    EXPECT_TRUE(machine.halted() && machine.interrupted());
    // Three cycles before the save and six after it make the nine of a whole swap: eight for the
    // bytes and one to end.
    machine.runCycles(6);
    EXPECT_FALSE(machine.halted());
    EXPECT_THAT(machine.bytesAt(kBlock, 4), ElementsAre(5, 6, 7, 8));
    EXPECT_THAT(machine.fetch(0, 4), ElementsAre(1, 2, 3, 4));
}

TEST_F(ReuState, HoldsNoLineWhereTheUnitIsAbsentOrOfAnotherSize) {
    for (const bool present : {true, false}) {
        ReuMachine machine(256);
        // A transfer of the unit's own is running when the state arrives, and it has to be dropped
        // as well.
        machine.begin(kFetch, kBlock, 0, 1000);
        if (!present) machine->removePortDevice(2);
        LogCapture log(machine.trace());
        machine->loadState(&state_);
        EXPECT_THAT(log.take(), ElementsAre(present ? "E The current REU size[262144] doesn't match the size to be "
                                                      "loaded[131072]"
                                                    : "E Load Configuration of[class REU1750] failed, because the "
                                                      "device is not instanciated"));
        machine.runCycles(10);
        EXPECT_FALSE(machine.halted() || machine.interrupted());
        // This is the block as saved, so the refused swap did not go on and neither did the
        // earlier fetch.
        EXPECT_THAT(machine.bytesAt(kBlock, 4), ElementsAre(5, 2, 3, 4));
    }
}

TEST_F(ReuState, AddressesOutsideItsMemoryAreRefused) {
    ConfigurationMap* unit = state_.getContext("IO2")->getContext("IODevice");
    // 128 * 1024 is the first address past the end of a 128 KB unit. Each of the three keys is
    // refused with its own log line, and the processor is not left halted.
    for (const char* key : {"AddressMask", "TransferReuAddress", "ReuBase"}) unit->setInt(key, 128 * 1024);
    ReuMachine machine;
    LogCapture log(machine.trace());
    machine->loadState(&state_);
    EXPECT_EQ(log.take().size(), 3);
    machine.runCycles(6);
    EXPECT_FALSE(machine.halted());
}

}  // namespace
}  // namespace zelk::test
