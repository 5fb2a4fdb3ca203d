// The free Kernal loads files over the serial bus, from images that an independent tool made.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "support/drive.hpp"
#include "support/machine.hpp"

namespace zelk::test {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kLoadAddress = 0x2000;

// As in load_file.s.
constexpr uint16_t kDevice = 0xC100;
constexpr uint16_t kResult = 0xC101;
constexpr uint16_t kEnd = 0xC102;
constexpr uint8_t kLoading = 0xFF;

/// A disc with a file of random bytes. That starts in the last free sector of track 17, so it goes on in another zone.
struct Disc {
    Disc(size_t size, unsigned seed) : content(size) {
        std::minstd_rand random(seed);
        for (uint8_t& byte : content) byte = static_cast<uint8_t>(random() >> 8);
        Bytes file = content;
        file.insert(file.begin(), {kLoadAddress & 0xFF, kLoadAddress >> 8});

        const TempDir folder;
        writeBytes(folder.file("filler"), Bytes(20 * 254));
        writeBytes(folder.file("file"), file);
        const std::string command =
            "cd '" + folder.path() + "' && " ZELK_CC1541 " -q -r 17 -w filler -r 17 -w file -g disc.g64 disc.d64";
        EXPECT_EQ(std::system(command.c_str()), 0);
        d64 = readBytes(folder.file("disc.d64"));
        g64 = readBytes(folder.file("disc.g64"));
    }

    Bytes content, d64, g64;
};

/// A computer with drive 8.
struct Desk {
    explicit Desk(Standard standard = Standard::Pal) : machine(standard) {
        drive->setNTSC(standard == Standard::Ntsc);
        machine.addSystem(*drive);
    }

    void startLoad(uint8_t device) {
        machine.ram(kDevice) = device;
        machine.ram(kResult) = kLoading;
        machine.start("load_file.prg");
    }

    /// 0 or the Kernal's error number.
    int finishLoad() {
        EXPECT_TRUE(machine.runUntil([&] { return machine.ram(kResult) != kLoading; }, 5'000'000));
        return machine.ram(kResult);
    }

    void expectLoaded(const Disc& disc) {
        ASSERT_EQ(finishLoad(), 0);
        const uint16_t end = machine.ram(kEnd) | machine.ram(kEnd + 1) << 8;
        ASSERT_EQ(end, kLoadAddress + disc.content.size());
        EXPECT_EQ(Bytes(&machine.ram(kLoadAddress), &machine.ram(end)), disc.content);
    }

    Machine machine;
    TestDrive drive{machine->getSerialBus(), 8};
};

class LoadingFormats : public testing::TestWithParam<std::tuple<Standard, bool>> {};

INSTANTIATE_TEST_SUITE_P(, LoadingFormats,
                         testing::Combine(testing::Values(Standard::Pal, Standard::Ntsc), testing::Bool()),
                         [](const auto& test) {
                             return std::string(std::get<Standard>(test.param) == Standard::Pal ? "Pal" : "Ntsc") +
                                    (std::get<bool>(test.param) ? "G64" : "D64");
                         });

TEST_P(LoadingFormats, AFileOfSeveralSectorsArrivesWhole) {
    const auto [standard, asG64] = GetParam();
    const Disc disc(530, 1);
    Desk desk(standard);
    asG64 ? desk.drive.insert<G64>(disc.g64) : desk.drive.insert<D64>(disc.d64);
    desk.machine.boot();
    desk.startLoad(8);
    desk.expectLoaded(disc);
    EXPECT_EQ(desk.drive->getMechanic().getCurrentTrack(), 2 * (19 - 1));
}

TEST(Loading, DrivesAnswerToTheirOwnNumbers) {
    const Disc first(20, 1);
    const Disc second(30, 2);
    Desk desk;
    TestDrive other(desk.machine->getSerialBus(), 9);
    desk.machine.addSystem(*other);
    desk.drive.insert<D64>(first.d64);
    other.insert<D64>(second.d64);
    desk.machine.boot();

    desk.startLoad(9);
    desk.expectLoaded(second);
    desk.startLoad(8);
    desk.expectLoaded(first);

    // This Kernal waits for ever for a device that is not there.
    desk.startLoad(10);
    const auto anyMotorRuns = [&] { return desk.drive->getMechanic().isMotorOn() || other->getMechanic().isMotorOn(); };
    EXPECT_FALSE(desk.machine.runUntil(anyMotorRuns, 100'000));
}

TEST(Loading, AStateSavedHalfWayFinishesInAnotherMachine) {
    const Disc disc(300, 3);
    ConfigurationMap computer;
    ConfigurationMap drive;
    {
        Desk desk;
        desk.drive.insert<D64>(disc.d64);
        desk.machine.boot();
        desk.startLoad(8);
        ASSERT_TRUE(desk.machine.runUntil([&] { return desk.machine.ram(kLoadAddress + 100) == disc.content[100]; }));
        desk.machine.runCycles(500);
        ASSERT_EQ(desk.machine.ram(kResult), kLoading);
        desk.machine->saveState(&computer);
        desk.drive->saveState(&drive);
    }
    Desk desk;
    desk.machine->loadState(&computer);
    desk.drive->loadState(&drive);
    desk.expectLoaded(disc);
}

// As in fast_load.s and fast_drive.s.
constexpr uint16_t kVariant = 0xCF00;
constexpr uint16_t kFastResult = 0xCF01;
constexpr uint16_t kFastBuffer = 0x2000;
constexpr size_t kFastPages = 40;
constexpr uint8_t kKeyStep = 37;

class FastTransfer : public testing::TestWithParam<Standard> {};

INSTANTIATE_TEST_SUITE_P(, FastTransfer, testing::Values(Standard::Pal, Standard::Ntsc),
                         [](const auto& test) { return test.param == Standard::Pal ? "Pal" : "Ntsc"; });

// Each standard with its own variant. On NTSC the transfer has no cycle to spare: a round trip of the lines that is
// a cycle short has the computer read the drive's next pair of bits in some bytes.
TEST_P(FastTransfer, TwoBitsAtATimeCountedInCyclesArriveAsTheDriveSentThem) {
    const Standard standard = GetParam();
    Desk desk(standard);
    desk.machine.boot();
    desk.machine.ram(kVariant) = standard == Standard::Ntsc;
    desk.machine.ram(kFastResult) = kLoading;
    desk.machine.start("fast_load.prg");
    ASSERT_TRUE(desk.machine.runUntil([&] { return desk.machine.ram(kFastResult) != kLoading; }, 10'000'000));
    ASSERT_EQ(desk.machine.ram(kFastResult), 0);

    Bytes sent(kFastPages * 256);
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i ^ (i / 256 * kKeyStep));
    const Bytes taken(&desk.machine.ram(kFastBuffer), &desk.machine.ram(kFastBuffer) + sent.size());
    size_t wrong = 0;
    for (size_t i = 0; i < sent.size(); ++i) wrong += taken[i] != sent[i];
    EXPECT_EQ(wrong, 0U) << "of " << sent.size() << " bytes";
}

}  // namespace
}  // namespace zelk::test
