#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <thread>

#include "framework/machine_lock.hpp"
#include "framework/system.hpp"
#include "platform/system/periodic_timer.hpp"

namespace zelk {

/// Runs the emulation thread: for every cycle it clocks each registered system in slot order, and it lets one budget
/// of cycles run in each period of a timer. Every operation takes the machine lock itself.
class SystemClock final : public IPersistentState, Pinned {
public:
    static constexpr size_t kSlots = ClockTurn::kMostSystems;

    SystemClock();
    /// Stops the thread, so it must not run inside a callback.
    ~SystemClock() override;

    /// Starts again from cycle 0. Nothing happens while the thread runs.
    void start();
    /// Ends the thread wherever it waits. Refused inside a callback.
    void stop();

    /// Takes the lowest free slot. Ignored when there is none, or the system has one.
    void addSystem(System* system);
    void removeSystem(System* system);
    System* getSystem(size_t slot) const;

    /// Makes a system safe to destroy: takes it off every clock and, if it stands in the debugger, lets it finish
    /// that cycle. The caller holds a CycleGuard.
    static void retire(System& system);

    /// 1 is real time; 0 runs at the top rate. A factor that is negative or not a number is ignored.
    void setSpeed(float factor);
    /// As info events give it: 255 for anything above.
    uint8_t getSpeedPercent() const;
    /// The time that one budget of cycles takes at a speed.
    static std::chrono::milliseconds periodAt(double speed);

    void setNTSC(bool ntsc);
    bool isNTSC() const;
    uint32_t getCurrentCycle() const;
    /// The system in slot 0 is paused when the counter gets there.
    void setBreakCycle(uint32_t cycle);
    void setInfoSink(IInfoCallback* sink);
    IInfoCallback* getInfoSink() const;

    /// Returns once the thread stands between two cycles; a processor stopped in the debugger finishes its cycle for
    /// that. The clock goes on when every pause has had its resume. Not for callbacks: ClockPark sees to both.
    void pause();
    void resume();

    /// A loaded speed takes effect at the next start.
    void describeState(StateArchive& state) override;

private:
    TraceLog* stateLog() override;

    void threadMain();
    void run();
    void programTimer();
    void waitForTimer();
    uint32_t runCycles(uint32_t count);
    void runTurn(uint32_t most);
    void clockSystems(size_t firstSlot);
    void gatherRound();
    void changeRound() { turn_.change(); }

    std::array<System*, kSlots> systems_{};
    size_t usedSlots_ = 0;
    /// The round as the systems' loop runs it, gathered afresh after every change: the first system, and the slots.
    System* lead_ = nullptr;
    std::array<size_t, kSlots> roundSlots_{};
    ClockTurn turn_;
    uint32_t breakCycle_ = 0;
    ThreadRequests requests_;
    bool inCycle_ = false;
    bool running_ = false;

    double speed_ = 1.0;
    bool ntsc_ = false;
    int32_t cyclesPerPeriod_;
    IInfoCallback* infoSink_ = nullptr;
    platform::PeriodicTimer timer_;
    std::thread thread_;
};

/// Holds the machine lock with the clock parked between two cycles, for a reset or for saving or loading. Inside a
/// callback it logs that `operation` is refused and tests false.
class ClockPark : Pinned {
public:
    ClockPark(SystemClock& clock, const char* operation, TraceLog* log = nullptr);
    ~ClockPark();
    explicit operator bool() const { return static_cast<bool>(guard_); }

private:
    CycleGuard guard_;
    SystemClock& clock_;
};

}  // namespace zelk
