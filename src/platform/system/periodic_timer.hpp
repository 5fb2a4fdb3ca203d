#pragma once

#include <chrono>

namespace zelk::platform {

/// Expiries on a fixed grid, so that late wake-ups add no drift. The owner does the waiting.
class PeriodicTimer {
public:
    using Clock = std::chrono::steady_clock;

    void program(Clock::time_point firstExpiry, Clock::duration period);

    Clock::time_point nextExpiry() const { return next_; }

    /// Whether the timer has expired by `now`. All expiries up to then count as one and are used up.
    bool takeExpiry(Clock::time_point now);

private:
    Clock::time_point next_;
    Clock::duration period_{1};
};

}  // namespace zelk::platform
