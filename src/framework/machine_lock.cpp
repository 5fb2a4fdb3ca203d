/*
 * Hands one process-wide lock to threads in the order they ask for it. Thread-local values record
 * whether the thread holds the lock, how deep it is in callbacks and whose requests it answers, so
 * nested guards do nothing. One condition variable carries every kind of change, and each waiter
 * tests its own condition again when woken. Two counters, changed only with the lock held, connect
 * cycles that let go midway with the callers waiting for them to end.
 */
#include "framework/machine_lock.hpp"

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "framework/trace_log.hpp"

namespace zelk {

namespace {

thread_local bool tHoldsLock = false;
thread_local int tCallbackDepth = 0;
thread_local const ThreadRequests* tRequests = nullptr;

/// First come, first served: with a plain mutex the emulation thread would win it back every time.
class TicketLock {
public:
    void lock() {
        const uint32_t ticket = next_++;
        // A turn usually comes within microseconds, which is less than going to sleep costs.
        for (int spin = 0; spin < kSpins && serving_.load(std::memory_order_relaxed) != ticket;) ++spin;
        // The spin reads relaxed and orders nothing; this stronger read makes the previous
        // holder's writes visible.
        if (serving_ != ticket) {
            std::unique_lock sleep(sleepers_);
            turn_.wait(sleep, [&] { return serving_ == ticket; });
        }
        tHoldsLock = true;
    }

    void unlock() {
        tHoldsLock = false;
        // Equal counters mean that no ticket is out. A ticket taken just after the comparison
        // finds serving_ already raised.
        if (++serving_ == next_) return;
        // Without the mutex, the wake-up could fall between a sleeper's test and its sleep. All
        // are woken because each waits for a ticket of its own.
        const std::lock_guard sleep(sleepers_);
        turn_.notify_all();
    }

    bool contended() const {
        // The holder counts as one: with next_ 7 and serving_ 5, ticket 5 holds the lock and 6
        // waits. Unsigned subtraction keeps this right when the counters wrap.
        return next_.load(std::memory_order_relaxed) - serving_.load(std::memory_order_relaxed) > 1;
    }

private:
    static constexpr int kSpins = 20000;

    std::atomic<uint32_t> next_ = 0;
    std::atomic<uint32_t> serving_ = 0;
    std::mutex sleepers_;
    std::condition_variable turn_;
};

struct Shared {
    TicketLock lock;
    std::condition_variable_any changed;
    int suspendedCycles = 0;
    int waitingForCycles = 0;
};

Shared& shared() {
    // Never destroyed: a program may exit while its clock runs.
    static Shared& instance = *new Shared;
    return instance;
}

}  // namespace

MachineGuard::MachineGuard() : taken_(!tHoldsLock) {
    if (taken_) shared().lock.lock();
}

MachineGuard::~MachineGuard() {
    if (taken_) shared().lock.unlock();
}

CycleGuard::CycleGuard(const char* operation, TraceLog* log) : granted_(!CallbackScope::active()) {
    // guard_ is built before this runs, so the lock is held here, and a refused guard keeps it too
    // until destroyed.
    if (granted_) {
        machine::waitForSuspendedCycles();
    } else {
        logErrorTo(log, formatText("%s is refused inside a callback", operation));
    }
}

MachineRelease::MachineRelease() : released_(tHoldsLock) {
    if (!released_) return;
    // Counted before the lock goes, so the next holder already sees the suspended cycle.
    ++shared().suspendedCycles;
    shared().lock.unlock();
}

MachineRelease::~MachineRelease() {
    if (!released_) return;
    shared().lock.lock();
    --shared().suspendedCycles;
    if (shared().waitingForCycles > 0) machine::notify();
}

bool MachineRelease::cancelled() {
    return tRequests && tRequests->stopping();
}

CallbackScope::CallbackScope() {
    ++tCallbackDepth;
}

CallbackScope::~CallbackScope() {
    --tCallbackDepth;
}

bool CallbackScope::active() {
    return tCallbackDepth > 0;
}

EmulationThread::EmulationThread(const ThreadRequests& requests) {
    tRequests = &requests;
}

EmulationThread::~EmulationThread() {
    tRequests = nullptr;
}

const ThreadRequests* EmulationThread::requests() {
    return tRequests;
}

void EmulationThread::handOver() {
    Shared& state = shared();
    if (state.lock.contended()) {
        state.lock.unlock();
        state.lock.lock();
    }
    // Those who wait for this very point have no ticket yet, and the next cycle might be suspended again.
    while (state.waitingForCycles > 0) state.changed.wait(state.lock);
}

namespace machine {

void waitUntil(const std::function<bool()>& condition) {
    while (!condition()) shared().changed.wait(shared().lock);
}

void waitForChange(std::chrono::steady_clock::time_point deadline) {
    shared().changed.wait_until(shared().lock, deadline);
}

void waitForSuspendedCycles() {
    Shared& state = shared();
    if (state.suspendedCycles == 0) return;
    // Stays above 0 while the wait frees the lock, which keeps handOver() from starting another
    // cycle; the notify() at the end lets it look again.
    ++state.waitingForCycles;
    waitUntil([&] { return state.suspendedCycles == 0; });
    --state.waitingForCycles;
    notify();
}

void notify() {
    shared().changed.notify_all();
}

}  // namespace machine

}  // namespace zelk
