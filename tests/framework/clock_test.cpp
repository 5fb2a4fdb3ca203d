/*
 * Runs small counting machines on a SystemClock thread and checks slot order, the cycle counter,
 * speed, debugger stops, parking and shutdown. A test sets hooks and pauses, then starts the
 * clock, whose thread calls clock() on the machines in slot order. The test thread waits for a
 * state with soon(), and reads the machines' plain fields under a guard, while the clock is parked
 * or after it has stopped. Hooks run on the clock thread in mid-cycle.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <deque>
#include <future>
#include <memory>

#include "framework/system_clock.hpp"
#include "support/support.hpp"
#include "support/traced.hpp"

namespace zelk {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

/// A machine whose every cycle is an instruction, and which stops in the debugger as a processor does. Its fields are
/// plain, so that the thread sanitizer judges the lock.
struct Machine final : System {
    Machine() : System("Test", "/dev/null/") {}
    void describeState(StateArchive&) override {}
    void reset(bool) override {}
    void setSpeed(double factor) override { speed = factor; }
    Databus* getDatabus() override { return nullptr; }
    MOS6502* getCPU() override { return nullptr; }

    // inCycle stays true while a hook or the debugger holds the cycle, and cycles counts only
    // finished ones, so a machine standing in cycle 0 shows stops 1 and cycles 0. A pause set by
    // the hook takes hold in the same cycle.
    void clock(uint32_t cycle) override {
        inCycle = true;
        if (onCycle) onCycle(cycle);
        if (trace.isPaused()) {
            trace.waitForStep([this] {
                ++stops;
                if (onStop) onStop();
            });
        }
        ++cycles;
        inCycle = false;
    }

    TraceContext& trace = getTraceContext();
    std::function<void(uint32_t)> onCycle;
    std::function<void()> onStop;
    bool inCycle = false;
    int cycles = 0;
    int stops = 0;
    double speed = 1;
};

// Each try takes the guard anew: the condition reads plain fields, and between tries the clock
// thread gets the lock it needs to make progress.
[[nodiscard]] bool soon(const std::function<bool()>& condition) {
    return test::eventually([&] {
        const MachineGuard guard;
        return condition();
    });
}

struct Clock : testing::Test {
    Clock() {
        clock.addSystem(&first);
        clock.addSystem(&second);
        // At speed 50 a period is 50 ms / 50 = 1 ms, which keeps the waits short.
        clock.setSpeed(50);
    }

    /// Starts with the first machine standing in the debugger in cycle 0.
    void startStopped() {
        first.trace.setPaused(true, "User");
        clock.start();
        ASSERT_TRUE(soon([&] { return first.stops == 1; }));
    }

    /// Has the first machine wait in the middle of every cycle, as for a full sound queue, until `room` is set.
    void waitInEveryCycle() {
        first.onCycle = [this](uint32_t) {
            // Gives up the lock while the hook waits, so that others can take it in mid-cycle. The
            // two flags are atomic because they are used here without it. The loop also ends on
            // cancellation, which is how stop() gets the thread out.
            const MachineRelease release;
            waiting = true;
            while (!room && !MachineRelease::cancelled()) std::this_thread::yield();
        };
    }

    /// Adds the machine's first three cycles to `order`, as its log shows them.
    void note(Machine& machine, char name) {
        // The number comes from the trace, not the argument, so the text also shows that the trace
        // knew the cycle before the machine ran.
        machine.onCycle = [this, &machine, name](uint32_t cycle) {
            if (cycle < 3) order += name + std::to_string(machine.trace.cycle());
        };
    }

    std::atomic<bool> waiting = false;
    std::atomic<bool> room = false;
    std::string order;
    Machine first;
    Machine second;
    // Declared last and so destroyed first, while the machines it was given still exist.
    SystemClock clock;
};

TEST_F(Clock, SystemsTakeTheLowestFreeSlotAndRunInSlotOrder) {
    std::deque<Machine> more(16);
    // A machine already present takes no second slot. Later more[0] gets the freed slot 0, second
    // keeps slot 1, more[1] to more[14] fill slots 2 to 15, and more[15] finds none, so no 'x' may
    // turn up.
    clock.addSystem(&first);
    clock.removeSystem(&first);
    for (Machine& machine : more) clock.addSystem(&machine);
    EXPECT_EQ(clock.getSystem(0), &more[0]);
    EXPECT_EQ(clock.getSystem(15), &more[14]);
    EXPECT_EQ(clock.getSystem(16), nullptr);

    note(more[0], 'a');
    note(second, 'b');
    note(more[1], 'c');
    note(more[15], 'x');
    clock.start();
    ASSERT_TRUE(soon([&] { return second.cycles > 3; }));
    clock.stop();
    EXPECT_EQ(order, "a0b0c0a1b1c1a2b2c2");
}

/// Something done while one machine stands in the debugger in cycle 0, with the first as 'a' and the second as 'b'.
struct ChangeCase {
    const char* name;
    void (*arrange)(Clock&);
    // A pointer to member, because the cases are built before any fixture exists.
    Machine Clock::*standing;
    void (*change)(Clock&);
    const char* order;
    int stops;
};

struct ChangeInACycle : Clock, testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeInACycle, CountsFromThatCycleOn) {
    const ChangeCase& c = GetParam();
    note(first, 'a');
    note(second, 'b');
    if (c.arrange) c.arrange(*this);
    Machine& standing = this->*c.standing;
    standing.trace.setPaused(true, "User");
    clock.start();
    ASSERT_TRUE(soon([&] { return standing.stops == 1; }));
    {
        const MachineGuard guard;
        c.change(*this);
        standing.trace.setPaused(false, "User");
    }
    // Past cycle 3 the text is complete. The break cycle case ends by its second stop instead, in
    // cycle 2, with a2 already noted because the hook runs before the stop.
    ASSERT_TRUE(soon([&] { return clock.getCurrentCycle() > 3 || standing.stops == 2; }));
    clock.stop();
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(standing.stops, c.stops);
}

// What counts is whether the clock has passed the slot. While first stands in slot 0, second can
// still join cycle 0 and gives b0. While second stands in slot 1, first comes too late for cycle 0
// and begins with a1. What a removed machine has noted stays, hence the a0 where first goes.
INSTANTIATE_TEST_SUITE_P(
    , ChangeInACycle,
    testing::Values(ChangeCase{"ALaterSystemComes", [](Clock& rig) { rig.clock.removeSystem(&rig.second); },
                               &Clock::first, [](Clock& rig) { rig.clock.addSystem(&rig.second); }, "a0b0a1b1a2b2", 1},
                    ChangeCase{"ALaterSystemGoes", nullptr, &Clock::first,
                               [](Clock& rig) { rig.clock.removeSystem(&rig.second); }, "a0a1a2", 1},
                    ChangeCase{"AnEarlierSystemComes", [](Clock& rig) { rig.clock.removeSystem(&rig.first); },
                               &Clock::second, [](Clock& rig) { rig.clock.addSystem(&rig.first); }, "b0a1b1a2b2", 1},
                    ChangeCase{"AnEarlierSystemGoes", nullptr, &Clock::second,
                               [](Clock& rig) { rig.clock.removeSystem(&rig.first); }, "a0b0b1b2", 1},
                    ChangeCase{"TheStandingSystemGoes", nullptr, &Clock::first,
                               [](Clock& rig) { rig.clock.removeSystem(&rig.first); }, "a0b0b1b2", 1},
                    ChangeCase{"TheBreakCycleComesNear", [](Clock& rig) { rig.clock.removeSystem(&rig.second); },
                               &Clock::first, [](Clock& rig) { rig.clock.setBreakCycle(2); }, "a0a1a2", 2}),
    [](const auto& test) { return test.param.name; });

TEST_F(Clock, TheCounterIsTheCycleUnderWayInsideEverySystem) {
    int wrong = 0;
    for (Machine* machine : {&first, &second}) {
        machine->onCycle = [&](uint32_t cycle) { wrong += clock.getCurrentCycle() != cycle; };
    }
    clock.start();
    ASSERT_TRUE(soon([&] { return second.cycles > 1000; }));
    clock.stop();
    EXPECT_EQ(wrong, 0);
}

TEST_F(Clock, TheCounterOutlivesAFirstSystemThatGoesWhileAFollowerStands) {
    clock.removeSystem(&first);
    clock.removeSystem(&second);
    auto lead = std::make_unique<Machine>();
    clock.addSystem(lead.get());
    clock.addSystem(&second);
    second.onCycle = [&](uint32_t cycle) {
        if (cycle == 100) second.trace.setPaused(true, "User");
    };
    clock.start();
    ASSERT_TRUE(soon([&] { return second.stops == 1; }));
    {
        const MachineGuard guard;
        EXPECT_EQ(clock.getCurrentCycle(), 100U);
        // The machine leaves its slot before it is destroyed, as the clock was given a plain
        // pointer. Reading 100 again afterwards shows that the counter does not depend on that
        // machine.
        clock.removeSystem(lead.get());
        lead.reset();
        EXPECT_EQ(clock.getCurrentCycle(), 100U);
        second.trace.setPaused(false, "User");
    }
    ASSERT_TRUE(soon([&] { return second.cycles > 200; }));
    clock.stop();
    EXPECT_GT(clock.getCurrentCycle(), 200U);
}

TEST_F(Clock, SpeedSetsThePeriodAndIsReported) {
    struct Sink final : IInfoCallback {
        void info(InfoType type, uint8_t, const uint8_t* data, uint32_t) override {
            if (type == InfoType::Speed) percents.push_back(*data);
        }
        std::vector<int> percents;
    } sink;
    clock.setInfoSink(&sink);
    // The period is 50 ms divided by the speed, cut to whole milliseconds, and at least 1: 50 / 3
    // gives 16. Speed 0 gives 1 ms too, and a tiny speed ends at the largest 32-bit int.
    const std::pair<float, std::chrono::milliseconds> cases[] = {
        {2, 25ms}, {3, 16ms}, {100, 1ms}, {0, 1ms}, {1e-30F, 2147483647ms}, {0.5, 100ms}};
    for (const auto& [speed, period] : cases) {
        EXPECT_EQ(SystemClock::periodAt(speed), period);
        clock.setSpeed(speed);
    }
    // Negative speeds and NaN are turned down without a report, and 0.5 stays in force. Reports
    // are percentages in one byte, so speed 3 arrives as 255, not 300.
    clock.setSpeed(-1);
    clock.setSpeed(NAN);
    EXPECT_THAT(sink.percents, ElementsAre(200, 255, 255, 0, 0, 50));
    EXPECT_EQ(second.speed, 0.5);
}

TEST_F(Clock, ALoadedBudgetIsWhatOnePeriodAdmits) {
    ConfigurationMap state;
    clock.setNTSC(true);
    clock.saveState(&state);
    int32_t budget = 0;
    EXPECT_TRUE(state.getInt("CorrectionCycleCount", budget) && budget == 51136);

    // With 100 cycles to a period of almost 14 hours, only cycles 0 to 99 can run. The bad values
    // loaded next must leave both settings alone, or the count below would differ.
    state.setInt("CorrectionCycleCount", 100);
    state.setDouble("Speed", 0.000001);  // the second period never comes
    EXPECT_TRUE(clock.loadState(&state));
    state.setInt("CorrectionCycleCount", 0);
    state.setDouble("Speed", -1);
    EXPECT_FALSE(clock.loadState(&state));

    clock.start();
    ASSERT_TRUE(soon([&] { return first.cycles >= 100; }));
    clock.stop();
    EXPECT_EQ(clock.getCurrentCycle(), 100U);
}

TEST_F(Clock, TheBreakCyclePausesTheFirstSystem) {
    clock.setBreakCycle(1000);
    clock.start();
    ASSERT_TRUE(soon([&] { return first.stops == 1; }));
    const MachineGuard guard;
    EXPECT_EQ(first.cycles, 1000);
    EXPECT_STREQ(first.trace.getPauseReason(), "Cycle");
    EXPECT_FALSE(second.trace.isPaused());
}

TEST_F(Clock, EveryStepReleasesOneInstructionEvenFromTheCallback) {
    first.trace.step();  // nothing stands yet, so it is not kept
    first.onStop = [&] {
        if (first.stops == 51) first.trace.step();
    };
    startStopped();
    // Steps in quick succession must each count. The first stop and these 50 steps make 51 stops,
    // and the hook's own step makes 52. By then 51 cycles are finished, and stop() completes the
    // last.
    for (int i = 0; i < 50; ++i) first.trace.step();
    ASSERT_TRUE(soon([&] { return first.stops >= 52; }));
    clock.stop();  // which lets the stopped cycle finish
    EXPECT_EQ(first.cycles, 52);
}

TEST_F(Clock, ParkingFinishesTheCycleOfTwoStoppedSystems) {
    second.trace.setPaused(true, "User");
    startStopped();
    {
        // Second has not begun cycle 0 yet. The park carries both machines through it, past their
        // pauses, which take hold again once the park ends.
        const ClockPark park(clock, "test");
        ASSERT_TRUE(park);
        EXPECT_EQ(std::tuple(first.cycles, second.cycles, second.inCycle), std::tuple(1, 1, false));
    }
    EXPECT_TRUE(soon([&] { return first.stops == 2 && first.cycles == 1; }));
}

TEST_F(Clock, ParkingPassesABreakpointHitLaterInTheSameCycle) {
    // This pause comes up only while the park is finishing the cycle. The stop is still announced
    // once, but does not hold the machine.
    second.onCycle = [&](uint32_t) { second.trace.setPaused(true, "Operation"); };
    startStopped();
    const ClockPark park(clock, "test");
    EXPECT_EQ(std::tuple(second.stops, second.cycles), std::tuple(1, 1));
}

TEST_F(Clock, NoCallerResumesTheClockUnderAnother) {
    clock.start();
    const auto parkOften = [&] {
        for (int i = 0; i < 300; ++i) {
            // Pauses add up: the counter must stand still until this caller resumes, even if the
            // others resume in between.
            clock.pause();
            const uint32_t cycle = clock.getCurrentCycle();
            // In the last round i is 299 and 299 % 3 is 2, so each caller ends with a release and
            // second is not left standing.
            second.trace.setPaused(i % 3 == 0, "User");
            std::this_thread::yield();
            EXPECT_EQ(clock.getCurrentCycle(), cycle);
            clock.resume();
            std::this_thread::yield();
        }
    };
    std::array callers = {std::async(std::launch::async, parkOften), std::async(std::launch::async, parkOften),
                          std::async(std::launch::async, parkOften)};
    for (auto& caller : callers) caller.get();
    const uint32_t cycle = clock.getCurrentCycle();
    EXPECT_TRUE(soon([&] { return clock.getCurrentCycle() > cycle + 1000; }));
}

TEST_F(Clock, StopEndsTheThreadWhereverItWaits) {
    startStopped();
    clock.removeSystem(&first);  // it holds the thread all the same
    clock.stop();
    EXPECT_EQ(first.cycles, 1);

    clock.start();
    clock.pause();
    auto other = std::async(std::launch::async, [&] { clock.stop(); });
    clock.stop();
    other.get();
    clock.resume();

    // The third place to wait is inside a hook. The debugger pause of first is also still set, and
    // neither may keep stop() from finishing this machine's second cycle.
    clock.addSystem(&first);
    waitInEveryCycle();
    clock.start();
    ASSERT_TRUE(soon([&] { return waiting.load(); }));
    clock.stop();
    EXPECT_EQ(first.cycles, 2);
}

TEST_F(Clock, ASuspendedCycleAdmitsCallersButNoReplacement) {
    waitInEveryCycle();
    clock.start();
    ASSERT_TRUE(soon([&] { return waiting && first.inCycle; }));
    auto replacing = std::async(std::launch::async, [&] {
        for (int i = 0; i < 100; ++i) {
            const CycleGuard guard("test");
            EXPECT_TRUE(guard && !first.inCycle);
        }
    });
    // CycleGuard waits for the end of the cycle, so nothing returns yet. With room set, the hook
    // still gives up the lock in each cycle, and none of the 100 guards may slip in there.
    EXPECT_EQ(replacing.wait_for(20ms), std::future_status::timeout);
    room = true;
    replacing.get();
}

TEST_F(Clock, OnlyRetiringTheStoppedSystemMovesIt) {
    startStopped();
    const CycleGuard guard("test");
    SystemClock::retire(second);
    EXPECT_TRUE(first.inCycle);
    // Finishes the cycle of this machine alone and empties its slot. Second, later in the same
    // cycle, has still run nothing, unlike under a park.
    SystemClock::retire(first);
    EXPECT_EQ(std::tuple(first.inCycle, first.cycles, second.cycles), std::tuple(false, 1, 0));
    EXPECT_EQ(clock.getSystem(0), nullptr);
}

TEST_F(Clock, TheFirstSystemMayBeDestroyedWhileALaterOneStands) {
    auto lead = std::make_unique<Machine>();
    clock.removeSystem(&first);
    clock.addSystem(lead.get());
    second.trace.setPaused(true, "User");
    clock.start();
    ASSERT_TRUE(soon([&] { return second.stops == 1; }));
    {
        const CycleGuard guard("test");
        clock.removeSystem(lead.get());
        lead.reset();
        second.trace.setPaused(false, "User");
    }
    EXPECT_TRUE(soon([&] { return second.cycles > 3; }));
    clock.stop();
}

TEST_F(Clock, ACallbackIsRefusedWhatWouldHang) {
    test::openForTest(first.trace);
    test::LogCapture log(first.trace);
    first.onCycle = [&](uint32_t cycle) {
        if (cycle != 0) return;
        // The hook is on the clock thread, and these calls wait for that thread to leave the
        // cycle, so they would wait for themselves.
        EXPECT_FALSE(CycleGuard("eject", &first.trace));
        EXPECT_FALSE(ClockPark(clock, "reset", &first.trace));
        clock.stop();
        // Leaves clock() before the cycle is counted, so cycles > 0 below means that a later cycle
        // ran after the exception was logged.
        throw std::runtime_error("from a front end");
    };
    clock.start();
    ASSERT_TRUE(soon([&] { return first.cycles > 0; }));
    EXPECT_THAT(log.take(), ElementsAre("E eject is refused inside a callback", "E reset is refused inside a callback",
                                        "E Stopping the clock is refused inside a callback", "E Execution failed"));
    clock.stop();
}

}  // namespace
}  // namespace zelk
