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
    cycle_ = 0;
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
}

void SystemClock::removeSystem(System* system) {
    const MachineGuard guard;
    if (const auto slot = std::ranges::find(systems_, system); slot != systems_.end()) *slot = nullptr;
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
    return cycle_;
}

void SystemClock::setBreakCycle(uint32_t cycle) {
    const MachineGuard guard;
    breakCycle_ = cycle;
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
    state.field("Cycles", cycle_);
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

// Inside the loop below: a call of its own would cost more than the round of the systems itself.
[[gnu::always_inline]] inline void SystemClock::clockSystems() {
    // A system can come or go while another one waits inside its cycle, so each slot is read afresh.
    for (size_t slot = 0; slot < usedSlots_; ++slot) {
        System* system = systems_[slot];
        if (!system) continue;
        system->getTraceContext().setCycle(cycle_);
        try {
            system->clock(cycle_);
        } catch (...) {
            // Only a front end's callback throws this far, and that must not end its process.
            logErrorTo(&system->getTraceContext(), "Execution failed");
        }
    }
}

/// Gives the number of cycles run, which is less than `count` when the thread is asked to park or stop.
uint32_t SystemClock::runCycles(uint32_t count) {
    inCycle_ = true;
    uint32_t done = 0;
    for (; done < count && !requests_.pending(); ++done) {
        clockSystems();
        if (++cycle_ == breakCycle_ && systems_[0]) systems_[0]->getTraceContext().setPaused(true, "Cycle");
    }
    inCycle_ = false;
    if (requests_.pending()) machine::notify();
    return done;
}

ClockPark::ClockPark(SystemClock& clock, const char* operation, TraceLog* log) : guard_(operation, log), clock_(clock) {
    if (guard_) clock_.pause();
}

ClockPark::~ClockPark() {
    if (guard_) clock_.resume();
}

}  // namespace zelk
