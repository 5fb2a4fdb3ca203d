#include <filesystem>

#include "runtime/rig.hpp"

namespace zelk::test {
namespace {

using namespace ZelkRuntime;
using testing::ElementsAre;

const Bytes kProgram = {0x00, 0xC0, 1, 2, 3};

using Media = Rig;

TEST_F(Media, TheKindOfAnImageComesFromItsOwnName) {
    std::filesystem::create_directory(folder.file("games.prg"));
    const auto drive = addDrive(8);
    Disc disc(clock);

    const struct {
        const char* name;
        bool mounts;
        bool entersDrive;
    } kCases[] = {
        {"a.D64", true, true},      {"games.prg/a.d64", true, true}, {"a.d64.bak", true, true},
        {"a.d64.prg", true, false}, {"a.Prg", false, false},         {"games.prg/a", false, false},
    };
    for (const auto& [name, mounts, entersDrive] : kCases) {
        drive->ejectDisk();
        const std::string path = makeFile(name, blankD64());
        EXPECT_EQ(disc.mount(&computer, drive.get(), path), mounts) << name;
        EXPECT_EQ(drive->currentDiskFile(), entersDrive ? path : "-") << name;
    }
    EXPECT_FALSE(disc.mount(&computer, drive.get(), folder.file("games.prg")));
    EXPECT_FALSE(disc.mount(&computer, drive.get(), folder.file("missing.prg")));
    EXPECT_FALSE(disc.mount(nullptr, drive.get(), makeFile("a.crt", cartridgeOf({}))));
}

TEST_F(Media, ProgramsAndCartridgesAreInjected) {
    Disc disc(clock);
    ASSERT_TRUE(disc.mount(nullptr, nullptr, makeFile("a.t64", tapeOf(kProgram, "FIRST"))));
    EXPECT_THAT(disc.getFiles(), ElementsAre("FIRST"));
    disc.injectFile(computer, 0);
    EXPECT_EQ(computer.readMemory(0xC002), 3);
    EXPECT_EQ(std::tuple(computer.readMemory(0x2D), computer.readMemory(0x2E)), std::tuple(0x03, 0xC0));

    const std::string cartridge = makeFile("a.crt", cartridgeOf({0x42}));
    ASSERT_TRUE(disc.mount(&computer, nullptr, cartridge));
    EXPECT_THAT(disc.getFiles(), ElementsAre(cartridge));
    disc.injectFile(*makeComputer(clock), 0);
    EXPECT_EQ(computer.readMemory(0x8000), 0);
    disc.injectFile(computer, 0);
    EXPECT_EQ(computer.readMemory(0x8000), 0x42);
    EXPECT_EQ(computer.readMemory(0x2D), 0x03);
    disc.unmount();
    EXPECT_EQ(computer.readMemory(0x8000), 0);

    int start = 0;
    int end = 0;
    const uint64_t image = mountDisc(makeFile("a.prg", kProgram).c_str(), 0, 0);
    injectFile(handle, image, 0, &start, &end);
    unmoutDisc(image);
    EXPECT_EQ(std::tuple(start, end), std::tuple(0xC000, 0xC003));
}

TEST_F(Media, ADriveReportsAndSavesItsDisc) {
    Recorder driveEvents;
    const auto drive = addDrive(8);
    drive->setCallback(&driveEvents);
    EXPECT_EQ(drive->currentDiskFile(), "-");
    drive->insertEmptyDisc();
    EXPECT_EQ(drive->currentDiskFile(), "Empty");
    EXPECT_THAT(driveEvents.infos, testing::Contains(ZELK_INFO_DISC_CHANGED));

    EXPECT_EQ(drive->saveDiscG64(folder.file("a.g64")), 0);
    EXPECT_THAT(readText(folder.file("a.g64")), testing::StartsWith("GCR-1541"));
    EXPECT_EQ(drive->saveDiscG64(folder.file("missing/a.g64")), ENOENT);
    drive->Dispose();
    EXPECT_EQ(drive->saveDiscG64(folder.file("a.g64")), -1);
}

TEST_F(Media, KeysAndJoysticksReachTheCia) {
    const auto portB = [&] { return computer.readMemory(0xDC01); };
    computer.writeMemory(0xDC02, 0xFF);
    computer.writeMemory(0xDC00, ~KeyCodes::A);
    computer.setKeyboard(true, KeyCodes::A);
    computer.setJoystick(1, JoystickUp | JoystickFire);
    computer.setJoystick(3, JoystickDown);
    EXPECT_EQ(portB(), 0xEA);
    computer.setKeyboard(false, KeyCodes::A);
    computer.releaseJoystick(1, JoystickUp | JoystickFire);

    clock.startSystemClock();
    ASSERT_TRUE(runsOn(clock));
    computer.setKeyboard(true, ZELK_KEY_RESTORE);
    EXPECT_TRUE(eventually([&] { return computer.readMemory(kNmis) == 1; }));
    EXPECT_EQ(portB(), 0xFF);
}

TEST_F(Media, TheRamExpansionIsPluggedAndReplaced) {
    constexpr int kAddressLow = 0xDF02;
    computer.setREU(512);
    computer.writeMemory(kAddressLow, 0x55);
    EXPECT_EQ(computer.readMemory(kAddressLow), 0x55);
    computer.setREU(128);
    EXPECT_EQ(computer.readMemory(kAddressLow), 0);
    EXPECT_EQ(createREU1750(handle, 16'385), 0U);
    EXPECT_EQ(createREU1750(handle, 0), 0U);
}

TEST_F(Media, TheMidiInterfaceSendsAndReceives) {
    enum { kControl = 4, kTransmit, kStatus, kReceive };
    const auto plug = [&](bool on) { return computer.setMIDI6850(on, kControl, kStatus, kReceive, kTransmit, 1, 2); };
    EXPECT_EQ(plug(false), 0U);
    const uint64_t midi = plug(true);
    EXPECT_EQ(plug(true), midi);

    Bytes sent;
    setMIDI6850OutCallback(midi, &sent, [](void* context, const uint8_t* bytes, int) {
        static_cast<Bytes*>(context)->push_back(*bytes);
        return 0;
    });
    withdrawMidiTransmitCallback(midi, this);  // someone else's
    computer.writeMemory(0xDE00 + kControl, 0x03);
    computer.writeMemory(0xDE00 + kControl, 0x16);
    computer.writeMemory(0xDE00 + kTransmit, 0x90);
    computer.injectMidiData(0x3C);
    clock.startSystemClock();
    EXPECT_TRUE(eventually([&] { return computer.readMemory(0xDE00 + kReceive) == 0x3C; }));
    EXPECT_TRUE(eventuallyLocked([&] { return !sent.empty(); }));

    withdrawMidiTransmitCallback(midi, &sent);
    computer.writeMemory(0xDE00 + kTransmit, 0x91);
    EXPECT_TRUE(runsOn(clock) && runsOn(clock));
    EXPECT_EQ(plug(false), 0U);
    EXPECT_THAT(sent, ElementsAre(0x90));
}

using States = Rig;

TEST_F(States, EachDriveLoadsTheStateWithItsNumber) {
    const auto eight = addDrive(8);
    const auto nine = addDrive(9);
    const auto mark = [&](int base) {
        computer.writeMemory(0x0700, base);
        eight->writeMemory(0x0700, base + 8);
        nine->writeMemory(0x0700, base + 9);
    };
    clock.startSystemClock();
    mark(10);
    {
        Configuration saved(folder.file("state"));
        Zelk::saveState(saved, computer, clock, {eight.get(), nine.get()});
    }
    mark(100);

    Configuration state(folder.file("state"));
    EXPECT_EQ(Zelk::loadState(state, computer, clock, {nullptr, nine.get(), eight.get()}), ZELK_LOAD_DONE);
    EXPECT_EQ(std::tuple(computer.readMemory(0x0700), eight->readMemory(0x0700), nine->readMemory(0x0700)),
              std::tuple(10, 18, 19));

    Zelk::saveState(state, computer, clock, {nine.get(), nullptr, eight.get()});
    EXPECT_TRUE(state.getContext("DiscDrives")->getContext("Drive9"));
    EXPECT_FALSE(state.getContext("DiscDrives")->getContext("Drive8"));
}

TEST_F(States, LoadingSaysWhatIsMissingAndLetsTheClockGoOn) {
    Configuration state(folder.file("state"));
    const uint64_t tree = state.getSystemHandle();
    clock.startSystemClock();
    EXPECT_EQ(loadState(0, handle, 0, nullptr, 0), 5);
    EXPECT_EQ(loadState(tree, handle, 0, nullptr, 0), 1);
    EXPECT_EQ(Zelk::loadState(state, computer, clock), 2);
    saveState(tree, 0, clock.getSystemHandle(), nullptr, 0);
    EXPECT_EQ(Zelk::loadState(state, computer, clock), 3);
    EXPECT_EQ(loadState(tree, 0, clock.getSystemHandle(), nullptr, 0), 0);
    EXPECT_TRUE(runsOn(clock));
}

}  // namespace
}  // namespace zelk::test
