#include "framework/system_clock.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/system/process.hpp"

namespace zelk {

namespace {

using namespace std::chrono_literals;
using Time = platform::PeriodicTimer::Clock;

constexpr int32_t kPalCyclesPerPeriod = 49262;
constexpr int32_t kNtscCyclesPerPeriod = 51136;
constexpr double kRealTimePeriodMs = 50.0;
constexpr auto kFirstExpiry = 10ms;

// About a raster line, which is as long as a caller waits for the machine lock.
constexpr uint32_t kCyclesPerTurn = 64;

/// Every clock there is, under the machine lock. Never destroyed, since static objects may own clocks.
std::vector<SystemClock*>& allClocks() {
    static auto& clocks = *new std::vector<SystemClock*>;
    return clocks;
}

}  // namespace

SystemClock::SystemClock() : cyclesPerPeriod_(kPalCyclesPerPeriod) {
    const MachineGuard guard;
    allClocks().push_back(this);
}

SystemClock::~SystemClock() {
    stop();
    const MachineGuard guard;
    // Whoever was parking this clock still has to resume it.
    machine::waitUntil([this] { return requests_.parks() == 0; });
    std::erase(allClocks(), this);
}

void SystemClock::start() {
    const MachineGuard guard;
    if (!CallbackScope::active()) machine::waitUntil([this] { return !running_ || !requests_.stopping(); });
    if (running_) return;
    turn_.cycle = 0;
    requests_.setStop(false);
    thread_ = std::thread(&SystemClock::threadMain, this);
    running_ = true;
}

void SystemClock::stop() {
    std::thread ended;
    {
        const MachineGuard guard;
        if (!running_) return;
        if (CallbackScope::active()) {
            logErrorTo(stateLog(), "Stopping the clock is refused inside a callback");
            return;
        }
        requests_.setStop(true);
        changeRound();
        ended = std::move(thread_);
        machine::notify();
        machine::waitUntil([this] { return !running_ || !requests_.stopping(); });
    }
    if (ended.joinable()) ended.join();
}

void SystemClock::addSystem(System* system) {
    const MachineGuard guard;
    const auto free = std::ranges::find(systems_, nullptr);
    if (free == systems_.end() || std::ranges::find(systems_, system) != systems_.end()) return;
    *free = system;
    usedSlots_ = std::max<size_t>(usedSlots_, free - systems_.begin() + 1);
    changeRound();
}

void SystemClock::removeSystem(System* system) {
    const MachineGuard guard;
    if (const auto slot = std::ranges::find(systems_, system); slot != systems_.end()) {
        *slot = nullptr;
        changeRound();
    }
}

void SystemClock::gatherRound() {
    lead_ = nullptr;
    turn_.followerCount = 0;
    size_t place = 0;
    for (size_t slot = 0; slot < usedSlots_; ++slot) {
        System* system = systems_[slot];
        if (!system) continue;
        roundSlots_[place++] = slot;
        if (lead_) {
            turn_.followers[turn_.followerCount++] = system;
        } else {
            lead_ = system;
        }
    }
}

System* SystemClock::getSystem(size_t slot) const {
    const MachineGuard guard;
    return slot < kSlots ? systems_[slot] : nullptr;
}

void SystemClock::retire(System& system) {
    for (SystemClock* clock : allClocks()) clock->removeSystem(&system);
    system.getTraceContext().finishStoppedCycle();
}

std::chrono::milliseconds SystemClock::periodAt(double speed) {
    if (speed == 0) return 1ms;
    constexpr double kLongest = std::numeric_limits<int32_t>::max();
    return std::chrono::milliseconds(static_cast<int32_t>(std::clamp(kRealTimePeriodMs / speed, 1.0, kLongest)));
}

void SystemClock::setSpeed(float factor) {
    if (!(factor >= 0)) return;
    const MachineGuard guard;
    speed_ = std::min(factor, std::numeric_limits<float>::max());
    programTimer();
    for (System* system : systems_) {
        if (system) system->setSpeed(speed_);
    }
    if (infoSink_) {
        const uint8_t percent = getSpeedPercent();
        infoSink_->info(InfoType::Speed, 0, &percent, 1);
    }
}

uint8_t SystemClock::getSpeedPercent() const {
    const MachineGuard guard;
    return speed_ > 2.55 ? 255 : static_cast<uint8_t>(static_cast<float>(speed_) * 100.0F);
}

void SystemClock::setNTSC(bool ntsc) {
    const MachineGuard guard;
    ntsc_ = ntsc;
    cyclesPerPeriod_ = ntsc ? kNtscCyclesPerPeriod : kPalCyclesPerPeriod;
}

bool SystemClock::isNTSC() const {
    const MachineGuard guard;
    return ntsc_;
}

uint32_t SystemClock::getCurrentCycle() const {
    const MachineGuard guard;
    return turn_.counter();
}

void SystemClock::setBreakCycle(uint32_t cycle) {
    const MachineGuard guard;
    breakCycle_ = cycle;
    changeRound();
}

void SystemClock::setInfoSink(IInfoCallback* sink) {
    const MachineGuard guard;
    infoSink_ = sink;
}

IInfoCallback* SystemClock::getInfoSink() const {
    const MachineGuard guard;
    return infoSink_;
}

void SystemClock::pause() {
    const MachineGuard guard;
    requests_.addPark();
    changeRound();
    machine::notify();
    machine::waitUntil([this] { return !inCycle_; });
}

void SystemClock::resume() {
    const MachineGuard guard;
    if (requests_.parks() == 0) return;
    requests_.dropPark();
    machine::notify();
}

void SystemClock::describeState(StateArchive& state) {
    const MachineGuard guard;
    uint32_t cycle = turn_.counter();
    state.field("Cycles", cycle);
    if (state.isLoading()) turn_.cycle = cycle;
    state.field("Speed", speed_, {0, std::numeric_limits<float>::max()});
    state.field("IsNTSC", ntsc_);
    state.field("CorrectionCycleCount", cyclesPerPeriod_, {1, std::numeric_limits<int32_t>::max()});
}

TraceLog* SystemClock::stateLog() {
    System* first = getSystem(0);
    return first ? &first->getTraceContext() : nullptr;
}

void SystemClock::threadMain() {
    platform::raisePriority();
    run();
}

void SystemClock::run() {
    EmulationThread thread(requests_);
    programTimer();
    for (uint32_t budget = 0; !requests_.stopping();) {
        if (budget == 0) {
            waitForTimer();
            budget = cyclesPerPeriod_;
        }
        thread.handOver();
        if (requests_.parks() > 0)
            machine::waitUntil([this] { return requests_.parks() == 0 || requests_.stopping(); });
        budget -= runCycles(std::min(budget, kCyclesPerTurn));
    }
    running_ = false;
    machine::notify();
}

void SystemClock::programTimer() {
    timer_.program(Time::now() + kFirstExpiry, periodAt(speed_));
    machine::notify();
}

void SystemClock::waitForTimer() {
    while (!requests_.stopping() && !timer_.takeExpiry(Time::now())) machine::waitForChange(timer_.nextExpiry());
}

/// Gives the number of cycles run, which is less than `count` when the thread is asked to park or stop.
uint32_t SystemClock::runCycles(uint32_t count) {
    inCycle_ = true;
    const uint32_t first = turn_.cycle;
    for (uint32_t done = 0; done < count && !requests_.pending(); done = turn_.cycle - first) runTurn(count - done);
    inCycle_ = false;
    if (requests_.pending()) machine::notify();
    return turn_.cycle - first;
}

// In every cycle each system in slot order, then the counter moves on and may reach the break cycle. The first
// system runs the cycles in a loop of its own for as long as that is all they do: to the break cycle at most, and
// only until something changes the round inside a cycle. Then the clock finishes that cycle here, reading each later
// slot afresh, so that a system that came in a later slot is clocked in the same cycle and one that went is not.
void SystemClock::runTurn(uint32_t most) {
    // The round that ran is kept until the turn after a change, for its slots.
    if (turn_.changed) gatherRound();
    const uint32_t toBreak = breakCycle_ - turn_.cycle;
    turn_.end = turn_.cycle + (toBreak != 0 && toBreak < most ? toBreak : most);
    turn_.changed = false;
    if (!lead_) {
        turn_.cycle = turn_.end;
    } else {
        lead_->clockTurn(turn_);
        if (turn_.changed) {
            // Nothing has seen the counter move on after the last system, so it goes back for the rest of the cycle.
            size_t clocked = turn_.stoppedAfter;
            if (turn_.cycle == turn_.end) {
                --turn_.cycle;
                clocked = turn_.followerCount;
            }
            clockSystems(roundSlots_[clocked] + 1);
            ++turn_.cycle;
        }
    }
    if (turn_.cycle == breakCycle_ && systems_[0]) systems_[0]->getTraceContext().setPaused(true, "Cycle");
}

void SystemClock::clockSystems(size_t firstSlot) {
    for (size_t slot = firstSlot; slot < usedSlots_; ++slot) {
        if (System* system = systems_[slot]) system->clockOnce(turn_.cycle);
    }
}

ClockPark::ClockPark(SystemClock& clock, const char* operation, TraceLog* log) : guard_(operation, log), clock_(clock) {
    if (guard_) clock_.pause();
}

ClockPark::~ClockPark() {
    if (guard_) clock_.resume();
}

}  // namespace zelk
