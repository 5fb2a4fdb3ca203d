#pragma once

#include "support/support.hpp"
#include "zelk/runtime.hpp"

namespace zelk::test {

/// A computer that is switched on and on its clock, which has yet to be started.
struct ClockedComputer {
    explicit ClockedComputer(const std::string& kernal = romPath("kernal"))
        : computer(withLogsIn(folder, clock), kernal, romPath("basic"), romPath("chargen")) {
        clock.addSystem(computer);
        computer.startComputer();
    }

    ~ClockedComputer() { clock.stopSystemClock(); }

    /// Waits until the clock has run that many further cycles.
    [[nodiscard]] bool runsFor(uint32_t cycles) const {
        return eventually([&, end = clock.getCurrentCycle() + cycles] { return clock.getCurrentCycle() >= end; });
    }

    TempDir folder;
    ZelkRuntime::Clock clock;
    ZelkRuntime::Computer computer;

private:
    static ZelkRuntime::Clock& withLogsIn(const TempDir& folder, ZelkRuntime::Clock& clock) {
        ZelkRuntime::Zelk::setTraceFilePath(folder.path());
        return clock;
    }
};

}  // namespace zelk::test
