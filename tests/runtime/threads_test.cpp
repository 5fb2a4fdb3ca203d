/*
 * Sets nine jobs on one machine at once, each on a thread of its own, with the system clock
 * already running. They share the computer, the drive and one saved state, so input, memory
 * access, mounting, resets, saving and loading meet in changing order. The calls that are checked
 * must succeed meanwhile, and the machine must start afresh afterwards. The whole runs twice, once
 * with the computer paused.
 */
#include <atomic>
#include <thread>

#include "runtime/rig.hpp"

namespace zelk::test {
namespace {

using namespace ZelkRuntime;

/// The parameter says whether the computer stands in the debugger meanwhile.
class ManyThreads : public Rig, public testing::WithParamInterface<bool> {};

TEST_P(ManyThreads, UseOneMachineAtOnce) {
    const auto drive = addDrive(8);
    const std::string d64 = makeFile("a.d64", blankD64());
    const std::string crt = makeFile("a.crt", cartridgeOf({}, 19));
    Disc disc(clock);
    Disc cartridge(clock);
    AudioSID sid(computer);
    Configuration state(folder.file("state"));
    // The loading job may get a turn before the saving job has had one, so the state must be
    // filled beforehand for loadState to return ZELK_LOAD_DONE.
    Zelk::saveState(state, computer, clock, {drive.get()});

    const std::function<void(int)> jobs[] = {
        [&](int turn) {
            computer.setKeyboard(turn % 2, KeyCodes::Space);
            computer.setJoystick(2, JoystickFire);
            computer.sendAsciiText("LIST\n");
        },
        [&](int turn) {
            computer.writeMemory(0x2000 + turn % 256, turn);
            EXPECT_EQ(computer.readMemory(kReturn), 0x60);
            EXPECT_EQ(drive->readMemory(kReturn), 0x60);
            CPURegisters().read(computer);
            sid.audioSetFrequenceIndex(0, turn);
        },
        [&](int) {
            EXPECT_TRUE(disc.mount(&computer, drive.get(), d64));
            drive->ejectDisk();
        },
        [&](int turn) {
            computer.setREU(turn % 2 * 128);
            computer.setMIDI6850(turn % 3, 0, 2, 3, 1, 1, 0);
            computer.injectMidiData(0x90);
        },
        [&](int) {
            EXPECT_TRUE(cartridge.mount(&computer, nullptr, crt));
            cartridge.injectFile(computer, 0);
        },
        [&](int turn) {
            computer.setRenderer(turn % 2 ? &events : nullptr);
            clock.setNTSC(computer, {drive.get()}, turn % 2);
        },
        [&](int turn) { turn % 2 ? computer.reset() : drive->reset(); },
        [&](int) { Zelk::saveState(state, computer, clock, {drive.get()}); },
        [&](int) { EXPECT_EQ(Zelk::loadState(state, computer, clock, {drive.get()}), ZELK_LOAD_DONE); },
    };

    if (GetParam()) computer.pause();
    clock.startSystemClock();
    ASSERT_TRUE(GetParam() ? awaitStops(1) : runsOn(clock));

    // Each thread goes on until the slowest has had its turns, so that all overlap.
    constexpr int kTurns = 6;
    // A job takes one off the count only after its sixth turn, and its thread goes on while the
    // count is above zero. So each job gets at least six turns, and quick ones take more.
    std::atomic<size_t> busy = std::size(jobs);
    std::vector<std::thread> threads;
    for (const auto& job : jobs) {
        threads.emplace_back([&] {
            for (int turn = 1; busy > 0; ++turn) {
                job(turn);
                if (turn == kTurns) --busy;
            }
        });
    }
    for (auto& thread : threads) thread.join();

    // None of the jobs, resets and injected files included, may let a paused computer go or halt a
    // running one.
    EXPECT_EQ(computer.isSingleStep(), GetParam());
    computer.reset();
    computer.run();
    EXPECT_TRUE(eventually([&] { return computer.readMemory(kResets) == 1 && computer.readMemory(kPasses) > 0; }));
}

INSTANTIATE_TEST_SUITE_P(Paused, ManyThreads, testing::Bool());

}  // namespace
}  // namespace zelk::test
