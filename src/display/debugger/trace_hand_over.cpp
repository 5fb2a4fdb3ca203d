#include "display/debugger/trace_hand_over.hpp"

#include <utility>

#include "zelk/runtime.hpp"

namespace zelk {
namespace {

/// Longer than a traced frame takes, and too short for a user to notice.
constexpr std::chrono::milliseconds kStaleAfter{100};

}  // namespace

void TraceHandOver::setComputer(uint64_t computer) {
    computer_ = computer;
    lastUpdate_ = Clock::time_point{};
}

void TraceHandOver::UpdateDiagnostics() {
    if (computer_ == 0) return;
    const ZelkRuntime::MachineGuard machine;
    const uint64_t computer = computer_;  // the view may have changed during the wait
    if (computer == 0) return;

    int width = 0;
    int height = 0;
    const auto* records =
        reinterpret_cast<const tagScreenBufferTrace*>(getScreenBufferTrace(computer, &width, &height));
    if (!records) computer_ = width = height = 0;  // the computer is gone

    const std::lock_guard lock(mutex_);
    pending_.width = width;
    pending_.height = height;
    pending_.records.assign(records, records + width * height);
    pending_.lineBreaks.resize(height);
    for (int line = 0; line < height; ++line) {
        pending_.lineBreaks[line] = logGetScreenEnableLineBreak(computer, line) != 0;
    }
    isPending_ = true;
    lastUpdate_ = Clock::now();
}

void TraceHandOver::updateIfStale() {
    if (Clock::now() - lastUpdate_.load() > kStaleAfter) UpdateDiagnostics();
}

const TraceSnapshot* TraceHandOver::take() {
    if (computer_ == 0) return nullptr;
    const std::lock_guard lock(mutex_);
    if (std::exchange(isPending_, false)) std::swap(pending_, shown_);
    return &shown_;
}

}  // namespace zelk
