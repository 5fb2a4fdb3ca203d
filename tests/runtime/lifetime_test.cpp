#include <algorithm>
#include <random>

#include "runtime/rig.hpp"

namespace zelk::test {
namespace {

using namespace ZelkRuntime;
using testing::HasSubstr;

using Lifetime = Rig;

TEST_F(Lifetime, AnUnreadableRomIsLoggedByName) {
    const Computer blind(clock, rom, rom, folder.file("lost-characters"));
    const DiscDrive drive(clock, blind, 9, folder.file("lost-half"), rom);
    EXPECT_TRUE(blind.getSystemHandle() && drive.getSystemHandle());
    EXPECT_THAT(readText(folder.file("log-C64.log")), testing::ContainsRegex("^E .*lost-characters"));
    EXPECT_THAT(readText(folder.file("log-1541-9.log")), testing::ContainsRegex("^E .*lost-half"));
}

TEST_F(Lifetime, ADriveNeedsAComputerWithRoomOnItsBus) {
    EXPECT_EQ(createDiscDrive1541(0, 8, rom.c_str(), rom.c_str()), 0U);
    for (int number = 8; number <= 12; ++number) EXPECT_EQ(addDrive(number)->getSystemHandle() != 0, number < 12);
}

TEST_F(Lifetime, HandlesOfTheWrongKindOrOfTheDeadDoNothing) {
    const auto drive = addDrive(8);
    deleteComputer(drive->getSystemHandle());
    deleteDiscDrive1541(handle, handle);
    deleteSystemClock(handle);
    unmoutDisc(clock.getSystemHandle());
    EXPECT_EQ(drive->currentDiskFile(), "-");
    EXPECT_TRUE(writeMemory(handle, 0x1000, 1));

    computer.Dispose();
    computer.Dispose();
    deleteComputer(handle);
    EXPECT_FALSE(writeMemory(handle, 0x1000, 1) || createREU1750(handle, 128) || createDisassembler(handle));
    EXPECT_TRUE(computer.getTraceModules().empty() && computer.getScreenBufferStates().empty());
}

TEST_F(Lifetime, AReceiverGoesWithItsSystem) {
    computer.Dispose();
    // The allocator tends to give the next computer the same address, and so the same handle.
    Recorder successor;
    const auto next = makeComputer(clock);
    next->setCallback(&successor);
    logError(next->getSystemHandle(), "for the successor");
    EXPECT_EQ(std::tuple(events.errors.size(), successor.errors.size()), std::tuple(0U, 1U));
}

TEST_F(Lifetime, WhatWouldPullTheCycleAwayIsRefusedInsideACallback) {
    const auto drive = addDrive(8);
    Configuration state(folder.file("state"));
    Disc cartridge(clock);
    Disc program(clock);
    const std::string prg = makeFile("a.prg", {0x00, 0xC0, 7});
    ASSERT_TRUE(cartridge.mount(&computer, nullptr, makeFile("a.crt", cartridgeOf({0x42}))));
    cartridge.injectFile(computer, 0);

    const std::function<void()> refused[] = {
        [&] { computer.reset(); },
        [&] { computer.setREU(128); },
        [&] { computer.setRenderer(nullptr); },
        [&] { computer.Dispose(); },
        [&] { clock.stopSystemClock(); },
        [&] { Zelk::saveState(state, computer, clock); },
        [&] { EXPECT_EQ(Zelk::loadState(state, computer, clock), ZELK_LOAD_FAILED); },
        [&] { EXPECT_FALSE(cartridge.mount(&computer, nullptr, prg)); },
    };
    events.onFrame = [&] {
        if (events.frames != 1) return;
        for (const auto& call : refused) call();
        clock.Dispose();
        drive->Dispose();
        EXPECT_TRUE(program.mount(nullptr, nullptr, prg));
        program.injectFile(computer, 0);
    };
    clock.startSystemClock();
    ASSERT_TRUE(eventuallyLocked([&] { return events.frames > 1; }));
    clock.stopSystemClock();

    EXPECT_EQ(events.errors.size(), std::size(refused));
    EXPECT_THAT(events.errors, testing::Each(HasSubstr("refused inside a callback")));
    EXPECT_EQ(std::tuple(computer.readMemory(0x8000), computer.readMemory(0xC000)), std::tuple(0x42, 7));
    EXPECT_EQ(drive->currentDiskFile(), "-");
}

TEST_F(Lifetime, AnExceptionFromAReceiverStaysInside) {
    setRenderer(
        handle, nullptr, [](uint64_t, uint64_t) { throw 1; }, nullptr, 0);
    computer.setRenderer(&events);
    clock.startSystemClock();
    EXPECT_TRUE(eventuallyLocked([&] { return events.frames > 0; }));
}

TEST_F(Lifetime, TheMachineRunsOnThoughEveryTraceLineAndAPictureLineThrow) {
    clock.setNTSC(computer, {}, true);  // whose lines fill the video chip's schedule to its end
    setTraceCallback(handle,
                     [](uint64_t, signed char, const char*, const char*, uint32_t, int, const char*) { throw 1; });
    const auto line = [](uint64_t, int number, int, const uint8_t*, uint64_t) {
        if (number == 100) throw 1;
    };
    const auto end = [](uint64_t, int, int, int, const uint8_t*, uint64_t frames) {
        ++*reinterpret_cast<int*>(frames);
    };
    int frames = 0;
    setRenderer(handle, line, nullptr, end, reinterpret_cast<uint64_t>(&frames));
    resetComputer(clock.getSystemHandle(), handle, 0);
    clock.startSystemClock();
    EXPECT_TRUE(eventuallyLocked([&] { return frames > 1; }));
    clock.stopSystemClock();
    EXPECT_THAT(readText(folder.file("log-C64.log")), HasSubstr("Execute Reset"));
}

/// The parameter says which system stands in the debugger: none, the computer or the drive.
class AnyOrder : public Rig, public testing::WithParamInterface<int> {};

TEST_P(AnyOrder, EverythingMayBeDeletedWhileTheClockRuns) {
    const std::string d64 = makeFile("a.d64", blankD64());
    const std::string crt = makeFile("a.crt", cartridgeOf({}, 19));
    std::mt19937 random(GetParam());

    for (int round = 0; round < 12; ++round) {
        const uint64_t ticker = createSystemClock();
        const uint64_t c64 = createComputer(rom.c_str(), rom.c_str(), rom.c_str());
        const uint64_t drive = createDiscDrive1541(c64, 8, rom.c_str(), rom.c_str());
        const uint64_t reu = createREU1750(c64, 128);
        const uint64_t midi = createMIDI6850(c64, 0xDE00, 0, 2, 3, 1, 1, 0);
        const uint64_t disc = mountDisc(d64.c_str(), drive, c64);
        const uint64_t cartridge = mountDisc(crt.c_str(), drive, c64);
        const uint64_t lister = createDisassembler(drive);
        insertPortDevice(c64, 1, midi);
        insertPortDevice(c64, 2, reu);
        if (round % 2) injectFile(c64, cartridge, 0, nullptr, nullptr);
        addSystemClock(ticker, c64);
        addSystemClock(ticker, drive);
        startComputer(c64);
        startDiscDrive1541(drive);
        const uint64_t paused = std::array<uint64_t, 3>{0, c64, drive}[GetParam()];
        setBreakpoint(paused, kLoop, true);
        startSystemClock(ticker);
        ASSERT_TRUE(eventually([&] { return paused ? isSingleStep(paused) : getCurrentCycle(ticker) > 0; }));

        std::vector<std::function<void()>> deletions = {
            [&] { deleteSystemClock(ticker); },     [&] { deleteComputer(c64); },
            [&] { deleteDiscDrive1541(0, drive); }, [&] { deleteREU1750(reu); },
            [&] { deleteMIDI6850(midi); },          [&] { unmoutDisc(disc); },
            [&] { unmoutDisc(cartridge); },         [&] { freeDisassembler(lister); },
        };
        std::ranges::shuffle(deletions, random);
        for (const auto& deletion : deletions) {
            deletion();
            // Whatever is left reaches for whatever it was connected to.
            writeMemory(c64, 0xDD02, 0x3F);
            writeMemory(c64, 0xDE00, 0);
            writeMemory(c64, 0xDF02, 0);
            writeMemory(drive, 0x1802, 0x1A);
            resetDiscEntry(disc);
            setMIDI6850Register(midi, 0, 2, 3, 1, 1, 0);
            disassemble(lister, 0, kLoop, kLoop + 1, nullptr, nullptr);
        }
        EXPECT_FALSE(getCurrentCycle(ticker) || getCurrentDiskName(drive) || getTraceModuleCount(c64));
    }
}

INSTANTIATE_TEST_SUITE_P(Paused, AnyOrder, testing::Values(0, 1, 2));

TEST_F(Lifetime, TheClockGoesOnWhenTheSystemThatHeldItUpIsDeleted) {
    const auto drive = addDrive(8);
    computer.pause();
    clock.startSystemClock();
    ASSERT_TRUE(awaitStops(1));
    computer.Dispose();
    EXPECT_TRUE(runsOn(clock));
    EXPECT_EQ(drive->readMemory(kResets), 1);
}

}  // namespace
}  // namespace zelk::test
