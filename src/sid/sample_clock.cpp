#include "sid/sample_clock.hpp"

namespace zelk {

uint32_t SampleClock::cyclesUntilSample(uint32_t limit) const {
    const double missing = cyclesPerSample_ - count_;
    if (missing <= 0) return 1;
    if (!(missing < limit - 1)) return limit;
    const auto whole = static_cast<uint32_t>(missing);
    return whole + (countAfter(whole) >= cyclesPerSample_ ? 1 : 2);
}

bool SampleClock::count(uint32_t cycles) {
    if (cycles == 0) return false;
    const double old = countAfter(cycles - 1);
    const bool due = old >= cyclesPerSample_;
    count_ = old + 1;
    if (due) count_ -= cyclesPerSample_;
    return due;
}

double SampleClock::countAfter(uint32_t cycles) const {
    // If the sum is exact then so is every sum on the way. Otherwise, as after a change of speed, each is rounded.
    double sum = count_ + cycles;
    if (sum - cycles != count_) {
        for (sum = count_; cycles != 0; --cycles) sum += 1;
    }
    return sum;
}

}  // namespace zelk
