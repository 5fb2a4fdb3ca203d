/*
 * Exercises an emulated 1541 on a serial bus by writing its registers and memory and checking bus
 * lines, register reads, events, trace lines and saved states. A step starts from the port values
 * and lines that the steps before it in the same test left. Time is passed by clocking the drive
 * or its mechanic, or by letting the bus catch up. Saved states are checked by loading them into a
 * changed or different drive or bus and going on from there.
 */
#include <gmock/gmock.h>

#include <map>
#include <sstream>

#include "recorders.hpp"
#include "support/drive.hpp"
#include "support/traced.hpp"

namespace zelk::test {
namespace {

constexpr uint16_t kSerialPort = 0x1800;
constexpr uint16_t kControlPort = 0x1C00;

/// Notes both of a drive's event channels.
class EventRecorder final : public IInfoCallback {
public:
    // The notes are static because the captureless lambda below has no recorder to reach them
    // through. Clearing them drops what an earlier recorder left.
    explicit EventRecorder(DiscDrive1541& drive) : drive_(drive) {
        events_.clear();
        drive.setInfoSink(this);
        drive.setInfoFunction([](uint64_t, int code, void* value) {
            events_.push_back(formatText("%X=%d", code, static_cast<int>(reinterpret_cast<uintptr_t>(value))));
        });
    }
    ~EventRecorder() { drive_.setInfoSink(nullptr); }

    Texts take() { return std::exchange(events_, {}); }

private:
    // Notes just the first data byte, so "type 4 of 8=1 in 4" is type 4 from device 8, first byte
    // 1 of 4.
    void info(InfoType type, uint8_t device, const uint8_t* data, uint32_t length) override {
        events_.push_back(formatText("type %d of %d=%d in %u", static_cast<int>(type), device, data[0], length));
    }

    static inline Texts events_;
    DiscDrive1541& drive_;
};

class Drive : public testing::Test {
protected:
    // A set bit in the lines means released, so a cleared one means pulled low.
    bool dataIsLow() const { return !(bus.getCPULines() & SerialBus::kDataIn); }
    /// The drives see them from their next cycle on, the bus's cycle being 0.
    void computerSets(uint32_t outputs) {
        bus.setCPULines(outputs);
        bus.catchUp(1);
    }
    bool senseWritable() const { return drive.read(kControlPort) & 0x10; }

    std::string savedText() {
        ConfigurationMap state;
        drive->saveState(&state);
        std::ostringstream text;
        EXPECT_TRUE(state.writeText(text));
        return text.str();
    }

    // The order matters: the bus takes the trace and the drive takes the bus, and they are
    // destroyed the other way round.
    TraceContext trace{nullptr, "test"};
    SerialBus bus{&trace};
    TestDrive drive{bus, 8};
};

TEST_F(Drive, AddressMap) {
    drive.write(0x0805, 0x42);
    EXPECT_EQ(drive.read(0x0005), 0x42);
    drive.write(0x07FF, 0x43);
    EXPECT_EQ(drive.read(0x0FFF), 0x43);
    // The registers repeat every 16 bytes, so both addresses reach register 2, the direction of
    // port B. 0x1A makes bits 1, 3 and 4 of the serial port outputs: data, clock and the ATN
    // acknowledge.
    EXPECT_EQ(drive.read(0x1BF2), 0x1A);
    EXPECT_EQ(drive.read(0x1FF2), 0x6F);
    for (const uint16_t unmapped : {0x1000, 0x17FF, 0x2000, 0xBFFF})
        EXPECT_FALSE(drive->getDatabus()->getEntry(unmapped));

    for (const uint16_t rom : {0xC000, 0xFFFD}) {
        const uint8_t before = drive.read(rom);
        drive.write(rom, ~before);
        EXPECT_EQ(drive.read(rom), before);
    }
    EXPECT_STREQ(drive->getDatabus()->getEntry(0x0007)->getComment(), "Buffer #0 sector register");
    EXPECT_STREQ(drive->getTraceContext().getAddressName(0xC118), "Turn LED on");
    EXPECT_EQ(drive->getTraceContext().getModuleCount(), 12);
}

TEST_F(Drive, NtscLeavesOutOneCycleIn45) {
    drive->setNTSC(true);
    drive.write(0x1808, 200);
    drive.write(0x1809, 0);
    // At cycle 90 the timer has counted 90 - 90 / 45 = 88, and at cycle 135 it has counted 135 - 3
    // = 132.
    for (uint32_t cycle = 0; cycle <= 90; ++cycle) drive->clock(cycle);
    EXPECT_EQ(drive.read(0x1808), 200 - 88);

    ConfigurationMap state;
    drive->saveState(&state);
    // Switched off so that only the loaded state can turn it on again. Otherwise all of the next
    // 45 cycles would count and leave 200 - 133.
    drive->setNTSC(false);
    drive->loadState(&state);
    for (uint32_t cycle = 91; cycle <= 135; ++cycle) drive->clock(cycle);
    EXPECT_EQ(drive.read(0x1808), 200 - 132) << "the state brings NTSC along";
}

TEST_F(Drive, HoldsDataLowWhileAtnAndItsAcknowledgeDiffer) {
    for (const bool atn : {true, false}) {
        for (const uint8_t port : {0x00, 0x10, 0x02, 0x12}) {
            drive.write(kSerialPort, port);
            bus.setCPULines(atn ? SerialBus::kAtnOut : 0);
            // Bit 1 pulls DATA directly and bit 4 is the acknowledge. With ATN set and port 0x00
            // the two differ, so DATA goes low and the port reads 0x81: ATN in bit 7, DATA in bit
            // 0.
            const bool low = (port & 0x02) || atn != bool(port & 0x10);
            EXPECT_EQ(dataIsLow(), low) << "before the processor can see ATN";
            bus.catchUp(1);
            EXPECT_EQ(drive.read(kSerialPort), port | low | atn << 7);
        }
    }
}

TEST_F(Drive, SeesOtherDrivesAndItsOwnNumber) {
    drive.write(kSerialPort, 0x08);
    for (const auto& [number, port] : {std::pair{9, 0x20}, {10, 0x40}, {11, 0x60}}) {
        const TestDrive other(bus, number);
        computerSets(SerialBus::kDataOut);
        computerSets(0);
        // Bits 5 and 6 hold the number less 8, so drive 10 reads 0x40. Bit 2 is the clock that
        // drive 8 pulls, and bit 0 is clear as DATA was let go again.
        EXPECT_EQ(other.read(kSerialPort), port | 0x04);
    }
}

TEST_F(Drive, ByteReadySetsOverflowAndLatchesTheByte) {
    drive.write(0x1C0B, 0x01);
    drive.write(0x1C0C, 0xEE);
    drive.write(kControlPort, 0x04);
    DiscDriveMechanic1541G& mechanic = drive->getMechanic();
    // CA1 starts low, so the first byte makes no edge.
    int cycles = 0;
    // The density bits are 0, which makes a byte last 32 cycles: the first is ready at 30 and the
    // second at 62.
    for (; cycles < 100 && !drive->getCPU()->core().flagV; ++cycles) mechanic.clock();
    EXPECT_EQ(cycles, 30);
    for (; cycles < 100 && !(drive.read(0x1C0D) & 0x02); ++cycles) mechanic.clock();
    EXPECT_EQ(cycles, 62);

    // Four cycles are one bit here: the mechanic has moved on from 10001000 to 00010001, while the
    // port still gives the latched 0x88.
    for (int i = 0; i < 4; ++i) mechanic.clock();
    EXPECT_EQ(mechanic.getLastReadByte(), 0x11);
    EXPECT_EQ(drive.read(0x1C01), 0x88);
}

TEST_F(Drive, ADiscChangePassesTheWriteProtectSensor) {
    drive->setWriteProtection(true);
    drive->clock(1000);
    drive->insertEmptyDisc();
    // The change takes 250,000 cycles from cycle 1000, so 251,000 is the last one at which the
    // sensor has not moved.
    drive->clock(251'000);
    EXPECT_FALSE(senseWritable());
    drive->clock(251'001);
    {
        // An ordinary read uses up the writable moment of the change. A read while peeking must
        // not, so the next one still sees it and only the one after that is back to protected.
        const auto peeking = drive->getTraceContext().peek();
        EXPECT_TRUE(senseWritable());
    }
    EXPECT_TRUE(senseWritable());
    EXPECT_FALSE(senseWritable());
    drive->setWriteProtection(false);
    EXPECT_TRUE(senseWritable());
}

TEST_F(Drive, ReportsDiscsAndTheMechanism) {
    EventRecorder events(*drive);
    drive->insertEmptyDisc();
    EXPECT_STREQ(drive->getDiscImage(), "Empty");
    // A change reaches the function before the sink. Code 20000005 has no counterpart in the sink.
    EXPECT_EQ(events.take(), (Texts{"20000004=1", "type 4 of 8=1 in 4", "20000005=1"}));
    drive->ejectDisc();
    EXPECT_STREQ(drive->getDiscImage(), "-");
    EXPECT_EQ(events.take(),
              (Texts{"20000004=0", "type 4 of 8=0 in 4", "20000001=0", "type 2 of 8=0 in 4", "20000005=0"}));

    drive.write(kControlPort, 0x4F);
    EXPECT_EQ(events.take(), (Texts{"20000001=255", "type 2 of 8=255 in 4", "20000003=1", "type 3 of 8=1 in 4",
                                    "20000002=1", "type 1 of 8=1 in 4"}));
    // Half of the stepper's pins, or of the density's, change nothing.
    drive.write(0x1C02, 0x2D);
    // Direction 0x2D leaves only bit 0 of the stepper's pair and bit 5 of the density's as
    // outputs. The pairs therefore keep 11 and 10 from 0x4F, although 0x2C has other values in
    // both bits.
    drive.write(kControlPort, 0x2C);
    EXPECT_EQ(drive.read(kControlPort), 0xCF);
}

TEST_F(Drive, PowerAndReset) {
    drive.write(kSerialPort, 0x02);
    drive.write(kControlPort, 0x0C);
    drive.write(0x0300, 1);
    drive->reset(false);
    EXPECT_EQ(drive.read(0x0300), 1);
    drive->reset(true);
    EXPECT_EQ(drive.read(0x0300), 0);
    EXPECT_TRUE(dataIsLow());

    EventRecorder events(*drive);
    drive->powerOff();
    // ATN is pulled while the drive is off, so a low DATA line would mean that it still answers.
    bus.setCPULines(SerialBus::kAtnOut);
    EXPECT_FALSE(dataIsLow());
    drive->powerOn();
    EXPECT_TRUE(dataIsLow());
    EXPECT_EQ(events.take(), (Texts{"20000003=0", "type 3 of 8=0 in 4", "20000002=0", "type 1 of 8=0 in 4",
                                    "type 8 of 8=0 in 1", "type 8 of 8=1 in 1"}));
}

TEST_F(Drive, PullsClockAgainWithTheSameOutputOnceTheBusHasLetItGo) {
    const auto clockIsLow = [&] { return !(bus.getCPULines() & SerialBus::kClockIn); };
    drive.write(kSerialPort, 0x08);
    ConfigurationMap released;
    drive.write(kSerialPort, 0x00);
    bus.saveState(&released);
    drive.write(kSerialPort, 0x08);
    ASSERT_TRUE(clockIsLow());

    // Only the bus goes back, while the drive's port still holds 0x08. Writing 0x08 again must
    // reach the bus even though the port's value does not change.
    bus.loadState(&released);
    EXPECT_FALSE(clockIsLow());
    drive.write(kSerialPort, 0x08);
    EXPECT_TRUE(clockIsLow());

    drive->powerOff();
    drive->powerOn();
    EXPECT_FALSE(clockIsLow());
    drive.write(kSerialPort, 0x08);
    EXPECT_TRUE(clockIsLow());
}

TEST_F(Drive, RunsOnWithoutItsBus) {
    drive.write(kSerialPort, 0x0A);
    drive->disconnect();
    drive->powerOff();
    drive->powerOn();
    for (uint32_t cycle = 0; cycle < 100; ++cycle) drive->clock(cycle);
    drive.write(kSerialPort, 0x0A);
    EXPECT_EQ(bus.getCPULines(), uint32_t{SerialBus::kDataIn | SerialBus::kClockIn});
}

TEST_F(Drive, TracesJobsAndCommands) {
    using namespace std::string_view_literals;
    // Writes the first byte last and mutes the memory trace until then, so the line returned is
    // the one this write causes with the other bytes already in place.
    const auto lineAfter = [&](uint16_t address, std::string_view bytes) {
        LogCapture log(drive->getTraceContext());
        drive->getTraceContext().setLevel(Module::Memory, TraceLevel::Warning);
        for (size_t i = 1; i < bytes.size(); ++i) drive.write(address + i, bytes[i]);
        drive->getTraceContext().setLevel(Module::Memory, TraceLevel::Info);
        drive.write(address, bytes[0]);
        const Texts lines = log.take();
        return lines.empty() ? "" : lines.front();
    };
    const auto zeros = [](int count) {
        std::string text;
        while (count--) text += "[00]";
        return text;
    };
    EXPECT_EQ(lineAfter(0x0001, "\x80"), "I Status Buffer 1 [Read Sector] [--,-- (0x00)] Ready");
    EXPECT_EQ(lineAfter(0x0804, "\x7B"), "I Status Buffer 4 [Read Header] [29,DISK ID MISMATCH]");
    // The buffer is 42 bytes long, up to 0x0229: 3 letters and 39 zeros.
    EXPECT_EQ(lineAfter(0x0200, "I0:"), "I CommandBuffer[I0[3A]" + zeros(39) + "]");
    EXPECT_EQ(lineAfter(0x0200, "M-E\x01\x05"), "I CommandBuffer[M-E $0501]");
    // The suffix sv keeps the zero byte, at which a plain literal would end. Of the 40 bytes
    // announced, only 42 - 6 = 36 lie in the buffer: EA and 35 zeros.
    EXPECT_EQ(lineAfter(0x0200, "M-W\x00\x03\x28\xEA"sv), "I CommandBuffer[M-W $0300 40 bytes] [EA]" + zeros(35));
    EXPECT_EQ(lineAfter(0x07FF, "\x99"), "");
    // The dump stops at the end of the RAM, 0x07FF, and does not go on into its mirror.
    EXPECT_EQ(lineAfter(0x0200, "M-R\xFE\x07\x04"), "I CommandBuffer[M-R $07FE 4 bytes] [00][99]");
    EXPECT_EQ(lineAfter(0x0200, "M-R\xFF\xFF\xFF"), "I CommandBuffer[M-R $FFFF 255 bytes] ");
    EXPECT_EQ(lineAfter(0x022A, "\x0C"), "I DOS Command[$0C] (Open $)");
    EXPECT_EQ(lineAfter(0x022A, "\x0D"), "I DOS Command[$0D]");
}

TEST_F(Drive, AStateLoadedSilentlyGoesOnAsItWould) {
    const auto run = [&](uint32_t from, uint32_t to) {
        for (uint32_t cycle = from; cycle < to; ++cycle) drive->clock(cycle);
    };
    drive.insert<D64>(sampleD64());
    drive.startJob(TestDrive::kWrite, 3, 10);
    run(0, 90'001);
    ConfigurationMap state;
    drive->saveState(&state);
    run(90'001, 400'000);
    ASSERT_EQ(drive.jobResult(), TestDrive::kJobDone);
    const std::string expected = savedText();

    // With the disc gone, the interrupted write can only finish if the state brings the disc back.
    // The recorder comes after these two steps so as not to note their events.
    drive->ejectDisc();
    drive->powerOn();
    EventRecorder events(*drive);
    drive->loadState(&state);
    EXPECT_EQ(events.take(), Texts{});
    EXPECT_TRUE(drive.isBusy());
    run(90'001, 400'000);
    EXPECT_TRUE(savedText() == expected);
}

TEST(DriveState, KeepsItsLinesOnABusThatWasWiredInAnotherOrder) {
    constexpr uint32_t kBothReleased = SerialBus::kClockIn | SerialBus::kDataIn;
    TraceContext trace{nullptr, "test"};
    // The device numbers in the order of attaching. 0 is a drive that was switched off and has gone.
    using Order = std::vector<uint8_t>;
    // The drives are built inside the map and stay at their addresses when it is returned. Number
    // 0 takes its turn on the bus, then is switched off and erased.
    const auto attach = [](SerialBus& bus, const Order& order) {
        std::map<uint8_t, TestDrive> drives;
        for (const uint8_t number : order) {
            drives.try_emplace(number, bus, number);
            if (number == 0) drives.at(0)->powerOff();
            drives.erase(0);
        }
        return drives;
    };

    const std::pair<Order, Order> kCases[] = {{{8, 9}, {9, 8}}, {{8}, {9, 8}}, {{0, 8}, {8}}, {{8}, {0, 8}}};
    for (const auto& [then, now] : kCases) {
        SCOPED_TRACE(testing::PrintToString(std::pair{then, now}));
        SerialBus oldBus(&trace);
        auto oldDrives = attach(oldBus, then);
        oldDrives.at(8).write(kSerialPort, 0x02);
        SerialBus bus(&trace);
        auto drives = attach(bus, now);
        const auto copy = [](IPersistentState& from, IPersistentState& to) {
            ConfigurationMap state;
            from.saveState(&state);
            to.loadState(&state);
        };
        copy(oldBus, bus);
        // Drives are paired by number, so each one in the old order must also be in the new.
        for (const auto& [number, old] : oldDrives) copy(*old, *drives.at(number));

        EXPECT_EQ(bus.getCPULines(), SerialBus::kClockIn);
        drives.at(8).write(kSerialPort, 0x0A);
        EXPECT_EQ(bus.getCPULines(), 0);
        // Had the state gone by position, {8} loaded into {9, 8} would leave DATA held in the name
        // of drive 9, and it would stay low here.
        drives.erase(8);
        EXPECT_EQ(bus.getCPULines(), kBothReleased);
    }
}

}  // namespace
}  // namespace zelk::test
