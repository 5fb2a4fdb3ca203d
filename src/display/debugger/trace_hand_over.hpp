#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "zelk/screen_trace_record.h"

namespace zelk {

/// The computer's records and raster-line breaks as they were at one moment.
struct TraceSnapshot {
    int width = 0;   ///< Half-cycles in a line.
    int height = 0;  ///< Lines.
    std::vector<tagScreenBufferTrace> records;
    std::vector<bool> lineBreaks;
};

/// Carries copies of the screen trace to the window thread, which must not call the machine while it draws.
class TraceHandOver {
public:
    /// With 0 nothing is copied or shown.
    void setComputer(uint64_t computer);

    /// Copies the trace. It takes the machine lock.
    void UpdateDiagnostics();

    /// The same when no frame has ended for a while, so that steps and new breaks show while the machine stands.
    void updateIfStale();

    /// The latest copy, which stays as it is until the next call; null without a computer. For the window thread.
    const TraceSnapshot* take();

private:
    using Clock = std::chrono::steady_clock;

    std::atomic<uint64_t> computer_ = 0;
    std::atomic<Clock::time_point> lastUpdate_{};

    std::mutex mutex_;
    TraceSnapshot pending_;
    bool isPending_ = false;

    TraceSnapshot shown_;
};

}  // namespace zelk
