/*
 * Saves a running machine as text, loads the text into another machine and checks that both then
 * behave alike. The helpers save and load go through the written form, so writing and parsing are
 * tested along with the state itself. Equality is judged by whole frames and the final RAM, which
 * needs both machines to be at the same cycle when the comparison starts.
 */
#include <gmock/gmock.h>

#include <random>
#include <sstream>

#include "support/machine.hpp"

namespace zelk {
namespace {

using test::Machine;
using test::Standard;

std::string save(Machine& machine) {
    ConfigurationMap state;
    machine->saveState(&state);
    std::ostringstream text;
    EXPECT_TRUE(state.writeText(text));
    return text.str();
}

void load(Machine& machine, const std::string& saved) {
    ConfigurationMap state;
    std::istringstream text(saved);
    // A failed assertion leaves only this helper, before the machine is touched; the calling test
    // goes on.
    ASSERT_TRUE(state.readText(text));
    machine->loadState(&state);
}

/// Frames can only be compared from the second on: the first began before the load.
void expectSameRun(Machine& original, Machine& resumed) {
    original.runFrames(1);
    resumed.runFrames(1);
    for (int frame = 0; frame < 3; ++frame) {
        original.runFrames(1);
        resumed.runFrames(1);
        ASSERT_TRUE(original.frame() == resumed.frame()) << "frame " << frame;
    }
    EXPECT_TRUE(std::ranges::equal(original->getRAM().cells(), resumed->getRAM().cells()));
}

TEST(SavedState, ResumesInItsOwnStandardAtAnyCycle) {
    for (const Standard standard : {Standard::Pal, Standard::Ntsc}) {
        Machine original(standard);
        original.start("cia_interrupts.prg");
        original.ram(0x02A6) = 42;
        for (const uint32_t cycles : {30'001, 5'432, 13'577}) {
            original.runCycles(cycles);
            // Built in the opposite standard, so that the right one can only come from the state.
            // The original is not restarted between rounds: the next save comes after the frames
            // compared in this one.
            Machine resumed(standard == Standard::Pal ? Standard::Ntsc : Standard::Pal);
            load(resumed, save(original));
            EXPECT_EQ(resumed->isNTSC(), standard == Standard::Ntsc);
            EXPECT_EQ(resumed.ram(0x02A6), 42);
            expectSameRun(original, resumed);
        }
    }
}

TEST(SavedState, TakesItsSoundRateAlong) {
    struct Counter final : IAudioSampleCallback {
        bool addSample(uint16_t, uint16_t) override { return ++samples; }
        void setSampleRate(int) override {}
        int samples = 0;
    } counter;
    Machine ntsc(Standard::Ntsc);
    Machine machine(Standard::Pal);
    load(machine, save(ntsc));
    machine->getSID().setSampleCallback(&counter);
    machine.runCycles(1'022'727 / 10);
    // A tenth of a second of NTSC cycles gives 2205 samples at 22,050 a second. Had the machine
    // kept the PAL clock of 985,248 Hz, the same cycles would give about 2289.
    EXPECT_NEAR(counter.samples, 2205, 1);
}

TEST(SavedState, SavedWhileTypingLeavesNoKeyDown) {
    Machine original;
    original.boot();
    original->getKeyboard().typeText("\"");
    original.runCycles(30'000);  // shift is down

    Machine resumed;
    load(resumed, save(original));
    // With shift still held, these keys would come out as an exclamation mark and a quote.
    resumed.type("12");
    EXPECT_TRUE(resumed.runUntilText("READY.\n12\n", 5)) << resumed.screenText();
}

// Chiefly for the sanitizers.
TEST(SavedState, NoDamageOutlastsTheNextLoad) {
    Machine original;
    original.start("cia_interrupts.prg");
    original.write(0xD015, 0xFF);
    original.runCycles(25'000);
    const std::string good = save(original);

    const char* const values[] = {"-1", "0",   "1",   "3",   "7",     "27",    "39",         "40",         "63",
                                  "64", "129", "255", "311", "16383", "65535", "2147483647", "-2147483648"};
    // The fixed seed damages the same entries on each run, so a failure can be repeated.
    std::minstd_rand random(5);
    // One machine serves all rounds, so whatever a damaged state leaves behind is still there when
    // the next one is loaded.
    Machine machine;
    for (int round = 0; round < 40; ++round) {
        std::istringstream lines(good);
        std::string damaged;
        for (std::string line; std::getline(lines, line);) {
            const size_t equals = line.find('=');
            if (line.size() > 1000) continue;  // blocks of data only take time
            if (equals != std::string::npos && random() % 8 == 0) {
                // Keeps the key and its equals sign, so the line still parses and the odd value
                // gets as far as loadState.
                line = line.substr(0, equals + 1) + values[random() % std::size(values)];
            }
            damaged += line + '\n';
        }
        load(machine, damaged);
        machine.runCycles(21'000);
    }
    // The original has not run since it was saved, so both machines stand at the same cycle here.
    load(machine, good);
    expectSameRun(original, machine);
}

}  // namespace
}  // namespace zelk
