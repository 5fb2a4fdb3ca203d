#pragma once

#include <atomic>
#include <chrono>
#include <functional>

// One lock for the whole process guards every machine, so the chips take none of their own.
//
// The emulation thread holds it while it clocks, and hands it to waiting callers about once a raster line. It is the
// outermost lock: nobody takes it while holding another, so whoever may log or raise a callback takes it first.
// Nobody sleeps or joins a thread while holding it. Callbacks run with it held.
//
//     to read or change machine state               MachineGuard
//     to replace or free what a cycle may be using  CycleGuard
//     to reset, save or load                        ClockPark (system_clock.hpp)
//     to wait in the middle of a cycle              MachineRelease
//     to call the front end                         CallbackScope

namespace zelk {

class TraceLog;

/// A base for classes that stay where they were made.
class Pinned {
public:
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;

protected:
    Pinned() = default;
    ~Pinned() = default;
};

/// Holds the machine lock. It does nothing on a thread that holds it already.
class MachineGuard : Pinned {
public:
    MachineGuard();
    ~MachineGuard();

private:
    bool taken_;
};

/// Holds the machine lock at a point where no cycle is under way, or the cycle stands in the debugger. It may let go
/// of the lock to get there, so look things up after taking it. Inside a callback no such point can come: the guard
/// then logs that `operation` is refused (to standard error without a log) and tests false.
class CycleGuard : Pinned {
public:
    explicit CycleGuard(const char* operation, TraceLog* log = nullptr);
    explicit operator bool() const { return granted_; }

private:
    MachineGuard guard_;
    bool granted_;
};

/// Lets go of the machine lock in the middle of a cycle, for a full sound queue or frame pool. Make it before
/// taking any lock for the wait. It does nothing on a thread that does not hold the lock.
class MachineRelease : Pinned {
public:
    MachineRelease();
    ~MachineRelease();

    /// Whether this thread's clock is being stopped. The wait looks every few milliseconds, and then gives up.
    static bool cancelled();

private:
    bool released_;
};

/// Marks a call out of the library, during which CycleGuard and ClockPark are refused. All that the emulation
/// thread does counts as one, so this is needed only where other threads can get too.
class CallbackScope : Pinned {
public:
    CallbackScope();
    ~CallbackScope();

    static bool active();
};

/// What other threads ask of an emulation thread. It is changed under the machine lock.
class ThreadRequests {
public:
    /// Whether the thread has to get to the end of its cycle, whatever would hold it. The clock asks in every cycle,
    /// so each change of the requests sets this one flag.
    bool pending() const { return pending_.load(std::memory_order_relaxed); }
    bool stopping() const { return stop_; }
    int parks() const { return parks_; }

    void setStop(bool stop) {
        stop_ = stop;
        update();
    }
    void addPark() {
        ++parks_;
        update();
    }
    void dropPark() {
        --parks_;
        update();
    }

private:
    void update() { pending_.store(parks_ > 0 || stop_, std::memory_order_relaxed); }

    std::atomic<bool> stop_ = false;
    int parks_ = 0;
    std::atomic<bool> pending_ = false;
};

/// Makes the calling thread an emulation thread, which holds the machine lock unless it waits.
class EmulationThread : Pinned {
public:
    explicit EmulationThread(const ThreadRequests& requests);
    ~EmulationThread();

    /// The requests to the calling thread; null when it is no emulation thread.
    static const ThreadRequests* requests();

    /// Between two cycles: lets everyone who waits for the lock have a turn.
    void handOver();

private:
    MachineGuard guard_;
    CallbackScope callbacks_;
};

/// Waiting for a change of what the machine lock guards. The caller holds the lock, which is free while it waits.
namespace machine {

void waitUntil(const std::function<bool()>& condition);
/// Returns at the deadline, at a notify(), or for no reason.
void waitForChange(std::chrono::steady_clock::time_point deadline);
/// Waits until no cycle is held up by a MachineRelease.
void waitForSuspendedCycles();
/// Has all who wait look at their conditions again.
void notify();

}  // namespace machine

}  // namespace zelk
