#pragma once

#include <algorithm>
#include <vector>

#include "framework/run_control.hpp"
#include "framework/screen_trace.hpp"
#include "framework/trace_log.hpp"

namespace zelk {

class System;

/// A handle is an object's address as front ends hold it.
inline uint64_t handleOf(const System* system) {
    return reinterpret_cast<uintptr_t>(system);
}

/// What is told before a level of the log changes: a chip that plans its work ahead only while the lines that the
/// work would log are off, and that makes what it has planned as planned so far.
class ITraceLevelWatcher {
public:
    virtual void onLevelChanging() = 0;

protected:
    ~ITraceLevelWatcher() = default;
};

/// All of one system's tracing and debugging state, which each of its components is given.
class TraceContext final : public TraceLog, public RunControl, public ScreenTrace {
public:
    TraceContext(const System* owner, std::string_view systemName)
        : TraceLog(handleOf(owner), systemName), RunControl(static_cast<TraceLog&>(*this)), ScreenTrace(*this, *this) {}

    /// Opens the debugger's tables and "<directory>log-<system>.log". Without the file all else still works.
    void openLog(std::string_view directory) {
        setTablesOpen(true);
        openFile(directory);
    }

    void closeLog() {
        const MachineGuard guard;
        finishStoppedCycle();
        setTablesOpen(false);
        closeFile();
    }

    /// Takes part in what the watches look at.
    void addModule(Module module, const char* name, bool info = false) {
        TraceLog::addModule(module, name, info);
        updateWatches();
    }

    /// Turns on a level and all above it, as a front end gives them: 0 acts as Error, any other number that is no
    /// level as Warning, and a module that does not exist is ignored.
    void setLevel(int module, int level) {
        for (ITraceLevelWatcher* watcher : levelWatchers_) watcher->onLevelChanging();
        setThreshold(module, level);
        updateWatches();
    }
    void setLevel(Module module, TraceLevel level) { setLevel(static_cast<int>(module), static_cast<int>(level)); }

    /// Until it is detached, `watcher` is told before each change of a level.
    void attachLevelWatcher(ITraceLevelWatcher* watcher) { levelWatchers_.push_back(watcher); }
    void detachLevelWatcher(ITraceLevelWatcher* watcher) { std::erase(levelWatchers_, watcher); }

private:
    std::vector<ITraceLevelWatcher*> levelWatchers_;
};

}  // namespace zelk
