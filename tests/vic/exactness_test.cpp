// The chip draws late and in long spans. Here it must agree with the plain rules, whatever is done to it and when.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <span>

#include "vic/chip_rig.hpp"
#include "vic/plain_chip.hpp"

namespace zelk::test {
namespace {

// One run of the comparison: how often the chip is touched, for how many frames, and what else is
// done to it meanwhile.
struct Scenario {
    const char* name;
    bool ntsc;
    int meanGap;  // half-cycles between two accesses
    int frames;
    enum { Nothing, Traced, Reloaded, Switched } twist = Nothing;
    bool characterRom = false;  // where the machine has it, and with the same bytes as the RAM beneath
};

// Clocks the tested chip and a PlainChip side by side and gives both the same accesses. The rig's
// callbacks only store what they are handed; those of the plain chip then compare it with their
// own result.
class Exactness : public testing::TestWithParam<Scenario> {
protected:
    Exactness() {
        for (PlainMemory* memory : {&rig_->ram, &rig_->colourRam}) {
            for (uint8_t& cell : memory->cells()) cell = random_();
        }
        // Both copies must be filled before the steps below, as the character ROMs and the plain
        // chip are handed views of them. Resizing them later could leave those views dangling.
        ram_.assign(rig_->ram.cells().begin(), rig_->ram.cells().end());
        colourRam_.assign(rig_->colourRam.cells().begin(), rig_->colourRam.cells().end());
        showCharacterRom();
        plain_ = std::make_unique<PlainChip>(scenario_.ntsc, ram_, colourRam_);
        plain_->onLine = [this] { compareLine(); };
        plain_->onFrameEnd = [this] { compareFrame(); };
        connect();
        rig_->trace.setScreenTrace(scenario_.twist == Scenario::Traced);
    }

    int below(int limit) { return static_cast<int>(random_() % limit); }

    /// A text line may then wait to fetch, as nothing can write what it reads.
    void showCharacterRom() {
        if (!scenario_.characterRom) return;
        for (size_t index = 0; index < characterRoms_.size(); ++index) {
            const uint16_t start = index == 0 ? 0x1000 : 0x9000;
            // The ROM holds the bytes of ram_, so the plain chip can go on reading RAM. It is
            // built again after a reload, because the trace and the bus map belong to one rig.
            characterRoms_[index] = std::make_unique<PlainMemory>(false, "Char", start, start + 0xFFF,
                                                                  std::span(ram_).subspan(start, 0x1000), &rig_->trace);
            romSlots_[index] = {characterRoms_[index].get(), &rig_->ram};
            rig_->bus.map(start, start + 0xFFF, &romSlots_[index]);
        }
    }

    /// The chip goes first in each half-cycle, and leaves what it delivers for the plain one to check.
    void connect() {
        rig_->onLine = [this](int line, int, const uint8_t* row) {
            deliveredLine_ = line;
            row_.assign(row, row + kPlaneStride);
            requestsAtLineEnd_ = rig_->read(0x19);
        };
        rig_->onFrameEnd = [this](int, int, const uint8_t* layers) { layers_.assign(layers, layers + 4 * kPlaneSize); };
    }

    void compareLine() {
        // Leaving -1 behind makes the next comparison fail if the rig delivers no line before it.
        ASSERT_EQ(std::exchange(deliveredLine_, -1), plain_->line());
        const auto expected = plain_->planes.begin() + plain_->line() * kPlaneStride;
        // Comparing the index of the first difference with the full length makes a failure print
        // the column, not two whole rows.
        ASSERT_EQ(std::mismatch(row_.begin(), row_.end(), expected).first - row_.begin(), kPlaneStride);
        ASSERT_EQ(requestsAtLineEnd_, plain_->read(0x19));
    }

    void compareFrame() {
        ++frames_;
        // Plane 0, the composite, has been compared line by line, so this starts at the four
        // layers behind it.
        const auto expected = plain_->planes.begin() + kPlaneSize;
        ASSERT_EQ(std::mismatch(layers_.begin(), layers_.end(), expected).first - layers_.begin(), 4 * kPlaneSize);
    }

    void write(int index, int value) {
        rig_->write(index, value);
        plain_->write(index, value);
    }

    /// Weighted so that sprites are about, borders open, and pixels mostly may wait.
    void access() {
        // A sprite's Y is set to one of the next four lines in 3 of 16 accesses, so sprites start
        // soon. Joining two random bytes sets each enable bit with a chance of 3 in 4, and bit 4
        // of $11 ends up set 15 times in 16.
        switch (below(16)) {
            case 0:
            case 1:
            case 2: return write(1 + 2 * below(8), (plain_->line() + 1 + below(4)) & 0xFF);
            case 3: return write(0x15, below(256) | below(256));
            case 4: return write(0x11, below(256) | (below(8) ? 0x10 : 0));
            case 5:
            case 6: return write(0x16, below(256));
            case 7: return write(0x19, below(256));
            // Three times in four the collision sources stay disabled, and then a collision cannot
            // reach the interrupt pin.
            case 8: return write(0x1A, below(4) ? below(2) : below(256));
            case 9:
            case 10: {
                // Reading $1E or $1F clears it, so each access must read both chips exactly once.
                const int index = std::array{0x11, 0x12, 0x19, 0x19, 0x1E, 0x1F}[below(6)];
                ASSERT_EQ(rig_->read(index), plain_->read(index)) << "register " << index;
                return;
            }
            case 11: return accessFromOutside();
            case 12:
                // Between the character ROM and RAM, so that a line that waits to fetch has its base moved.
                if (scenario_.characterRom) return write(0x18, std::array{0x14, 0x16, 0x18, 0x1E}[below(4)]);
                [[fallthrough]];
            default: return write(below(0x2F), below(256));
        }
    }

    void accessFromOutside() {
        const int choice = below(4);
        if (choice == 0) {
            const int bank = below(4);
            rig_->chip.setBank(bank);
            plain_->setBank(bank);
        } else if (scenario_.twist == Scenario::Reloaded) {
            if (below(16) == 0) reload();
        } else if (scenario_.twist == Scenario::Switched && choice == 1) {
            const bool ntsc = below(2);
            rig_->chip.setNTSC(ntsc);
            plain_->setNtsc(ntsc);
        } else {
            plain_->layered = below(4);
            rig_->chip.setRenderMode(plain_->layered);
        }
    }

    /// Carries on in a new chip of the other standard, which knows only the saved state.
    void reload() {
        ConfigurationMap state;
        rig_->chip.saveState(&state);
        // The new rig has the standard that the plain chip does not have, so the loaded state must
        // bring the right one with it.
        auto next = std::make_unique<ChipRig>(!scenario_.ntsc);
        std::ranges::copy(ram_, next->ram.cells().begin());
        std::ranges::copy(colourRam_, next->colourRam.cells().begin());
        // The pin levels are carried over by hand, as the test compares them straight after this
        // access.
        next->irq = rig_->irq;
        next->busClaimed = rig_->busClaimed;
        rig_ = std::move(next);
        showCharacterRom();
        connect();
        LogCapture log(rig_->trace);
        rig_->chip.loadState(&state);
        // After a load, a mode written earlier in this line counts at once. The plain chip would
        // otherwise wait for the end of the line.
        plain_->applyMode();
        ASSERT_EQ(log.take(), std::vector<std::string>{});
    }

    // Must stay ahead of the random numbers and the rig: members are initialised in the order of
    // their declaration, and both initialisers read it.
    const Scenario scenario_ = GetParam();
    // The fixed seed repeats the same run each time. Scenarios with equal gaps start with equal
    // memory.
    std::mt19937 random_{static_cast<uint32_t>(scenario_.meanGap)};
    std::unique_ptr<ChipRig> rig_ = std::make_unique<ChipRig>(scenario_.ntsc);
    std::unique_ptr<PlainChip> plain_;
    std::array<std::unique_ptr<PlainMemory>, 2> characterRoms_;
    std::array<MemorySlot, 2> romSlots_;
    std::vector<uint8_t> ram_, colourRam_, row_, layers_;
    int deliveredLine_ = -1;
    int requestsAtLineEnd_ = 0;
    int frames_ = 0;
};

// After each half-cycle, accesses go on for as long as a draw from meanGap + 1 numbers gives 0.
// With a gap of 2 that makes 1/3 + 1/9 + ... = 1/2 access per half-cycle, and several may fall
// together.
TEST_P(Exactness, PixelsPinsAndRegistersFollowThePlainRules) {
    while (frames_ < scenario_.frames) {
        rig_->chip.clock();
        plain_->clock();
        while (below(scenario_.meanGap + 1) == 0) access();
        // A failed assertion in a callback or helper leaves only that function, so HasFailure is
        // what ends the test.
        ASSERT_TRUE(rig_->irq == plain_->irq() && rig_->busClaimed == plain_->busClaimed() && !HasFailure())
            << "frame " << frames_ << ", line " << plain_->line() << ", before half-cycle "
            << rig_->chip.getRaster().halfCycle;
    }
}

// A PAL frame has 312 lines of 126 half-cycles, 39312 in all. A gap of 2 gives about 19656
// accesses per frame, a gap of 300 about 131, with long undisturbed stretches between them.
const Scenario kScenarios[] = {
    {"PalBusy", false, 2, 8},
    {"Pal", false, 20, 12},
    {"PalCalm", false, 300, 12},
    {"NtscBusy", true, 3, 8},
    {"Ntsc", true, 21, 12},
    {"NtscCalm", true, 301, 12},
    {"PalTraced", false, 10, 3, Scenario::Traced},
    {"NtscTraced", true, 11, 3, Scenario::Traced},
    {"PalReloaded", false, 12, 3, Scenario::Reloaded},
    {"NtscReloaded", true, 13, 3, Scenario::Reloaded},
    {"StandardSwitched", false, 6, 8, Scenario::Switched},
    {"PalCharacterRom", false, 20, 12, Scenario::Nothing, true},
    {"PalCalmCharacterRom", false, 300, 12, Scenario::Nothing, true},
    {"NtscCalmCharacterRom", true, 301, 12, Scenario::Nothing, true},
    {"PalReloadedCharacterRom", false, 12, 3, Scenario::Reloaded, true},
};

INSTANTIATE_TEST_SUITE_P(Vic, Exactness, testing::ValuesIn(kScenarios),
                         [](const auto& scenario) { return scenario.param.name; });

}  // namespace
}  // namespace zelk::test
