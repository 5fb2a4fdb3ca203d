/*
 * Exercises the debugging functions on a machine that runs the program of Rig: breakpoints,
 * stepping, comments, trace levels, disassembly and the screen trace. A test typically starts the
 * clock, waits until the recorder has counted a stop, examines the halted machine and lets it go
 * on. The awaited counts are totals, so the stops of one test are awaited as 1, 2, 3 and 4. Calls
 * through the class and calls through the flat functions with a handle act on the same machine.
 */
#include "runtime/rig.hpp"

namespace zelk::test {
namespace {

using namespace ZelkRuntime;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Pair;

using Debugger = Rig;

// A std::string can't be built from null, which the flat getters return when they have no text.
std::string textOr(const char* text) {
    return text ? text : "(none)";
}

TEST_F(Debugger, StopsStepsAndRunsToTheNextRts) {
    computer.setBreakpoint(kCount, true);
    clock.startSystemClock();
    ASSERT_TRUE(awaitStops(1));
    EXPECT_TRUE(computer.isSingleStep());
    const CPURegisters& registers = computer.getRegistersCPU();
    // The object behind `registers` is refreshed by a later getRegistersCPU(), which is why the
    // call after the step ignores its result. The copy keeps the state at kCount.
    const CPURegisters before = registers.CreateCopy();

    computer.step();
    ASSERT_TRUE(awaitStops(2));
    computer.getRegistersCPU();
    EXPECT_EQ(before.RegPC(), kCount);
    EXPECT_EQ(std::tuple(registers.RegPC(), registers.RegA(), registers.RegX(), registers.RegSP()),
              std::tuple(kIncrement, 0x80, 0xFF, 0xFD));
    EXPECT_TRUE(registers.FlagN() && !registers.FlagZ() && !registers.FlagB());

    setRunControl(handle, ZELK_RUN_TO_RTS);
    ASSERT_TRUE(awaitStops(3));
    EXPECT_EQ(computer.readMemory(kPasses), 1);

    // Left on, this breakpoint would stop the next pass before the write is reached.
    computer.setBreakpoint(kCount, false);
    computer.setMemoryWriteBreakpoint(kPasses, true);
    EXPECT_TRUE(computer.getMemoryWriteBreakpoint(kPasses) && !computer.getMemoryReadBreakpoint(kPasses));
    computer.run();
    ASSERT_TRUE(awaitStops(4));
    clock.stopSystemClock();
    // The last two stops name the same address and differ only in their reason.
    EXPECT_THAT(events.stops, ElementsAre(Pair("Operation", kCount), Pair("Operation", kIncrement),
                                          Pair("Operation", kReturn), Pair("MemoryWrite", kReturn)));
}

TEST_F(Debugger, ADriveIsDebuggedAndResetLikeAComputer) {
    Recorder driveEvents;
    const auto drive = addDrive(8);
    drive->setCallback(&driveEvents);
    drive->setBreakpoint(kLoop, true);
    clock.startSystemClock();
    ASSERT_TRUE(eventuallyLocked([&] { return !driveEvents.stops.empty(); }));
    // A breakpoint in the drive halts the drive alone.
    EXPECT_FALSE(computer.isSingleStep());

    // Still set, the breakpoint would stop the drive at kLoop again after the reset.
    drive->setBreakpoint(kLoop, false);
    resetComputer(clock.getSystemHandle(), drive->getSystemHandle(), false);
    drive->run();
    // Starting up counts as the first reset, so the drive reaches 2 while the computer stays at 1.
    EXPECT_TRUE(eventually([&] { return drive->readMemory(kResets) == 2; }));
    EXPECT_EQ(computer.readMemory(kResets), 1);
}

TEST_F(Debugger, AddressesAndModulesOutOfRangeAreIgnored) {
    // These are the nearest addresses outside 0 to 0xFFFF. A failed read must leave `value` as it
    // was.
    for (const int address : {-1, 0x10000}) {
        int value = 7;
        EXPECT_FALSE(readMemory(handle, address, &value) || writeMemory(handle, address, 1));
        EXPECT_EQ(value, 7);
        computer.setBreakpoint(address, true);
        computer.setAddressComment(address, "none");
        EXPECT_FALSE(computer.getBreakpoint(address));
        EXPECT_EQ(computer.getAddressComment(address), "");
    }
    EXPECT_EQ(getTraceModuleName(handle, 15), nullptr);
    EXPECT_FALSE(isTracing(handle, 16, ZELK_LEVEL_ERROR));
}

TEST_F(Debugger, TheBoardsCommentsAreSeenBehindTheFrontEndsOwn) {
    const auto comment = [&](int address) { return textOr(getAddressComment(handle, address)); };
    EXPECT_THAT(comment(0x13), testing::StartsWith("Active I/O-Device"));
    // Both this address and 0xF0 are the last of their ranges, so the ends are inclusive.
    EXPECT_EQ(comment(0x0258), "Basic input buffer (0x0200-0x0258)");
    EXPECT_EQ(comment(0xF0), "Highbytes of screenrow starts (0x00D9-0x00F0)");
    EXPECT_EQ(getAddressComment(handle, 0xC000), nullptr);

    setAddressComment(handle, 0x13, "the device");
    EXPECT_EQ(comment(0x13), "the device");
    EXPECT_EQ(computer.getAddressComment(0x13), "the device");
    // Null takes the front end's comment away and uncovers the board's.
    setAddressComment(handle, 0x13, nullptr);
    EXPECT_THAT(comment(0x13), testing::StartsWith("Active I/O-Device"));

    // LDA #$01, STA $D020, RTS in the input buffer; the store's line is the front end's.
    const int program[] = {0xA9, 0x01, 0x8D, 0x20, 0xD0, 0x60};
    for (int i = 0; i < 6; ++i) writeMemory(handle, 0x0200 + i, program[i]);
    setAddressComment(handle, 0x0202, "the border");
    std::vector<std::pair<int, std::string>> rows;
    const uint64_t lister = createDisassembler(handle);
    // The callback is a plain function pointer, so the lambda can't capture anything; `rows`
    // travels as the context number and is cast back inside.
    disassemble(lister, reinterpret_cast<uint64_t>(&rows), 0x0200, 0x0206, nullptr,
                [](uint64_t, uint64_t context, int, int state, const tagDisassembleData* row) {
                    if (state == ZELK_LISTING_ENTRY) {
                        reinterpret_cast<decltype(rows)*>(context)->emplace_back(row->address, textOr(row->comment));
                    }
                });
    freeDisassembler(lister);
    // A row is commented by its own address, so 0x0205 falls back to the range around it, while
    // 0x0202 shows the front end's text.
    EXPECT_THAT(rows, ElementsAre(Pair(0x0200, "Basic input buffer (0x0200-0x0258)"), Pair(0x0202, "the border"),
                                  Pair(0x0205, "Basic input buffer (0x0200-0x0258)")));
}

TEST_F(Debugger, TraceModulesShowAndSetTheirLevels) {
    auto modules = computer.getTraceModules();
    ASSERT_EQ(modules.size(), 15U);
    EXPECT_EQ(std::tuple(modules[0].Name(), modules[0].Level()), std::tuple("Global", TraceModule::Info));
    EXPECT_EQ(std::tuple(modules[1].Name(), modules[1].Level()), std::tuple("CPU", TraceModule::Warning));

    modules[0].setLevel(TraceModule::Off);
    EXPECT_EQ(modules[0].Level(), TraceModule::Off);
    // The object above shows the level it was given, but a fresh query tells the one in force, and
    // that doesn't drop below Error.
    EXPECT_EQ(computer.getTraceModules()[0].Level(), TraceModule::Error);

    logError(handle, "100% wrong");
    // The percent sign comes through unchanged, so the text isn't taken as a format.
    EXPECT_THAT(events.errors, ElementsAre("100% wrong"));
}

TEST_F(Debugger, AssemblesAFileAndListsIt) {
    const std::string source = folder.file("source.asm");
    EXPECT_FALSE(assembleFile(handle, source.c_str(), 0xC000));
    writeText(source, "NOP\nlda #$01\n");
    EXPECT_FALSE(assembleFile(handle, source.c_str(), 0xC000));
    writeText(source, "@loop\r\nINX\r\nBNE @loop\r\nRTS\r\n");
    EXPECT_TRUE(assembleFile(handle, source.c_str(), 0xC000));
    // INX takes one byte and BNE two, so RTS lands at 0xC003.
    computer.setAddressComment(0xC003, "the end");

    std::string order;
    std::vector<MOS6502Disassembly> rows;
    MOS6502Disassembler disassembler(computer);
    disassembler.OnClear.add([&](auto&) { order += 'C'; });
    disassembler.OnStart.add([&](auto& sender) {
        order += 'S';
        sender.disassemble(0, 1);  // refused, since it would pull the listing from under this one
    });
    disassembler.OnDone.add([&](auto&) { order += 'D'; });
    // add() returns what remove() needs; a '!' in the order would mean that the handler had
    // stayed.
    disassembler.OnDone.remove(disassembler.OnDone.add([&](auto&) { order += '!'; }));
    disassembler.OnEntry.add([&](auto&, int, const auto& row) {
        order += 'E';
        rows.push_back(row);
    });
    disassembler.disassemble(0xC000, 0xC004, folder.file("listing.txt"));
    disassembler.Dispose();

    // This check is fatal because the rows are indexed below. There is no C, as this listing
    // raises no OnClear.
    ASSERT_EQ(order, "SEEED");
    EXPECT_THAT(rows[1].CommandLine(), HasSubstr("BNE"));
    EXPECT_EQ(rows[2].Comment(), "the end");
    // The rows are copies that still reach the computer after their disassembler has been disposed
    // of.
    rows[2].setBreakpoint(true);
    EXPECT_TRUE(computer.getBreakpoint(0xC003) && rows[2].Breakpoint());
    EXPECT_THAT(readText(folder.file("listing.txt")), HasSubstr("INX"));
}

TEST_F(Debugger, TheScreenTraceIsReadUpToALineBreak) {
    computer.writeMemory(0xD021, 2);
    computer.enableScreenTrace(true);
    computer.enableScreenLineBreak(40, true);
    clock.startSystemClock();
    ASSERT_TRUE(awaitStops(1));

    const auto states = computer.getScreenBufferStates();
    // The states are indexed by line and then column, whereas getScreenBufferStateAt() takes x
    // before y.
    ASSERT_EQ(std::tuple(states.size(), states[0].size()), std::tuple(312U, 130U));
    EXPECT_EQ(states[30][60].Colors(), std::vector(8, 2));
    EXPECT_THAT(states[30], testing::Contains(testing::Property(&ScreenBufferState::CPU, HasSubstr("RTS"))));
    // A state fetched singly carries no pixels, unlike the same one in the full list.
    EXPECT_THAT(computer.getScreenBufferStateAt(60, 30)->Colors(), ElementsAre());
    EXPECT_FALSE(computer.getScreenBufferStateAt(312, 0) || computer.getScreenBufferStateAt(0, -1));
    // Each character gives one colour, such as R for 2, and % falls to 0.
    EXPECT_THAT(ScreenBufferState(0, "", "#-Rx%", {}).Colors(), ElementsAre(0, 1, 2, 15, 0));

    const uint64_t trace = getScreenBufferTrace(handle, nullptr, nullptr);
    const auto pixelsAt = [&](int x, int y) {
        return reinterpret_cast<const char*>(getScreenBufferTraceInfo(trace, ZELK_TRACE_PIXELS, x, y));
    };
    EXPECT_STREQ(pixelsAt(60, 30), "RRRRRRRR");
    EXPECT_FALSE(pixelsAt(130, 0) || pixelsAt(0, 312) || pixelsAt(-1, 0));
    computer.Dispose();
    // The trace handle dies with its computer, so the same question now gets null.
    EXPECT_EQ(pixelsAt(60, 30), nullptr);
}

}  // namespace
}  // namespace zelk::test
