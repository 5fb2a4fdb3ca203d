/*
 * Keeps expiries on a grid and skips missed ones in one step.
 */
#include "platform/system/periodic_timer.hpp"

namespace zelk::platform {

void PeriodicTimer::program(Clock::time_point firstExpiry, Clock::duration period) {
    next_ = firstExpiry;
    period_ = period;
}

bool PeriodicTimer::takeExpiry(Clock::time_point now) {
    if (now < next_) return false;
    // With a period of 10 and 25 late, 25 / 10 + 1 = 3 periods are added, so the next expiry is 5
    // ahead.
    next_ += period_ * ((now - next_) / period_ + 1);
    return true;
}

}  // namespace zelk::platform
