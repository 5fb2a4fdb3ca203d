/*
 * Checks how a bus sends reads and writes to the memories mapped on it, and what breakpoints,
 * traces, observers and saved states make of them. The fixture is itself a small system whose bus
 * reaches each memory through a slot, and a slot names one memory for reading and another for
 * writing. Tests change the slots or call the bus directly, then compare values, log lines or
 * observed accesses.
 */
#include <gmock/gmock.h>

#include <map>

#include "framework/device.hpp"
#include "framework/system.hpp"
#include "support/traced.hpp"

namespace zelk {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

// Notes all kinds of access in one list, so that their order can be checked too.
struct Observer final : INativeMemoryWriteCallback, INativeMemoryReadCallback {
    void onWrite(NativeMemory*, uint32_t at, uint8_t value) override { note("write", at, value); }
    void onRead(NativeMemory*, uint32_t at, uint8_t value) override { note("read", at, value); }
    void onReadWord(NativeMemory*, uint32_t at, uint16_t word) override { note("word", at, word); }
    void note(const char* what, uint32_t at, int value) { seen.push_back(formatText("%s %X=%X", what, at, value)); }

    std::vector<std::string> seen;
};

/// The processor port, RAM up to $7FFF and a ROM over RAM at $A000; the rest is unmapped.
struct Bus : testing::Test, System {
    Bus() : System("Test", "/dev/null/") {
        test::openForTest(trace);
        bus.map(0x0000, 0x0001, &portSlot);
        bus.map(0x0002, 0x7FFF, &ramSlot);
        bus.map(0xA000, 0xBFFF, &romSlot);
    }
    void describeState(StateArchive&) override {}
    void reset(bool) override {}
    Databus* getDatabus() override { return &bus; }
    // There is no processor; the tests make each access themselves.
    MOS6502* getCPU() override { return nullptr; }

    // Members are made in the order they stand in, and the log, memories and bus below take this
    // reference, so it has to stay first.
    TraceContext& trace = getTraceContext();
    test::LogCapture log{trace};
    CPUIOPort port{"CPU-IO", 0x2F, 0x37, &trace};
    PlainMemory ram{true, "RAM", 0x0000, 0xFFFF, {}, &trace};
    PlainMemory rom{false, "ROM", 0xA000, 0xBFFF, std::array<uint8_t, 2>{0x34, 0x12}, &trace};
    MemorySlot portSlot{&port, &port};
    MemorySlot ramSlot{&ram, &ram};
    // Reads come from the ROM, while writes go to the RAM beneath it.
    MemorySlot romSlot{&rom, &ram};
    Databus bus{&trace};
    Observer observer;
};

TEST_F(Bus, BanksSwitchThroughTheSlot) {
    bus.write(0xA000, 0x77);
    // The low byte comes first: $34 at $A000 and $12 at $A001.
    EXPECT_EQ(bus.readWord(0xA000), 0x1234);
    EXPECT_EQ(bus.read(0xBFFF), 0);
    // The bus was given the slot's address, so the exchange takes effect without mapping again.
    // Reads now find the $77 written beneath the ROM, and the write of $99 leaves the ROM as it
    // was.
    romSlot = {&ram, &rom};
    bus.write(0xA000, 0x99);
    EXPECT_EQ(bus.read(0xA000), 0x77);
    EXPECT_EQ(rom.read(0xA000), 0x34);

    BlankMemory blank(&trace);
    romSlot = {&blank, &blank};
    bus.write(0xA000, 0);
    EXPECT_EQ(bus.readWord(0xA000), 0xFFFF);
}

TEST_F(Bus, UnmappedAddressesReadHighAndWarnOfWrites) {
    EXPECT_EQ(bus.read(0x9000), 0xFF);
    EXPECT_EQ(bus.readWord(0x9000), 0xFFFF);
    bus.write(0x9000, 5);
    EXPECT_THAT(log.take(), ElementsAre("W Invalid address for writing $9000=$05"));

    int value = 7;
    // $10002 must not wrap round to the RAM at $0002. All three calls have to fail, and the failed
    // reads leave `value` alone.
    EXPECT_FALSE(readMemory(0x9000, value) || readMemory(0x10002, value) || writeMemory(-1, 0));
    EXPECT_EQ(value, 7);
    char name[32];
    EXPECT_FALSE(getWriteMemoryName(0x9000, name, sizeof name));
    EXPECT_STREQ(name, "No writable memory at address!");
    // Just fits: 13 characters and the closing zero.
    EXPECT_TRUE(getReadMemoryName(0, name, 14));
    EXPECT_STREQ(name, "CPU-IO.CPU-IO");
}

TEST_F(Bus, BreakpointsPauseAfterTheAccessButNotForAPeek) {
    trace.setBreakpoint(Breakpoint::Read, 0xA000, true);
    trace.setBreakpoint(Breakpoint::Write, 0x0400, true);
    {
        // The inner peek ends first, and the outer one must still hold off the breakpoint.
        const auto outer = trace.peek();
        { const auto inner = trace.peek(); }
        bus.read(0xA000);
    }
    // None of these three pauses: a word read, a write where reads are watched, and a read where
    // writes are watched.
    bus.readWord(0xA000);
    bus.write(0xA000, 1);
    bus.read(0x0400);
    EXPECT_FALSE(trace.isPaused());

    EXPECT_EQ(bus.read(0xA000), 0x34);
    EXPECT_STREQ(trace.getPauseReason(), "MemoryRead");
    trace.setPaused(false, "User");
    // The value is cut to its low byte, so $141 is stored as $41.
    EXPECT_TRUE(writeMemory(0x0400, 0x141));
    EXPECT_STREQ(trace.getPauseReason(), "MemoryWrite");
    EXPECT_EQ(ram.cell(0x0400), 0x41);
}

TEST_F(Bus, ABusMadeWhileWatchedIsWatchedAndLeavesNothingBehind) {
    trace.setBreakpoint(Breakpoint::Read, 0x0400, true);
    {
        // This bus is made after the breakpoint was set, and has to pick it up by itself.
        Databus late{&trace};
        late.map(0x0400, 0x0400, &ramSlot);
        late.read(0x0400);
        EXPECT_STREQ(trace.getPauseReason(), "MemoryRead");
    }
    // `late` is gone by now, and clearing the breakpoint must not reach for it.
    trace.setBreakpoint(Breakpoint::Read, 0x0400, false);
    EXPECT_EQ(bus.read(0x0400), 0);
}

TEST_F(Bus, AccessesAreTracedWithTheirComments) {
    trace.setLevel(Module::Memory, TraceLevel::Debug);
    bus.getEntry(0xA000)->setComment("Start");
    bus.read(0xA000);
    bus.read(0xA001);
    bus.readWord(0xA000);
    bus.write(0xA000, 1);
    bus.write(0xA001, 2);
    bus.write(0x9000, 3);
    // A comment raises a byte read from D to V, but not a word read or a write. The unmapped write
    // gives two lines, its trace and the warning.
    EXPECT_THAT(log.take(), ElementsAre("V Read $A000=$34 Start", "D Read $A001=$12", "D Read $A000=$1234 Start",
                                        "D Write $A000=$01 Start", "D Write $A001=$02",
                                        "D Write $9000=$03 Invalid address", StartsWith("W Invalid")));
}

TEST_F(Bus, ObserversSeeAccessesThroughWindowsAndPorts) {
    const auto chip = std::make_shared<ExpansionMemory>(false, "Chip", 0xA000, 0xAFFF, rom.cells(), &trace, 0);
    chip->setReadCallback(&observer);
    chip->setWriteCallback(&observer);
    port.setWriteCallback(&observer);
    ram.setWriteCallback(&observer);
    NativeRedirectMemory window("Window", &trace);
    romSlot = {&window, &window};
    // A window without a target reads 0 here, and the observer hears nothing of it.
    EXPECT_EQ(bus.read(0xA000), 0);

    window.setTarget(chip);
    bus.write(0xA000, 0x55);
    bus.readWord(0xA000);
    bus.read(0xB000);  // beyond the chip
    bus.write(0x0001, 0x00);
    bus.write(0x0002, 0x66);
    // The chip reports the write of $55 though it keeps its $34, and a word read counts as two
    // byte reads and then the word. With direction $2F, bit 4 of the port is an input and still
    // high, so the $00 written is seen as $10.
    EXPECT_THAT(observer.seen, ElementsAre("write A000=55", "read A000=34", "read A001=12", "word A000=1234",
                                           "read B000=FF", "write 1=10", "write 2=66"));
}

TEST_F(Bus, ALoadedMemoryKeepsItsSizeAndRange) {
    PlainMemory small(true, "Small", 0x10, 0x12, std::array<uint8_t, 3>{1, 2, 3}, &trace);
    // Shares the cells of `small`, so it shows whether loading changes them in place.
    PlainMemory view(&small, nullptr);
    ConfigurationMap state("Small");
    small.saveState(&state);
    std::string data;
    EXPECT_TRUE(state.getString("Data", data) && data == "010203");

    state.setString("Data", "AABB");
    EXPECT_TRUE(small.loadState(&state));
    // Two bytes were loaded over three, so the last keeps its old 3.
    EXPECT_THAT(view.cells(), ElementsAre(0xAA, 0xBB, 3));
    state.setString("Data", "0405060708");
    state.setInt("Start", 0x2000);
    small.loadState(&state);
    // Of the five bytes the first three are taken, 4, 5 and 6, and the new start address is
    // refused.
    EXPECT_EQ(view.read(0x12), 6);
    EXPECT_EQ(small.toString().view(), "Small[0x10-0x12]");
    EXPECT_THAT(log.take(), ElementsAre(StartsWith("E Bad state value[Small/Data]"), StartsWith("E Bad state value"),
                                        StartsWith("E Bad state value[Small/Start]")));
}

TEST_F(Bus, AnEmptyExpansionWindowReadsOpenBus) {
    NativeDeviceIO window("IO1", 0xDE00, 0xDEFF, 4, &trace);
    std::map<int, int> counts;
    for (int i = 0; i < 7000; ++i) ++counts[window.read(0xDE00)];
    using testing::Key;
    EXPECT_THAT(counts, ElementsAre(Key(32), Key(66), Key(132), Key(255)));
    // Four in seven reads should give 255. For independent draws the standard deviation is about
    // 41, so 200 leaves room for nearly five of them.
    EXPECT_NEAR(counts[255], 4000, 200);
    EXPECT_THROW(window.getOutputPins(0), PinError);
}

TEST_F(Bus, AnExpansionWindowLoadsOnlyIntoTheSavedKindOfDevice) {
    struct Other : NativeDevice {
        using NativeDevice::NativeDevice;
        const char* getTypeName() const override { return "class Other"; }
    };
    NativeDeviceIO window("IO1", 0xDE00, 0xDEFF, 4, &trace);
    NativeDevice device("Device", 0xDE00, 0xDEFF, 4, &trace);
    Other other("Other", 0xDE00, 0xDEFF, 4, &trace);
    window.setDevice(&device);
    window.write(0xDE01, 42);
    ConfigurationMap state;
    window.saveState(&state);
    // Overwrites the 42, so that it can only come back from the saved state.
    window.write(0xDE01, 0);

    // One state is tried on no device, on one of another kind and on the right one. The first two
    // attempts each log an error and must not spoil the state for the third.
    for (NativeDevice* plugged : std::initializer_list<NativeDevice*>{nullptr, &other, &device}) {
        window.setDevice(plugged);
        window.loadState(&state);
    }
    EXPECT_EQ(other.read(0xDE01), 0);
    EXPECT_EQ(device.read(0xDE01), 42);
    EXPECT_THAT(
        log.take(),
        ElementsAre("E Load Configuration of[class NativeDevice] failed, because the device is not instanciated",
                    "E Load Configuration of[class NativeDevice] failed, because the instanciated device is "
                    "of worong type[class Other]"));
}

}  // namespace
}  // namespace zelk
