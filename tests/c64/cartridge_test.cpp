/*
 * Builds cartridge files in memory, plugs them into an emulated machine and checks the banks the
 * processor then sees. A table row gives the chips, each filled with a mark of its own, and the
 * steps to try; imageOf turns it into a file whose first chip also holds a checking program. Once
 * plugged in, that program walks through the steps, counts those passed at address 2 and sets
 * address 3 when done. The remaining tests plug in the same images, some of them damaged, and do
 * the reads and writes themselves. Releasing the CRT object takes the cartridge out again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "c64/expansion/crt.hpp"
#include "c64/expansion/reu1750.hpp"
#include "support/machine.hpp"
#include "support/traced.hpp"

namespace zelk::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using Bytes = std::vector<uint8_t>;

/// A chip is filled with its mark, and from 8 KB on with the mark plus 1.
struct ChipRow {
    uint16_t bank;
    uint16_t address;
    uint16_t size;
    uint8_t mark;
};

/// A call jumps to an RTS, which the first chip has wherever a call goes.
enum Action : uint8_t { kWrite = 1, kExpect, kTouch, kCall };
// One thing for the checking program to do. The value is the byte to write or to expect; touches
// and calls leave it at 0.
struct Step {
    Action action;
    uint16_t address;
    uint8_t value = 0;
};

// The high byte is EXROM and the low byte GAME, with 0 for a line pulled low. So k8K pulls EXROM
// alone, kUltimax GAME alone, and k16K both.
enum Lines : uint16_t { k16K = 0x0000, k8K = 0x0001, kUltimax = 0x0100 };  // EXROM and GAME, as in the header

struct Cartridge {
    const char* name;
    uint16_t type;
    Lines lines;
    std::vector<ChipRow> chips;
    std::vector<Step> steps;
};

// Writes the highest byte first, as the file format wants. The length is counted down before the
// shift: 0x0100 in 2 bytes is shifted by 8 and then by 0, giving 01 00. Writing past the end
// throws.
void put(Bytes& bytes, size_t offset, uint32_t value, int length) {
    while (length-- > 0) bytes.at(offset++) = value >> 8 * length;
}

// Copies the bytes as they are. The file must already be long enough, since nothing is added to
// it.
void put(Bytes& bytes, size_t offset, const auto& values) {
    std::copy(std::begin(values), std::end(values), bytes.begin() + offset);
}

constexpr size_t kFirstPacket = 64;
// A chip packet starts with a head of 16 bytes, and its contents follow.
constexpr size_t kFirstImage = kFirstPacket + 16;

/// The first chip holds the checking program and its steps.
Bytes imageOf(const Cartridge& cartridge) {
    Bytes file(kFirstPacket);
    put(file, 0, std::string_view("C64 CARTRIDGE   "));
    put(file, 16, kFirstPacket, 4);
    put(file, 20, 0x0100, 2);
    put(file, 22, cartridge.type, 2);
    put(file, 24, cartridge.lines, 2);
    put(file, 32, std::string_view(cartridge.name));
    for (const ChipRow& chip : cartridge.chips) {
        const size_t at = file.size();
        file.resize(at + 16);
        put(file, at, std::string_view("CHIP"));
        // The packet's length counts its own head as well as the contents.
        put(file, at + 4, 16 + chip.size, 4);
        put(file, at + 10, chip.bank, 2);
        put(file, at + 12, chip.address, 2);
        put(file, at + 14, chip.size, 2);
        // The mark goes up by 1 after each 8 KB, so a 16 KB chip with mark 10 reads 10 from $8000
        // and 11 from $A000.
        for (int i = 0; i < chip.size; ++i) file.push_back(chip.mark + i / 0x2000);
        // A chip at $E000 ends at $FFFF, so four bytes before its end is $FFFC. The two bytes make
        // the vector $8009, which is in the first chip.
        if (chip.address == 0xE000) put(file, file.size() - 4, Bytes{0x09, 0x80});  // the reset vector
    }
    const ChipRow& first = cartridge.chips.front();
    for (const Step& step : cartridge.steps) {
        // 0x60 is RTS. The remainder finds the place in a chip that repeats: a call to $9FFF in a
        // 4 KB chip at $8000 gives 0x1FFF % 0x1000 = 0xFFF.
        if (step.action == kCall) file.at(kFirstImage + (step.address - first.address) % first.size) = 0x60;
    }

    const Bytes program = readBytes(programPath("bank_check.prg"));
    // The first two bytes of a program file are its load address and don't belong in the chip.
    put(file, kFirstImage, std::span(program).subspan(2));
    // The steps start 256 bytes into the chip, so the checking program must be shorter than that.
    size_t at = kFirstImage + 0x100;
    for (const auto& [action, address, value] : cartridge.steps) {
        put(file, std::exchange(at, at + 4), Bytes{action, uint8_t(address), uint8_t(address >> 8), value});
    }
    // Actions are numbered from 1, so a 0 in the action's place ends the list.
    file[at] = 0;
    return file;
}

// clang-format off
const Cartridge kNormal8K = {"Normal8K", 0, k8K, {{0, 0x8000, 0x2000, 10}},
    {{kExpect, 0x9FFF, 10}, {kWrite, 0x9FFF, 7}, {kExpect, 0x9FFF, 10},
     {kWrite, 0, 0x2F}, {kWrite, 1, 0x36}, {kExpect, 0x9FFF, 7}}};
// A single 16 KB chip must fill both windows, which the mark plus 1 at $A000 shows.
const Cartridge kNormal16K = {"Normal16K", 0, k16K, {{0, 0x8000, 0x4000, 10}},
    {{kExpect, 0x9FFF, 10}, {kExpect, 0xA000, 11}}};
// The write to $E000 must not change the chip. At $3000 this mode has neither RAM nor a chip, and
// the read gives 0xFF.
const Cartridge kUltimaxGame = {"Ultimax", 0, kUltimax, {{0, 0x8000, 0x2000, 10}, {0, 0xE000, 0x2000, 20}},
    {{kExpect, 0x9FFF, 10}, {kWrite, 0xE000, 7}, {kExpect, 0xE000, 20}, {kExpect, 0x3000, 0xFF}}};
// Reading $DE00 takes the upper chip out and writing there brings it back, while $DE01 does
// neither. With 0x36 in the processor port BASIC is out as well, so $B000 shows the RAM's 0 while
// the chip is away.
const Cartridge kSimons = {"Simons", 4, k16K, {{0, 0x8000, 0x2000, 10}, {0, 0xA000, 0x2000, 20}},
    {{kWrite, 0, 0x2F}, {kWrite, 1, 0x36}, {kExpect, 0xB000, 20}, {kTouch, 0xDE01}, {kExpect, 0xB000, 20},
     {kTouch, 0xDE00}, {kExpect, 0xB000, 0}, {kWrite, 0xDE01}, {kExpect, 0xB000, 0},
     {kWrite, 0xDE00}, {kExpect, 0xB000, 20}}};
// The two top bits of the value don't count: 0xC3 chooses bank 3. Bank 16 appears at $A000 and
// leaves $9000 as it was. No chip has bank 9, so choosing it changes nothing at $9000.
const Cartridge kOcean = {"Ocean", 5, k16K, {{0, 0x8000, 0x2000, 10}, {3, 0x8000, 0x2000, 30}, {16, 0xA000, 0x2000, 40}},
    {{kWrite, 0xDE00, 0xC3}, {kExpect, 0x9000, 30}, {kWrite, 0xDE80, 16}, {kExpect, 0xA000, 40}, {kExpect, 0x9000, 30},
     {kWrite, 0xDE00, 9}, {kExpect, 0x9000, 30}, {kExpect, 0xDE00, 9}, {kWrite, 0xDE00, 0}, {kExpect, 0x9000, 10}}};
// The register answers at $DF00 and not at $DE00. A 6 chooses bank 2, so its bit 2 is no part of
// the bank number.
const Cartridge kSuperGames = {"SuperGames", 8, k16K, {{0, 0x8000, 0x4000, 10}, {2, 0x8000, 0x4000, 20}},
    {{kWrite, 0xDE00, 2}, {kExpect, 0x9000, 10}, {kWrite, 0xDF00, 6}, {kExpect, 0x9000, 20}, {kExpect, 0xB000, 21}}};
// The address chooses the bank and the value written is ignored: $DE45 gives bank 5, and a 5
// written to $DE00 gives bank 0.
const Cartridge kGameSystem = {"GameSystem", 15, k8K, {{0, 0x8000, 0x2000, 10}, {5, 0x8000, 0x2000, 50}},
    {{kWrite, 0xDE45, 0}, {kExpect, 0x9000, 50}, {kWrite, 0xDE00, 5}, {kExpect, 0x9000, 10}}};
// The 4 KB chip shows at $8000 and again at $9000, where its first byte is the 0x09 that begins
// the checking program. A read in the lower copy chooses bank 0 at $A000, and one in the upper
// copy bank 1.
const Cartridge kZaxxon = {"Zaxxon", 18, k16K, {{0, 0x8000, 0x1000, 10}, {0, 0xA000, 0x2000, 20}, {1, 0xA000, 0x2000, 30}},
    {{kExpect, 0x9000, 0x09}, {kExpect, 0xA000, 30}, {kExpect, 0x8FFE, 10}, {kExpect, 0xA000, 20},
     // The opcode fetch alone chooses the chip: the RTS goes on to read $A000, which chooses nothing.
     {kCall, 0x9FFF}, {kExpect, 0xA000, 30}}};
// A value with bit 7 set takes the cartridge out for good: $9000 reads the RAM's 0, and choosing
// bank 70 afterwards no longer brings it back.
const Cartridge kMagicDesk = {"MagicDesk", 19, k8K, {{0, 0x8000, 0x2000, 10}, {70, 0x8000, 0x2000, 70}},
    {{kWrite, 0xDE01, 70}, {kExpect, 0x9000, 10}, {kWrite, 0xDE00, 70}, {kExpect, 0x9000, 70},
     {kWrite, 0xDE00, 0x80}, {kExpect, 0x9000, 0}, {kWrite, 0xDE00, 70}, {kExpect, 0x9000, 0}}};
// clang-format on

std::unique_ptr<CRT> plug(Machine& machine, Bytes image) {
    // The caller owns the cartridge, and it stays plugged in for as long as the caller keeps the
    // object.
    auto crt = std::make_unique<CRT>(std::move(image), "test.crt", &machine.computer());
    crt->injectEntry(0, machine->getRAM());
    return crt;
}

std::unique_ptr<CRT> plug(Machine& machine, const Cartridge& cartridge) {
    return plug(machine, imageOf(cartridge));
}

/// What the processor would find in the three windows, with no bank switched by looking.
std::array<int, 3> view(Machine& machine) {
    // Peeking lasts as long as this object, so it needs a name to live through the three reads.
    const auto peeking = machine.trace().peek();
    return {machine.read(0x9800), machine.read(0xB800), machine.read(0xE800)};
}

class CartridgeKind : public testing::TestWithParam<const Cartridge*> {};

TEST_P(CartridgeKind, StartsAndChecksItsOwnBanks) {
    Machine machine;
    const auto bare = view(machine);
    auto crt = plug(machine, *GetParam());
    ASSERT_TRUE(machine.runUntil([&] { return machine.ram(3) != 0; }, 50'000));
    // A step that fails shows as a count lower than the number of steps.
    EXPECT_EQ(machine.ram(2), GetParam()->steps.size()) << "steps passed";

    crt.reset();
    // Some of the step lists change the processor port. The usual values are put back so that the
    // view can be compared with the one taken before plugging in.
    machine.write(0, {0x2F, 0x37});
    EXPECT_EQ(view(machine), bare);
    EXPECT_EQ(machine->getPortWindow(1)->getDevice(), nullptr);
    EXPECT_EQ(machine->getPortWindow(2)->getDevice(), nullptr);
}

TEST_P(CartridgeKind, GoesOnFromAStateSavedAfterAnyStep) {
    Machine saved;
    const auto savedCrt = plug(saved, *GetParam());
    Machine loaded;
    const auto loadedCrt = plug(loaded, *GetParam());
    for (size_t step = 1; step < GetParam()->steps.size(); ++step) {
        // The saving machine is stopped right after this step and goes on from there in the next
        // round, so one run of it serves all the steps.
        ASSERT_TRUE(saved.runUntil([&] { return saved.ram(2) == step; }, 50'000));
        ConfigurationMap state;
        saved->saveState(&state);
        // From the second round on, this machine has already finished its run. The load must
        // therefore replace everything the earlier round left, the end mark at address 3 included.
        loaded->loadState(&state);
        EXPECT_EQ(view(loaded), view(saved)) << step;
        ASSERT_TRUE(loaded.runUntil([&] { return loaded.ram(3) != 0; }, 50'000));
        EXPECT_EQ(loaded.ram(2), GetParam()->steps.size()) << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Each, CartridgeKind,
                         testing::Values(&kNormal8K, &kNormal16K, &kUltimaxGame, &kSimons, &kOcean, &kSuperGames,
                                         &kGameSystem, &kZaxxon, &kMagicDesk),
                         [](const auto& row) { return row.param->name; });

TEST(Cartridge, SwitchesBackToTheBankThatWasInBeforeALoad) {
    Machine machine;
    const auto crt = plug(machine, kOcean);
    ConfigurationMap state;
    machine->saveState(&state);
    machine.write(0xDE00, 3);
    machine->loadState(&state);
    EXPECT_EQ(machine.read(0x9000), 10);
    // Choosing bank 3 again must work after the load. It would not if the cartridge still took
    // bank 3, chosen before the load, for the current one.
    machine.write(0xDE00, 3);
    EXPECT_EQ(machine.read(0x9000), 30);
}

TEST(Cartridge, UltimaxShowsItsTopToTheVideoChipAndKeepsItsRamInAState) {
    Machine machine;
    Bytes image = imageOf(kUltimaxGame);
    // Changes the type of the first chip from ROM to RAM, so that the writes to $9000 below are
    // kept.
    put(image, kFirstPacket + 8, 1, 2);
    const auto crt = plug(machine, image);
    // One address in the top 4 KB of each of the four video banks. All must show the chip at
    // $E000, whose mark is 20.
    for (const uint16_t address : {0x3000, 0x7000, 0xB000, 0xF000}) {
        EXPECT_EQ(machine->getVideoDatabus()->read(address), 20) << address;
    }

    machine.write(0x9000, 1);
    ConfigurationMap state;
    machine->saveState(&state);
    machine.write(0x9000, 2);
    machine->loadState(&state);
    EXPECT_EQ(machine.read(0x9000), 1);
}

TEST(Cartridge, PeekingSwitchesNothing) {
    // Outside a peek these reads would switch: $DE00 takes the upper chip of the first cartridge
    // out, and $9000 brings in bank 1 of the second, whose mark is 30.
    for (const auto& [cartridge, address] : {std::pair{&kSimons, 0xDE00}, {&kZaxxon, 0x9000}}) {
        Machine machine;
        const auto crt = plug(machine, *cartridge);
        const auto peeking = machine.trace().peek();
        machine.read(address);
        EXPECT_EQ(machine.read(0xB000), 20) << cartridge->name;
    }
}

TEST(Cartridge, InjectingAgainStartsAfresh) {
    Machine machine;
    const auto crt = plug(machine, kMagicDesk);
    // Bit 7 takes the cartridge out and makes it ignore later writes. Injecting again must undo
    // both, which the last write to bank 70 proves.
    machine.write(0xDE00, 0x80 | 70);
    LogCapture log(machine.trace());
    crt->injectEntry(0, machine->getRAM());
    EXPECT_THAT(log.take(),
                ElementsAre("I Insert Cartridge[MagicDesk] Type[19:Magic Desk, Domark, HES] Exrom[Low] Game[Hi]",
                            "I Cartridge[MagicDesk] Bank[00] Type[ROM] Address[$8000-$9FFF] Size[$2000]",
                            "I Cartridge[MagicDesk] Bank[70] Type[ROM] Address[$8000-$9FFF] Size[$2000]"));
    EXPECT_EQ(machine.read(0x9000), 10);
    machine.write(0xDE00, 70);
    EXPECT_EQ(machine.read(0x9000), 70);
}

TEST(Cartridge, ReleasingTakesOutOnlyWhatIsStillItsOwn) {
    auto machine = std::make_unique<Machine>();
    auto first = plug(*machine, kOcean);
    auto second = plug(*machine, kGameSystem);
    // The first cartridge goes after the second has taken its place. The second must stay in and
    // still switch, here to bank 5 by the address $DE05.
    first.reset();
    machine->write(0xDE05, 0);
    EXPECT_EQ(machine->read(0x9000), 50);

    // The new cartridge is plugged in before the assignment destroys the old one, so the old one's
    // release again meets a successor in its place.
    second = plug(*machine, kSuperGames);
    REU1750 reu("REU1750", machine->computer().getDatabus(), 128, &machine->trace());
    // The memory expansion takes over the window at $DF00, where this cartridge has its register.
    // Releasing the cartridge must leave the device there.
    machine->computer().insertPortDevice(2, reu);
    second.reset();
    EXPECT_EQ(machine->read(0xDF00), 0x10);

    second = plug(*machine, kOcean);
    machine.reset();  // before the cartridge and the device
}

TEST(CartridgeFile, DamageIsRefusedWithAReasonOrKeptInsideTheFile) {
    // The value is written over the sound image at the offset. The log must then hold a line
    // containing the given text, and starts tells whether the cartridge still comes up.
    struct Case {
        size_t offset;
        uint32_t value;
        int length;
        bool starts;
        const char* line;
    };
    // The second packet follows the first chip's 8 KB. It holds bank 3, so damage there must leave
    // bank 0 usable.
    constexpr size_t kSecondPacket = kFirstImage + 0x2000;
    for (const Case& c : {Case{15, 'x', 1, false, "lacks the signature"},
                          {20, 0x0201, 2, false, "version is unknown"},
                          {16, 0xFFFFFFFF, 4, false, "header is longer than the file"},
                          {20, 0x0200, 2, true, "Bank[16]"},
                          {20, 0x0101, 2, true, "Bank[16]"},
                          {16, 0, 4, true, "Bank[16]"},
                          {22, 28, 2, true, "No special handling for Type[28:Unknown]"},
                          {kFirstPacket + 4, 0, 4, true, "Bank[00]"},
                          {kFirstPacket + 4, 0xFFFFFFF0, 4, true, "Bank[00]"},
                          {kSecondPacket + 12, 0xF000, 2, true, "size[$2000] can not be set to address $F000"},
                          {kSecondPacket + 14, 0, 2, true, "size[$0000] can not be set"},
                          {kSecondPacket + 14, 0x8000, 2, true, "Address[$8000-$FFFF]"}}) {
        SCOPED_TRACE(c.line);
        Machine machine;
        LogCapture log(machine.trace());
        Bytes image = imageOf(kOcean);
        put(image, c.offset, c.value, c.length);
        const auto crt = plug(machine, image);
        EXPECT_THAT(log.take(), Contains(HasSubstr(c.line)));
        EXPECT_EQ(machine.read(0x9000), c.starts ? 10 : 0);
        // No cycle has run since plugging in. A cartridge that started leaves the port's direction
        // register at 0, while a refused file leaves the machine alone, with its 0x2F.
        EXPECT_EQ(machine.read(0), c.starts ? 0 : 0x2F);
    }
}

TEST(CartridgeFile, WhateverHappensToAFileReleasingItLeavesTheBareMachine) {
    Machine machine;
    machine.trace().setLevel(Module::Cartridge, TraceLevel::Error);
    const auto bare = view(machine);
    const Bytes whole = imageOf(kZaxxon);
    // The generator keeps its default seed, so a round that fails comes out the same in the next
    // run.
    std::mt19937 random;
    for (int round = 0; round < 300; ++round) {
        Bytes image = whole;
        // The three places are the file header from its length field on, and the heads of the
        // first and second packets after their signatures. The first chip here has 4 KB, so the
        // second packet follows 0x1000 bytes after its contents start.
        for (const size_t fields : {size_t{16}, kFirstPacket + 4, kFirstImage + 0x1000 + 4}) {
            if (random() % 2) image[fields + random() % 12] = random();
        }
        // Every third file is also cut to fewer than 5000 bytes. That can fall in the header, in
        // the first chip or in the second, whose packet begins at 80 + 4096 = 4176.
        if (round % 3 == 0) image = Bytes(image.begin(), image.begin() + random() % 5000);
        auto crt = plug(machine, std::move(image));
        // The step of 0x7FF also meets $8000 + 12 * 0x7FF = $DFF4 in the expansion's I/O area, so
        // reads may switch banks before the cartridge is released.
        for (int address = 0x8000; address <= 0xFFFF; address += 0x7FF) machine.read(address);
        crt.reset();
        ASSERT_EQ(view(machine), bare) << round;
    }
}

}  // namespace
}  // namespace zelk::test
