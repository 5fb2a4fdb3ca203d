#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/system.hpp"
#include "framework/system_clock.hpp"
#include "runtime/calls.hpp"

namespace zelk {

struct ClockObject final : Object {
    SystemClock clock;
};

/// A computer or a drive. Its handle is the system's address, which is what its callbacks name.
class SystemObject : public Object {
public:
    virtual System& system() = 0;
    TraceLog* log() override { return &system().getTraceContext(); }

    /// Deletes the handle: takes the system off its clock and away from all that it is connected to, the front end
    /// included. The caller holds a CycleGuard.
    void close();

    /// The prefix of the log files of systems that are made from now on. Used under the machine lock.
    static std::string& traceDirectory();

    /// The video debugger's records once a front end has been given their address, which is their handle.
    const tagScreenBufferTrace* screenRecords = nullptr;

private:
    virtual void disconnect() = 0;
};

template <class Work>
auto withClock(uint64_t handle, Work&& work) noexcept {
    return with<ClockObject>(handle, [&](ClockObject& object) { return work(object.clock); });
}

template <class Work>
auto withSystem(uint64_t handle, Work&& work) noexcept {
    return with<SystemObject>(handle, [&](SystemObject& object) { return work(object.system()); });
}

template <class Work>
auto withTrace(uint64_t handle, Work&& work) noexcept {
    return withSystem(handle, [&](System& system) { return work(system.getTraceContext()); });
}

}  // namespace zelk
