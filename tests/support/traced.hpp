#pragma once

#include <string>
#include <vector>

#include "framework/trace_context.hpp"

namespace zelk::test {

/// Collects what a context logs, each line as its level letter, a blank and the message. One exists at a time.
class LogCapture {
public:
    explicit LogCapture(TraceContext& trace) : trace_(trace) {
        const MachineGuard guard;
        lines_.clear();
        trace_.setTraceCallback([](uint64_t, signed char level, const char*, const char*, uint32_t, int,
                                   const char* message) { lines_.push_back(formatText("%c %s", level, message)); });
    }
    ~LogCapture() {
        const MachineGuard guard;
        trace_.setTraceCallback(nullptr);
    }

    /// The lines since the last call.
    std::vector<std::string> take() {
        const MachineGuard guard;
        return std::exchange(lines_, {});
    }

private:
    static inline std::vector<std::string> lines_;
    TraceContext& trace_;
};

/// Readies the context of a chip that is tested without a system: warnings and errors on, tables open, no log file.
inline void openForTest(TraceContext& trace) {
    for (int module = 0; module <= static_cast<int>(Module::Cartridge); ++module) {
        trace.addModule(static_cast<Module>(module), "Test");
    }
    trace.openLog("/dev/null/");
}

}  // namespace zelk::test
