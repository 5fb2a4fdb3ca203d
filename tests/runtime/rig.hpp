/*
 * Gives the runtime tests a computer that is started but does not advance until a test starts its
 * clock. What the machine reports goes through callbacks into a Recorder, and the waiting helpers
 * poll that record or the cycle counter. Saved files and traces go to a temporary folder.
 */
#pragma once

#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <zelk/runtime.hpp>

#include "runtime/idle_rom.h"
#include "runtime/images.hpp"
#include "support/support.hpp"

namespace zelk::test {

/// Waits for a condition on what callbacks write, which they do under the machine lock.
[[nodiscard]] inline bool eventuallyLocked(const std::function<bool()>& condition) {
    // The lock is taken anew for each poll and released in between. Held over the whole wait, it
    // would keep out the callbacks that have to make the condition true.
    return eventually([&] {
        const ZelkRuntime::MachineGuard guard;
        return condition();
    });
}

/// Keeps all events but the frames, which it counts. Read it under the machine lock or with the clock stopped.
struct Recorder : ZelkRuntime::ICallback {
    void info(uint64_t, int key, void*) override { infos.push_back(key); }
    void debug(uint64_t, DebugState state, int address, int, int, const std::string& reason,
               const std::string&) override {
        if (state == DBG_BREAK) stops.emplace_back(reason, address);
    }
    void frameEnd(uint64_t, uint64_t, int, int, const uint32_t*, uint32_t) override {
        ++frames;
        if (onFrame) onFrame();
    }
    void trace(uint64_t, signed char level, const std::string&, const std::string&, int, int,
               const std::string& message) override {
        if (level == 'E') errors.push_back(message);
    }

    std::vector<int> infos;
    std::vector<std::pair<std::string, int>> stops;
    std::vector<std::string> errors;
    int frames = 0;
    std::function<void()> onFrame;
};

/// A started computer with the idle firmware, on a clock that stands.
class Rig : public testing::Test {
protected:
    Rig() {
        clock.addSystem(computer);
        computer.startComputer();
        computer.setCallback(&events);
        computer.setRenderer(&events);
    }

    std::unique_ptr<ZelkRuntime::Computer> makeComputer(const ZelkRuntime::Clock& on) {
        return std::make_unique<ZelkRuntime::Computer>(on, rom, rom, romPath("chargen"));
    }

    std::unique_ptr<ZelkRuntime::DiscDrive> addDrive(int number) {
        auto drive = std::make_unique<ZelkRuntime::DiscDrive>(clock, computer, number, rom, rom);
        clock.addSystem(*drive);
        drive->startDiscDrive();
        return drive;
    }

    std::string makeFile(std::string_view name, const Bytes& bytes) {
        writeBytes(folder.file(name), bytes);
        return folder.file(name);
    }

    [[nodiscard]] bool awaitStops(size_t count) {
        // Counts all stops since the recorder was made or last cleared, and accepts more than
        // asked for, because the machine may stop again between two polls.
        return eventuallyLocked([&] { return events.stops.size() >= count; });
    }

    [[nodiscard]] bool runsOn(ZelkRuntime::Clock& running) {
        const uint32_t from = running.getCurrentCycle();
        // The unsigned difference stays right when a 32-bit counter wraps: 0x00000300 - 0xFFFFFF00
        // is 1024, which is more than 1000.
        return eventually([&] { return running.getCurrentCycle() - from > 1000; });
    }

    struct LogFolder : TempDir {
        LogFolder() { ZelkRuntime::Zelk::setTraceFilePath(path()); }
    };

    // The order of these members matters. The trace path is set before the computer is built, and
    // the recorder is declared before the clock and the computer, so it is destroyed after them
    // and their callback pointers stay valid to the end.
    const LogFolder folder;
    const std::string rom = programPath("idle_rom.bin");
    Recorder events;
    ZelkRuntime::Clock clock;
    ZelkRuntime::Computer computer{clock, rom, rom, romPath("chargen")};
    const uint64_t handle = computer.getSystemHandle();
};

}  // namespace zelk::test
